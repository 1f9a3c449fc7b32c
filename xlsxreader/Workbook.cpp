#include "xlsxreader/Workbook.h"

#include "xlsxreader/Budget.h"
#include "xlsxreader/Limits.h"
#include "xlsxreader/PlainMarkup.h"
#include "xlsxreader/ReadAheadSource.h"
#include "xlsxreader/RowReader.h"
#include "xlsxreader/StringItem.h"
#include "xlsxreader/XmlScanner.h"
#include "xlsxreader/ZipArchive.h"

#include <sys/mman.h>
#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <system_error>

namespace xlsx
{
namespace
{
using namespace tabulon_limits;
using Token = XmlScanner::Token;

// The part `name` from its start, when it is there, not empty and within `maxSize`.
std::shared_ptr<io::IReadFile> OpenPart(io::IFileArchive& archive, std::string_view name,
                                        std::uint64_t maxSize)
{
    auto stream = archive.Open(name);
    if (!stream || stream->Size() <= 0)
        return nullptr;
    if (static_cast<std::uint64_t>(stream->Size()) > maxSize)
    {
        Refuse();
        return nullptr;
    }
    return stream->Seek(0) ? stream : nullptr;
}

// A small part read whole, for tinyxml2.
bool LoadPart(io::IFileArchive& archive, std::string_view name, std::string& bytes)
{
    const auto stream = OpenPart(archive, name, kMaxTreePartBytes);
    if (!stream)
        return false;
    bytes.resize(static_cast<std::size_t>(stream->Size()));
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const int got = stream->Read(bytes.data() + done, static_cast<std::uint32_t>(bytes.size() - done));
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// A part read in pieces, for the scanner. A member that ends before its size is damaged.
class PartSource : public XmlSource
{
public:
    explicit PartSource(std::shared_ptr<io::IReadFile> stream) : stream_(std::move(stream)) {}

    std::int64_t Fill(char* to, std::size_t capacity) override
    {
        const auto want = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, UINT32_MAX));
        const int got = stream_->Read(to, want);
        if (got > 0)
            return got;
        return stream_->Position() == stream_->Size() ? 0 : -1;
    }

private:
    std::shared_ptr<io::IReadFile> stream_;
};

// Parts at least this large are read ahead on a thread of their own.
constexpr std::int64_t kReadAheadFrom = std::int64_t{1} << 20;

// The part `name` for the scanner (null as OpenPart), with its size.
std::unique_ptr<XmlSource> OpenSource(io::IFileArchive& archive, std::string_view name, std::int64_t& size)
{
    auto stream = OpenPart(archive, name, UINT64_MAX); // the archive bounds what it inflates
    if (!stream)
        return nullptr;
    size = stream->Size();
    if (size >= kReadAheadFrom)
    {
        try
        {
            return std::make_unique<ReadAheadSource>(stream);
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the part is read here instead.
        }
    }
    return std::make_unique<PartSource>(std::move(stream));
}

bool LoadTree(io::IFileArchive& archive, std::string_view name, tinyxml2::XMLDocument& doc)
{
    std::string bytes;
    return LoadPart(archive, name, bytes) && doc.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS;
}

// A part's name from a relationship target of the workbook part (relative to "xl/", or
// absolute from the archive's root), "." and ".." resolved.
std::string ResolveTarget(std::string_view target)
{
    std::string path = target.starts_with('/') ? std::string(target.substr(1))
                                               : "xl/" + std::string(target);
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    while (!rest.empty())
    {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment == "..")
        {
            if (!segments.empty())
                segments.pop_back();
        }
        else if (!segment.empty() && segment != ".")
            segments.push_back(segment);
    }
    std::string resolved;
    for (std::string_view segment : segments)
    {
        if (!resolved.empty())
            resolved.push_back('/');
        resolved.append(segment);
    }
    return resolved;
}

// The workbook's relationships: id to part name. Empty when the part is missing or damaged.
std::map<std::string, std::string, std::less<>> ReadWorkbookRelationships(io::IFileArchive& archive)
{
    std::map<std::string, std::string, std::less<>> parts;
    tinyxml2::XMLDocument doc;
    if (!LoadTree(archive, "xl/_rels/workbook.xml.rels", doc) || !doc.RootElement())
        return parts;
    for (auto* rel = doc.RootElement()->FirstChildElement("Relationship"); rel;
         rel = rel->NextSiblingElement("Relationship"))
    {
        const char* id = rel->Attribute("Id");
        const char* target = rel->Attribute("Target");
        const char* mode = rel->Attribute("TargetMode");
        if (id && target && !(mode && std::strcmp(mode, "External") == 0))
            parts.emplace(id, ResolveTarget(target));
    }
    return parts;
}

// One more shared string, whose text has just been appended from `start`; false past a cap.
bool AddSharedString(SharedStrings& strings, std::size_t start, Budget& budget)
{
    strings.text.push_back(u'\0');
    if (!budget.AddCells(1) || !budget.AddText(strings.text.size() - start) || start > UINT32_MAX ||
        strings.Count() >= RowValues::kMaxSharedStrings)
        return false;
    strings.starts.push_back(static_cast<std::uint32_t>(start));
    return true;
}

// The plain "si" items that stand whole in the scanner's buffer (it stands inside the root):
// read and stepped over. False only when a cap is passed.
bool ReadPlainSharedStrings(XmlScanner& x, SharedStrings& strings, Budget& budget, std::string& scratch,
                            bool& itemsStarted)
{
    using namespace plain;
    const std::string_view bytes = x.Unscanned();
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    for (;;)
    {
        const char* q = p;
        std::string_view text;
        bool decode;
        if (!ReadText(q, end, text, decode) || !AtStartTag(q, end, "si"))
            break;
        q += 3;
        const TagEnd tag = ReadAttributes(q, end, nullptr);
        if (tag == TagEnd::NotPlain)
            break;
        const std::size_t start = strings.text.size();
        if (tag == TagEnd::Open && !ReadPlainStringItem(q, end, "si", strings.text, scratch))
        {
            strings.text.Trim(start); // the scanner reads it
            break;
        }
        itemsStarted = true;
        if (!AddSharedString(strings, start, budget))
            return false;
        p = q;
    }
    x.Consume(static_cast<std::size_t>(p - bytes.data()));
    return true;
}

// False only when a cap is passed: a missing or damaged table leaves it empty, and every
// reference into it then fails the load.
bool LoadSharedStrings(io::IFileArchive& archive, SharedStrings& strings, Budget& budget,
                       const ReadOptions& options)
{
    std::int64_t size = 0;
    const auto source = OpenSource(archive, "xl/sharedStrings.xml", size);
    if (!source)
        return true;
    // Room for the texts at once (untouched memory costs nothing until written): they hold at
    // most one UTF-16 code unit per byte of the part, and no more than the cap.
    strings.text.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>({static_cast<std::uint64_t>(size), budget.MaxTextUnits(), UINT32_MAX})));
    XmlScanner x(*source);
    std::string scratch;
    bool itemsStarted = false;
    Token token;
    for (;;)
    {
        if (options.plainRows && x.OpenElements() == 1 &&
            !ReadPlainSharedStrings(x, strings, budget, scratch, itemsStarted))
            return false;
        token = x.Next();
        if (token == Token::Done || token == Token::Error)
            break;
        if (token != Token::Start || x.Depth() != 2)
            continue;
        if (!itemsStarted && x.Name() != "si")
        {
            if (!x.SkipElement())
            {
                token = Token::Error;
                break;
            }
            continue;
        }
        itemsStarted = true; // from the first "si" on, every child of the root is one string
        const std::size_t start = strings.text.size();
        if (!ReadStringItem(x, strings.text, scratch))
        {
            token = Token::Error;
            break;
        }
        if (!AddSharedString(strings, start, budget))
            return false;
    }
    if (token == Token::Error)
        strings = SharedStrings{};
    return true;
}

// The rows of "sheetData", which has just started; `maxShared` gets the largest shared-string
// index they refer to.
bool ReadSheetData(XmlScanner& x, Budget& budget, CSheet& sheet, const ReadOptions& options,
                   std::int64_t& maxShared)
{
    RowReader reader(budget);
    const std::size_t depth = x.Depth();
    bool rowsStarted = false;
    for (;;)
    {
        if (options.plainRows)
        {
            const std::string_view bytes = x.Unscanned();
            const char* p = bytes.data();
            while (reader.ReadPlain(p, bytes.data() + bytes.size()))
            {
                rowsStarted = true;
                sheet.AppendRecord(reader.values);
            }
            x.Consume(static_cast<std::size_t>(p - bytes.data()));
        }
        switch (x.Next())
        {
        case Token::Start:
            if (!rowsStarted && x.Name() != "row")
            {
                if (!x.SkipElement())
                    return false;
                break;
            }
            rowsStarted = true; // from the first "row" on, every child is one row
            if (!budget.AddRows(1) || !reader.Read(x))
                return false;
            sheet.AppendRecord(reader.values);
            break;
        case Token::End:
            if (x.Depth() == depth)
            {
                maxShared = std::max(maxShared, reader.MaxSharedIndex());
                return true;
            }
            break;
        case Token::Text:
            break;
        default:
            return false;
        }
    }
}

bool ParseSheet(io::IFileArchive& archive, std::string_view partName, Budget& budget, CSheet& sheet,
                const ReadOptions& options, std::int64_t& maxShared)
{
    std::int64_t size = 0;
    const auto source = OpenSource(archive, partName, size);
    if (!source)
        return false;
    XmlScanner x(*source);
    if (x.Next() != Token::Start)
        return false;
    const std::string rootName(x.Name());
    bool sawSheetData = false;
    for (bool open = true; open;)
    {
        switch (x.Next())
        {
        case Token::Start:
            if (x.Depth() == 2 && !sawSheetData && x.Name() == "sheetData")
            {
                sawSheetData = true;
                if (!ReadSheetData(x, budget, sheet, options, maxShared))
                    return false;
            }
            else if (!x.SkipElement())
                return false;
            break;
        case Token::End:
            open = x.Depth() != 1;
            break;
        case Token::Text:
            break;
        default:
            return false;
        }
    }
    if (x.Next() != Token::Done)
        return false;
    // A chart sheet (or a dialog sheet) has no cells: a sheet of no rows.
    return sawSheetData || rootName == "chartsheet" || rootName == "dialogsheet";
}

bool ParseWorkbook(io::IFileArchive& archive, CWorkBook& book, std::uint64_t fileBytes,
                   const ReadOptions& options)
{
    Budget budget(fileBytes);
    SharedStrings& strings = *book.Strings();
    if (!LoadSharedStrings(archive, strings, budget, options))
        return false;
    tinyxml2::XMLDocument doc;
    if (!LoadTree(archive, "xl/workbook.xml", doc) || !doc.RootElement())
        return false;
    const auto* sheets = doc.RootElement()->FirstChildElement("sheets");
    const auto* sheet = sheets ? sheets->FirstChildElement("sheet") : nullptr;
    if (!sheet)
        return false;
    const auto relationships = ReadWorkbookRelationships(archive);

    int number = 0; // from "rId%d", kept from the sheet before when a value does not parse
    std::uint32_t count = 0;
    std::int64_t maxShared = -1;
    for (; sheet; sheet = sheet->NextSiblingElement())
    {
        const char* id = sheet->Attribute("r:id");
        const char* name = sheet->Attribute("name");
        if (!id || !name)
            return false;
        if (++count > kMaxSheets)
            return Refuse();
        std::string partName;
        if (const auto it = relationships.find(std::string_view(id)); it != relationships.end())
            partName = it->second;
        else
        {
            if (std::strncmp(id, "rId", 3) == 0)
                ParseLeadingInt(id + 3, number);
            partName = "xl/worksheets/sheet" + std::to_string(number) + ".xml";
        }
        auto result = std::make_shared<CSheet>(Utf8ToWide(name), book.Strings());
        if (!budget.AddText(std::char_traits<char16_t>::length(result->GetName()) + 1) ||
            !ParseSheet(archive, partName, budget, *result, options, maxShared))
            return false;
        book.AddSheet(std::move(result));
    }
    // Every shared string a cell refers to must be in the table.
    return maxShared < static_cast<std::int64_t>(strings.Count());
}

// The workbook in `file`, mounted in `files`.
std::shared_ptr<SWorkBook> Load(io::CZipArchive& files, std::shared_ptr<io::IReadFile> file,
                                const ReadOptions& options)
{
    if (!file)
        return nullptr;
    const auto fileBytes = static_cast<std::uint64_t>(file->Size());
    const auto archive = files.AddArchiveFromFile(std::move(file), true, true);
    if (!archive)
        return nullptr;
    auto book = std::make_shared<CWorkBook>();
    if (!ParseWorkbook(*archive, *book, fileBytes, options))
    {
        // A file whose form this reader does not read, but whose members declare more than it
        // would ever inflate, is refused for its size too: a caller gives it to no other reader.
        if (!Refused() && archive->DeclaresPastBounds())
            Refuse();
        return nullptr;
    }
    return book;
}
} // namespace

// ------------------------------------------------------------------------------------ model

namespace
{
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// `bytes` of storage: from the heap below a huge page, else whole huge pages, aligned.
void* AllocateBlock(std::size_t& bytes)
{
    if (bytes < kHugePage)
        return ::operator new(bytes);
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + bytes + kHugePage - (aligned + bytes))
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE); // a hint: fine if refused
    return reinterpret_cast<void*>(aligned);
}

void FreeBlock(void* block, std::size_t bytes)
{
    if (bytes < kHugePage)
        ::operator delete(block);
    else
        munmap(block, bytes);
}
} // namespace

template <typename T>
Arena<T>::~Arena()
{
    for (const Block& block : blocks_)
        FreeBlock(block.data, block.bytes);
}

template <typename T>
T* Arena<T>::Allocate(std::size_t count)
{
    if (count == 0)
        return nullptr;
    if (count > capacity_ - used_)
    {
        const std::size_t size = capacity_ == 0 ? kFirstBlock : std::min(capacity_ * 2, kLastBlock);
        std::size_t bytes = std::max(size, count) * sizeof(T);
        T* data = static_cast<T*>(AllocateBlock(bytes));
        try
        {
            blocks_.push_back({data, bytes});
        }
        catch (...)
        {
            FreeBlock(data, bytes);
            throw;
        }
        capacity_ = bytes / sizeof(T);
        used_ = 0;
    }
    T* at = blocks_.back().data + used_;
    used_ += count;
    return at;
}

template class Arena<std::uint64_t>;

std::shared_ptr<SRecord> CSheet::GetRecordByIndex(unsigned index)
{
    if (index >= records_.size())
        return nullptr;
    return std::shared_ptr<SRecord>(shared_from_this(), records_[index]);
}

CSheet::~CSheet()
{
    for (CRecord* record : records_)
        record->~CRecord();
}

void CSheet::AppendRecord(const RowValues& row)
{
    // One block of 8-byte words: the record, then its 4-byte references, then its texts.
    constexpr std::size_t kRecordWords = (sizeof(CRecord) + 7) / 8;
    static_assert(alignof(CRecord) <= 8);
    const std::size_t count = row.refs.size();
    const std::size_t bytes = count * sizeof(std::uint32_t) + row.text.size() * sizeof(char16_t);
    std::uint64_t* block = rows_.Allocate(kRecordWords + (bytes + 7) / 8);
    auto* refs = reinterpret_cast<std::uint32_t*>(block + kRecordWords);
    std::copy(row.refs.begin(), row.refs.end(), refs);
    if (!row.text.empty())
        std::memcpy(refs + count, row.text.data(), row.text.size() * sizeof(char16_t));
    // (Should the list fail to grow, the record holds nothing that needs its destructor.)
    records_.push_back(new (block) CRecord(refs, static_cast<std::uint32_t>(count), strings_.get()));
}

std::shared_ptr<SSheet> CWorkBook::GetSheetByName(std::u16string_view name) const
{
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::shared_ptr<SSheet> CWorkBook::GetSheetByIndex(unsigned index) const
{
    return index < sheets_.size() ? sheets_[index] : nullptr;
}

void CWorkBook::AddSheet(std::shared_ptr<CSheet> sheet)
{
    sheets_.push_back(sheet);
    std::u16string name(sheet->GetName());
    byName_.insert_or_assign(std::move(name), std::move(sheet)); // a later sheet wins its name
}

std::shared_ptr<SWorkBook> OpenWorkbook(const char* path)
{
    if (!path)
        return nullptr;
    try
    {
        io::CZipArchive files;
        auto file = files.Open(path);
        if (!file)
        {
            tabulon_limits::Refuse(tabulon_limits::Refusal::Unreadable);
            return nullptr;
        }
        return Load(files, std::move(file), ReadOptions{});
    }
    catch (const std::exception&)
    {
        tabulon_limits::Refuse(tabulon_limits::Refusal::Memory); // out of memory while loading
        return nullptr;
    }
}

std::shared_ptr<SWorkBook> OpenWorkbook(std::shared_ptr<io::IReadFile> file, const ReadOptions& options)
{
    try
    {
        io::CZipArchive files;
        return Load(files, std::move(file), options);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

} // namespace xlsx
