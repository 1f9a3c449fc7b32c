#include "FuzzEntries.h"

#include "FileSystem.h"
#include "Workbook.h"
#include "XmlScanner.h"
#include "ZipWriter.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tabulon_fuzz
{
namespace
{
// The fuzz targets read a workbook as the program's import reads it, and no further: at most
// kCellUnits of one value (a longer one is cut) and kReadUnits over the whole workbook (the
// import ends there). The library keeps a shared string once however many cells show it, so a
// reading without these caps would cost a copy of a ten-megabyte string for every cell that
// shows it, gigabytes for one small file.
constexpr std::size_t kCellUnits = 2000;
constexpr std::uint64_t kReadUnits = 64ull << 20;

// The value as the import reads it: the text, cut after kCellUnits units.
std::u16string_view Cut(const char16_t* text)
{
    std::size_t n = 0;
    while (n < kCellUnits && text[n] != u'\0')
        ++n;
    return {text, n};
}

// Calls visit(sheet, record) for every record of every sheet, and visit(sheet, nullptr) for
// each sheet first, until visit answers false.
template <class Visit>
void EachRecord(const std::shared_ptr<xlsx::SWorkBook>& book, Visit&& visit)
{
    for (int s = 0; s < book->GetSheetCount(); ++s)
    {
        const auto sheet = book->GetSheetByIndex(static_cast<unsigned>(s));
        if (!visit(*sheet, nullptr))
            return;
        for (int r = 0; r < sheet->GetRecordCount(); ++r)
            if (!visit(*sheet, sheet->GetRecordByIndex(static_cast<unsigned>(r)).get()))
                return;
    }
}

// Reads every text of the workbook as the import does; the sum keeps the reads.
int Walk(const std::shared_ptr<xlsx::SWorkBook>& book)
{
    if (!book)
        return 0;
    std::uint64_t units = 0;
    EachRecord(book, [&](xlsx::SSheet& sheet, xlsx::SRecord* record) {
        if (!record)
        {
            units += Cut(sheet.GetName()).size();
            if (book->GetSheetByName(sheet.GetName()) == nullptr)
                __builtin_trap(); // every name finds a sheet
            return true;
        }
        for (int v = 0; v < record->GetValueCount(); ++v)
            units += Cut(record->GetValue(static_cast<unsigned>(v))).size();
        if (record->GetValue(static_cast<unsigned>(record->GetValueCount())) != nullptr)
            __builtin_trap();
        return units < kReadUnits;
    });
    return static_cast<int>(units & 1);
}

std::vector<std::string_view> Split(std::string_view text, std::size_t parts)
{
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts)
    {
        const std::size_t zero = text.find('\0');
        if (zero == std::string_view::npos)
            break;
        out.push_back(text.substr(0, zero));
        text.remove_prefix(zero + 1);
    }
    out.push_back(text);
    out.resize(parts);
    return out;
}
} // namespace

namespace
{
// Hands out the part a few bytes at a time.
class PieceSource : public xlsx::XmlSource
{
public:
    PieceSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    std::int64_t Fill(char* to, std::size_t capacity) override
    {
        const std::size_t n = std::min({capacity, piece_, bytes_.size()});
        std::copy_n(bytes_.data(), n, to);
        bytes_.remove_prefix(n);
        return static_cast<std::int64_t>(n);
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
};

// Lends the part a few bytes at a time in blocks of its own (as a source reading ahead does),
// each with room in front, and copies when the scanner asks it to fill instead.
class LendingSource : public xlsx::XmlSource
{
public:
    LendingSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    std::int64_t Fill(char* to, std::size_t capacity) override
    {
        const std::size_t n = std::min({capacity, piece_, bytes_.size()});
        std::copy_n(bytes_.data(), n, to);
        bytes_.remove_prefix(n);
        return static_cast<std::int64_t>(n);
    }
    Lent Lend(Block& block) override
    {
        if (bytes_.empty())
            return Lent::End;
        const std::size_t n = std::min(piece_, bytes_.size());
        // A fresh block each time, the one lent before kept until now: a scanner that reads a
        // block after the call that retires it reads freed memory.
        blocks_[0] = std::move(blocks_[1]);
        blocks_[1] = std::make_unique<char[]>(kLendRoom + n);
        std::copy_n(bytes_.data(), n, blocks_[1].get() + kLendRoom);
        bytes_.remove_prefix(n);
        block.data = blocks_[1].get() + kLendRoom;
        block.size = n;
        return Lent::Block;
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
    std::unique_ptr<char[]> blocks_[2];
};

// One token as the consumers see it.
std::string Describe(xlsx::XmlScanner& x, xlsx::XmlScanner::Token token)
{
    using Token = xlsx::XmlScanner::Token;
    std::string d(1, static_cast<char>('0' + static_cast<int>(token)));
    if (token == Token::Start || token == Token::End)
    {
        d.append(x.Name()).append("@" + std::to_string(x.Depth()));
        std::string_view value;
        std::string scratch;
        for (std::string_view name : {"r", "t", "name", "r:id", "Id", "Target"})
            if (token == Token::Start && x.Attribute(name, value, scratch))
                d.append("|").append(name).append("=").append(value);
    }
    else if (token == Token::Text)
    {
        x.AppendText(d);
        xlsx::TextBuffer wide;
        std::string scratch;
        x.AppendTextUtf16(wide, scratch);
        d.append("#" + std::to_string(wide.size()));
    }
    return d;
}
} // namespace

int ScanXml(const std::uint8_t* data, std::size_t size)
{
    using Token = xlsx::XmlScanner::Token;
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view part(reinterpret_cast<const char*>(data) + 1, size - 1);
    xlsx::XmlScanner whole(part.data(), part.size());
    PieceSource source(part, piece);
    xlsx::XmlScanner pieces(source, piece);
    LendingSource lender(part, piece);
    xlsx::XmlScanner lent(lender, piece);
    for (int steps = 0;; ++steps)
    {
        const Token a = whole.Next();
        const std::string expected = Describe(whole, a);
        const Token b = pieces.Next();
        if (Describe(pieces, b) != expected || Describe(lent, lent.Next()) != expected)
            __builtin_trap(); // reading in pieces changed what the part says
        if (a == Token::Done || a == Token::Error)
            return steps & 1;
    }
}

namespace
{
// Every sheet name and value of the workbook, in order, as the import reads them (see Walk),
// into `all`; "-" when it did not load.
std::u16string Contents(const std::shared_ptr<xlsx::SWorkBook>& book)
{
    if (!book)
        return u"-";
    std::u16string all;
    EachRecord(book, [&](xlsx::SSheet& sheet, xlsx::SRecord* record) {
        if (!record)
        {
            all.append(Cut(sheet.GetName())).append(u"\u0001");
            return all.size() < kReadUnits;
        }
        for (int v = 0; v < record->GetValueCount(); ++v)
            all.append(Cut(record->GetValue(static_cast<unsigned>(v)))).append(u"\u0002");
        all.append(u"\u0003");
        return all.size() < kReadUnits;
    });
    return all;
}
} // namespace

int ReadRaw(const std::uint8_t* data, std::size_t size)
{
    auto file = std::make_shared<io::CMemoryFile>(data, static_cast<std::int64_t>(size), "fuzz.xlsx");
    const auto book = xlsx::OpenWorkbook(file);
    // Rows read straight from the bytes must read as the scanner reads them.
    xlsx::ReadOptions scannerOnly;
    scannerOnly.plainRows = false;
    file->Seek(0);
    if (Contents(book) != Contents(xlsx::OpenWorkbook(file, scannerOnly)))
        __builtin_trap();
    return Walk(book);
}

std::string PackParts(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const std::uint8_t options = data[0];
    const auto parts = Split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 4);
    tabulon_test::MemberOptions member;
    member.method = (options & kDeflate) ? 8 : 0;
    member.dataDescriptor = (options & kDataDescriptors) != 0;
    member.zip64 = (options & kZip64) != 0;
    const std::string folder = (options & kFlat) ? "" : "xl/";
    tabulon_test::ZipWriter zip;
    zip.Add(folder + "workbook.xml", parts[0], member);
    if (!parts[1].empty())
        zip.Add(folder + "sharedStrings.xml", parts[1], member);
    zip.Add(folder + ((options & kFlat) ? "" : "worksheets/") + "sheet1.xml", parts[2], member);
    if (options & kRelationships)
        zip.Add(folder + ((options & kFlat) ? "" : "_rels/") + "workbook.xml.rels", parts[3], member);
    return zip.Finish({}, std::nullopt, (options & kZip64End) != 0);
}

int ReadParts(const std::uint8_t* data, std::size_t size)
{
    const std::string archive = PackParts(data, size);
    return ReadRaw(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size());
}

std::string PartsInput(std::uint8_t options, std::string_view workbook, std::string_view strings,
                       std::string_view sheet, std::string_view relationships)
{
    std::string input(1, static_cast<char>(options));
    input.append(workbook).push_back('\0');
    input.append(strings).push_back('\0');
    input.append(sheet).push_back('\0');
    input.append(relationships);
    return input;
}
} // namespace tabulon_fuzz
