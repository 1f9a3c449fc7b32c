#include "Workbook.h"

#include "FileSystem.h"
#include "Limits.h"
#include "XmlScanner.h"

#include <sys/mman.h>
#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <new>

namespace xlsx
{
namespace
{
using namespace tabulon_limits;
using Token = XmlScanner::Token;

// What one workbook has taken so far, against the caps its file's size allows.
class Budget
{
public:
    explicit Budget(std::uint64_t fileBytes)
        : maxCells_(Allowance(kCellsFloor, kCellsPerFileByte, fileBytes)),
          maxTextUnits_(Allowance(kTextUnitsFloor, kTextUnitsPerFileByte, fileBytes))
    {
    }
    bool AddRows(std::uint64_t n) { return Add(rows_, n, kMaxRows); }
    bool AddCells(std::uint64_t n) { return Add(cells_, n, maxCells_); }
    bool AddText(std::uint64_t n) { return Add(textUnits_, n, maxTextUnits_); }
    std::uint64_t MaxTextUnits() const { return maxTextUnits_; }

private:
    static bool Add(std::uint64_t& used, std::uint64_t n, std::uint64_t cap)
    {
        if (n > cap - used)
            return false;
        used += n;
        return true;
    }
    std::uint64_t maxCells_;
    std::uint64_t maxTextUnits_;
    std::uint64_t rows_ = 0;
    std::uint64_t cells_ = 0;
    std::uint64_t textUnits_ = 0;
};

// The part `name` from its start, when it is there, not empty and within `maxSize`.
std::shared_ptr<io::IReadFile> OpenPart(io::IFileArchive& archive, std::string_view name,
                                        std::uint64_t maxSize)
{
    auto stream = archive.Open(name);
    if (!stream || stream->Size() <= 0 || static_cast<std::uint64_t>(stream->Size()) > maxSize ||
        !stream->Seek(0))
        return nullptr;
    return stream;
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

    // The part `name`, or null (as OpenPart).
    static std::unique_ptr<PartSource> Open(io::IFileArchive& archive, std::string_view name)
    {
        auto stream = OpenPart(archive, name, UINT64_MAX); // the archive bounds what it inflates
        return stream ? std::make_unique<PartSource>(std::move(stream)) : nullptr;
    }

    std::int64_t Size() const { return stream_->Size(); }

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

bool LoadTree(io::IFileArchive& archive, std::string_view name, tinyxml2::XMLDocument& doc)
{
    std::string bytes;
    return LoadPart(archive, name, bytes) && doc.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS;
}

// A leading decimal number as "%d" reads it (leading whitespace and a sign allowed, anything
// after the digits ignored); false when there is none or it does not fit an int.
bool ParseLeadingInt(std::string_view text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc();
}

// The column of a cell reference: its letters (A to XFD) before the row number; -1 when the
// reference has none or other characters.
int DecodeColumn(std::string_view ref)
{
    int column = 0;
    std::size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
    {
        column = column * 26 + (ref[i] - 'A' + 1);
        if (column > static_cast<int>(kMaxColumns))
            return -1;
    }
    if (i == 0)
        return -1;
    for (std::size_t j = i; j < ref.size(); ++j)
        if (ref[j] < '0' || ref[j] > '9')
            return -1;
    return column - 1;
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

// Appends the text directly inside the element just started (nested elements skipped).
template <typename Out, typename AppendFn>
bool ReadDirectText(XmlScanner& x, Out& out, AppendFn append)
{
    for (;;)
    {
        switch (x.Next())
        {
        case Token::Text:
            append(out);
            break;
        case Token::Start:
            if (!x.SkipElement())
                return false;
            break;
        case Token::End:
            return true;
        default:
            return false;
        }
    }
}

// A string item (a shared string's "si", an inline string's "is"): the texts of its "t"
// children and of the "t" children of its runs ("r"), joined in document order.
bool ReadStringItem(XmlScanner& x, std::u16string& out, std::string& scratch)
{
    const std::size_t depth = x.Depth();
    auto appendText = [&](std::u16string& o) { x.AppendTextUtf16(o, scratch); };
    for (;;)
    {
        switch (x.Next())
        {
        case Token::Start:
            // A "t" of the item (depth + 1) or of one of its runs (depth + 2: nothing else is
            // stepped into).
            if (x.Name() == "t")
            {
                if (!ReadDirectText(x, out, appendText))
                    return false;
            }
            else if (x.Depth() == depth + 1 && x.Name() == "r")
                break; // step into the run: its "t" child comes next at depth + 2
            else if (!x.SkipElement())
                return false;
            break;
        case Token::End:
            if (x.Depth() == depth)
                return true;
            break;
        case Token::Text:
            break;
        default:
            return false;
        }
    }
}

// False only when a cap is passed: a missing or damaged table leaves it empty, and every
// reference into it then fails its sheet.
bool LoadSharedStrings(io::IFileArchive& archive, SharedStrings& strings, Budget& budget)
{
    const auto source = PartSource::Open(archive, "xl/sharedStrings.xml");
    if (!source)
        return true;
    // Room for the texts at once (untouched memory costs nothing until written): they hold at
    // most one UTF-16 code unit per byte of the part, and no more than the cap.
    strings.text.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>({static_cast<std::uint64_t>(source->Size()), budget.MaxTextUnits(), CRecord::kShared})));
    XmlScanner x(*source);
    std::string scratch;
    bool itemsStarted = false;
    Token token;
    while ((token = x.Next()) != Token::Done && token != Token::Error)
    {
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
        strings.text.push_back(u'\0');
        if (!budget.AddCells(1) || !budget.AddText(strings.text.size() - start) ||
            start >= CRecord::kShared) // a reference holds a 31-bit offset
            return false;
        strings.starts.push_back(static_cast<std::uint32_t>(start));
    }
    if (token == Token::Error)
        strings = SharedStrings{};
    return true;
}

constexpr std::uint32_t kEmpty = CRecord::kShared; // the zero in front of the shared strings

// Fills one row's values.
class RowReader
{
public:
    RowReader(XmlScanner& x, const SharedStrings& strings, Budget& budget)
        : x_(x), strings_(strings), budget_(budget)
    {
    }

    RowValues values; // the row just read

    // The row element has just started.
    bool Read()
    {
        values.text.clear();
        values.refs.clear();
        next_ = 0;
        const std::size_t depth = x_.Depth();
        bool cellsStarted = false;
        for (;;)
        {
            switch (x_.Next())
            {
            case Token::Start:
                if (!cellsStarted && x_.Name() != "c")
                {
                    if (!x_.SkipElement())
                        return false;
                    break;
                }
                cellsStarted = true; // from the first "c" on, every child is one cell
                if (!ReadCell())
                    return false;
                break;
            case Token::End:
                if (x_.Depth() == depth)
                    return true;
                break;
            case Token::Text:
                break;
            default:
                return false;
            }
        }
    }

private:
    bool ReadCell()
    {
        // The column now, while the attributes are in view; the type is kept for after the children.
        std::string_view attribute;
        const int decoded = x_.Attribute("r", attribute, scratch_) ? DecodeColumn(attribute) : -1;
        if (x_.Attribute("t", attribute, scratch_))
            type_.assign(attribute);
        else
            type_.clear();
        bool hasV = false;
        bool hasIs = false;
        value_.clear();
        inline_.clear();
        const std::size_t depth = x_.Depth();
        for (bool open = true; open;)
        {
            switch (x_.Next())
            {
            case Token::Start:
                if (!hasV && x_.Name() == "v")
                {
                    hasV = true;
                    if (!ReadDirectText(x_, value_, [&](std::string& o) { x_.AppendText(o); }))
                        return false;
                }
                else if (!hasIs && x_.Name() == "is")
                {
                    hasIs = true;
                    if (!ReadStringItem(x_, inline_, scratch_))
                        return false;
                }
                else if (!x_.SkipElement())
                    return false;
                break;
            case Token::End:
                open = x_.Depth() != depth;
                break;
            case Token::Text:
                break;
            default:
                return false;
            }
        }

        // Placing: the column of its reference, or the next column when it has none (or one
        // that is not a column, or lies before a cell already placed).
        std::uint32_t column = next_;
        if (decoded >= 0 && static_cast<std::uint32_t>(decoded) >= next_)
            column = static_cast<std::uint32_t>(decoded);
        if (column >= kMaxColumns || !budget_.AddCells(column - next_ + 1))
            return false;
        values.refs.insert(values.refs.end(), column - next_, kEmpty);
        next_ = column + 1;

        if (type_ == "s" && hasV)
        {
            // A shared string: the row points into the table, which lives as long as the rows.
            int index = 0;
            if (!ParseLeadingInt(value_, index) || static_cast<unsigned>(index) >= strings_.Count())
                return false;
            values.refs.push_back(CRecord::kShared | strings_.starts[static_cast<unsigned>(index)]);
            return true;
        }
        const std::size_t at = values.text.size();
        if (hasIs && (!hasV || type_ == "inlineStr"))
            values.text.append(inline_);
        else if (hasV)
            AppendUtf8AsUtf16(value_, values.text);
        if (values.text.size() == at)
        {
            values.refs.push_back(kEmpty);
            return true;
        }
        if (!budget_.AddText(values.text.size() - at + 1) || at >= CRecord::kShared)
            return false;
        values.refs.push_back(static_cast<std::uint32_t>(at));
        values.text.push_back(u'\0');
        return true;
    }

    XmlScanner& x_;
    const SharedStrings& strings_;
    Budget& budget_;
    std::uint32_t next_ = 0; // the column of the next value
    std::string type_;
    std::string value_;
    std::u16string inline_;
    std::string scratch_;
};

// The rows of "sheetData", which has just started.
bool ReadSheetData(XmlScanner& x, const SharedStrings& strings, Budget& budget, CSheet& sheet)
{
    RowReader reader(x, strings, budget);
    const std::size_t depth = x.Depth();
    bool rowsStarted = false;
    for (;;)
    {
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
            if (!budget.AddRows(1) || !reader.Read())
                return false;
            sheet.AppendRecord(reader.values);
            break;
        case Token::End:
            if (x.Depth() == depth)
                return true;
            break;
        case Token::Text:
            break;
        default:
            return false;
        }
    }
}

bool ParseSheet(io::IFileArchive& archive, std::string_view partName, const SharedStrings& strings,
                Budget& budget, CSheet& sheet)
{
    const auto source = PartSource::Open(archive, partName);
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
                if (!ReadSheetData(x, strings, budget, sheet))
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

bool ParseWorkbook(io::IFileArchive& archive, CWorkBook& book, std::uint64_t fileBytes)
{
    Budget budget(fileBytes);
    SharedStrings& strings = *book.Strings();
    if (!LoadSharedStrings(archive, strings, budget))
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
    for (; sheet; sheet = sheet->NextSiblingElement())
    {
        const char* id = sheet->Attribute("r:id");
        const char* name = sheet->Attribute("name");
        if (!id || !name || ++count > kMaxSheets)
            return false;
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
            !ParseSheet(archive, partName, strings, budget, *result))
            return false;
        book.AddSheet(std::move(result));
    }
    return true;
}

// The workbook in `file`, mounted in `files`.
std::shared_ptr<SWorkBook> Load(io::CFileSystem& files, std::shared_ptr<io::IReadFile> file)
{
    if (!file)
        return nullptr;
    const auto fileBytes = static_cast<std::uint64_t>(file->Size());
    const auto archive = files.AddArchiveFromFile(std::move(file), true, true);
    if (!archive)
        return nullptr;
    auto book = std::make_shared<CWorkBook>();
    if (!ParseWorkbook(*archive, *book, fileBytes))
        return nullptr;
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
    std::copy(row.text.begin(), row.text.end(), reinterpret_cast<char16_t*>(refs + count));
    // (Should the list fail to grow, the record holds nothing that needs its destructor.)
    records_.push_back(new (block) CRecord(refs, static_cast<std::uint32_t>(count), strings_->text.data()));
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
        io::CFileSystem files;
        return Load(files, files.Open(path));
    }
    catch (const std::exception&)
    {
        return nullptr; // out of memory while loading
    }
}

std::shared_ptr<SWorkBook> OpenWorkbook(std::shared_ptr<io::IReadFile> file)
{
    try
    {
        io::CFileSystem files;
        return Load(files, std::move(file));
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

} // namespace xlsx
