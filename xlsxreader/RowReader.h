#pragma once

// Reads the rows of a sheet's "sheetData" into their values: through the scanner, or, for a
// plain row that stands whole in the scanner's buffer, straight from the bytes (the common case,
// several times faster). Both read a row alike; the scanner reads whatever is not plain.

#include "xlsxreader/Budget.h"
#include "xlsxreader/TextBuffer.h"
#include "xlsxreader/XmlScanner.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xlsx
{

// One row while it is read. Each value is one 32-bit reference: with its top bit set, the
// index of a shared string (kEmptyValue: the empty value of a skipped column); otherwise an
// offset into the row's own texts, each zero-terminated.
struct RowValues
{
    static constexpr std::uint32_t kShared = 0x80000000u;
    static constexpr std::uint32_t kEmptyValue = 0xFFFFFFFFu;
    // Shared strings are numbered below this (the empty value takes the last index).
    static constexpr std::uint32_t kMaxSharedStrings = 0x7FFFFFFFu;

    std::vector<std::uint32_t> refs;
    TextBuffer text;
};

// A leading decimal number as "%d" reads it (leading whitespace and a sign allowed, anything
// after the digits ignored); false when there is none or it does not fit an int.
bool ParseLeadingInt(std::string_view text, int& value);

class RowReader
{
public:
    explicit RowReader(Budget& budget) : budget_(budget) {}

    RowValues values; // the row just read

    // The row element the scanner has just handed out.
    bool Read(XmlScanner& x);
    // From `p`: any text, then a plain row whole before `end`: read, with `p` stepped past it.
    // False, and `p` unchanged, for anything else (the budget as it was).
    bool ReadPlain(const char*& p, const char* end);
    // The largest shared-string index a cell referred to, or -1: the table must hold it.
    std::int64_t MaxSharedIndex() const { return maxShared_; }

private:
    enum class CellType
    {
        Other,
        Shared,
        InlineString
    };
    static CellType TypeOf(bool has, std::string_view t)
    {
        return !has ? CellType::Other : t == "s" ? CellType::Shared : t == "inlineStr" ? CellType::InlineString : CellType::Other;
    }
    void Begin();
    bool ReadCell(XmlScanner& x);
    bool ReadPlainCell(const char*& p, const char* end);
    // Places one cell's value: in the column of its reference (`column`, -1 for none), or the
    // next one when it has none or lies before a cell already placed.
    bool Place(int column, CellType type, bool hasV, std::string_view v, bool hasIs, std::u16string_view inlineText);

    Budget& budget_;
    std::uint32_t next_ = 0; // the column of the next value
    std::int64_t maxShared_ = -1;
    std::string value_;
    TextBuffer inline_;
    std::string scratch_;
};

} // namespace xlsx
