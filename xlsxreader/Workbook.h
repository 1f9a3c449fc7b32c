#pragma once

// The workbook reader: the in-memory model of a workbook and the loader that fills it from an
// .xlsx file (a ZIP archive of SpreadsheetML parts). The model is read-only once loaded.

#include "xlsxreader/RowReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace io
{
class IReadFile;
}

namespace xlsx
{

// A sheet and a record are both lists (of rows, of values): the one count operation of the
// exported interface serves both, and the kind tells the two apart.
class SList
{
public:
    enum class Kind
    {
        Sheet,
        Record
    };
    virtual ~SList() = default;
    virtual int Count() const = 0;
    Kind ListKind() const { return kind_; }

protected:
    explicit SList(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
};

class SRecord : public SList
{
public:
    int GetValueCount() const { return Count(); }
    // The value's zero-terminated UTF-16 text, or null when out of range.
    virtual const char16_t* GetValue(unsigned index) const = 0;

protected:
    SRecord() : SList(Kind::Record) {}
};

class SSheet : public SList
{
public:
    int GetRecordCount() const { return Count(); }
    // The row at `index`, or empty when out of range; it shares the sheet's lifetime.
    virtual std::shared_ptr<SRecord> GetRecordByIndex(unsigned index) = 0;
    virtual const char16_t* GetName() const = 0;

protected:
    SSheet() : SList(Kind::Sheet) {}
};

class SWorkBook
{
public:
    virtual ~SWorkBook() = default;
    virtual int GetSheetCount() const = 0;
    // Compares names code unit by code unit; of two sheets with one name, the later one.
    virtual std::shared_ptr<SSheet> GetSheetByName(std::u16string_view name) const = 0;
    virtual std::shared_ptr<SSheet> GetSheetByIndex(unsigned index) const = 0;
};

// The shared-string table: string i is the zero-terminated text from starts[i].
struct SharedStrings
{
    TextBuffer text;
    std::vector<std::uint32_t> starts;
    std::size_t Count() const { return starts.size(); }
    const char16_t* Text(std::uint32_t index) const { return text.data() + starts[index]; }
};

// A row: its values as RowValues holds them while the row is read (a shared string by its
// index, the row's own texts after the references, in the same block of its sheet's storage).
class CRecord final : public SRecord
{
public:
    CRecord(const std::uint32_t* refs, std::uint32_t count, const SharedStrings* shared)
        : refs_(refs), shared_(shared), count_(count)
    {
    }
    int Count() const override { return static_cast<int>(count_); }
    const char16_t* GetValue(unsigned index) const override
    {
        if (index >= count_)
            return nullptr;
        const std::uint32_t ref = refs_[index];
        if (!(ref & RowValues::kShared))
            return reinterpret_cast<const char16_t*>(refs_ + count_) + ref;
        return ref == RowValues::kEmptyValue ? u"" : shared_->Text(ref & ~RowValues::kShared);
    }

private:
    const std::uint32_t* refs_;
    const SharedStrings* shared_;
    std::uint32_t count_;
};

// Blocks of storage that never move once handed out. Small blocks come from the heap; large
// ones are whole 2 MB pages offered to the kernel as huge pages (one page fault instead of 512).
template <typename T>
class Arena
{
public:
    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    // Room for `count` elements (uninitialised); null for 0.
    T* Allocate(std::size_t count);

private:
    // Blocks grow from the first size to the last, so a small sheet takes little memory.
    static constexpr std::size_t kFirstBlock = std::size_t{1} << 10;
    static constexpr std::size_t kLastBlock = (std::size_t{2} << 20) / sizeof(T);
    struct Block
    {
        T* data;
        std::size_t bytes;
    };
    std::vector<Block> blocks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

class CSheet final : public SSheet, public std::enable_shared_from_this<CSheet>
{
public:
    CSheet(std::u16string name, std::shared_ptr<const SharedStrings> strings)
        : name_(std::move(name)), strings_(std::move(strings))
    {
    }
    ~CSheet() override;
    CSheet(const CSheet&) = delete;
    CSheet& operator=(const CSheet&) = delete;
    int Count() const override { return static_cast<int>(records_.size()); }
    std::shared_ptr<SRecord> GetRecordByIndex(unsigned index) override;
    const char16_t* GetName() const override { return name_.c_str(); }

    void AppendRecord(const RowValues& row);

private:
    std::u16string name_;
    std::shared_ptr<const SharedStrings> strings_; // what the rows' shared values point into
    std::vector<CRecord*> records_;                // each in front of its references in rows_
    Arena<std::uint64_t> rows_; // each row: its CRecord, its references, its texts
};

class CWorkBook final : public SWorkBook
{
public:
    int GetSheetCount() const override { return static_cast<int>(sheets_.size()); }
    std::shared_ptr<SSheet> GetSheetByName(std::u16string_view name) const override;
    std::shared_ptr<SSheet> GetSheetByIndex(unsigned index) const override;

    void AddSheet(std::shared_ptr<CSheet> sheet);
    const std::shared_ptr<SharedStrings>& Strings() const { return strings_; }

private:
    std::map<std::u16string, std::shared_ptr<CSheet>, std::less<>> byName_;
    std::vector<std::shared_ptr<CSheet>> sheets_;
    std::shared_ptr<SharedStrings> strings_ = std::make_shared<SharedStrings>();
};

struct ReadOptions
{
    // Plain rows read straight from the scanner's buffer; off, every row goes through the
    // scanner (the fuzz targets compare the two).
    bool plainRows = true;
};

// Reads the whole workbook at `path` (native bytes); empty on any failure.
std::shared_ptr<SWorkBook> OpenWorkbook(const char* path);
// Reads the whole workbook from an already open stream (a file or a block of memory).
std::shared_ptr<SWorkBook> OpenWorkbook(std::shared_ptr<io::IReadFile> file, const ReadOptions& options = {});

} // namespace xlsx
