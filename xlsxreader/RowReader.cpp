/*
 * Reads one spreadsheet row into RowValues in one of two ways. Read follows XmlScanner tokens,
 * while ReadPlain parses the raw bytes of a row that uses only simple markup and gives up on
 * anything else. Both paths gather each cell's column, type, "v" text and inline text and hand
 * them to Place. Place fills skipped columns with kEmptyValue, charges the Budget, and stores
 * either a shared-string index or an offset into the row's texts. Begin resets the row before each
 * read, while maxShared_ keeps growing across rows.
 */
#include "xlsxreader/RowReader.h"

#include "xlsxreader/Limits.h"
#include "xlsxreader/PlainMarkup.h"
#include "xlsxreader/StringItem.h"

#include <charconv>

namespace xlsx
{
bool ParseLeadingInt(std::string_view text, int& value)
{
    // The usual case first: nothing but up to nine digits.
    if (!text.empty() && text.size() <= 9)
    {
        // Nine digits fit an int (999999999), so this loop cannot overflow; the unsigned cast
        // turns characters below '0' into large values, so one comparison tests both ends.
        int n = 0;
        std::size_t k = 0;
        for (; k < text.size() && static_cast<unsigned>(text[k] - '0') <= 9; ++k)
            n = n * 10 + (text[k] - '0');
        if (k == text.size())
        {
            value = n;
            return true;
        }
    }
    // Otherwise the "%d" rules apply: whitespace and a '+' are skipped here because from_chars
    // accepts neither. For example, " +12x" gives 12, while an empty text or a value out of int
    // range gives false.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc();
}

namespace
{
using Token = XmlScanner::Token;

// The column of a cell reference: its letters (A to XFD) before the row number; -1 when the
// reference has none or other characters.
int DecodeColumn(std::string_view ref)
{
    const char* p = ref.data();
    const char* const end = p + ref.size();
    unsigned column = 0;
    // Letters count in bijective base 26: "XFD" gives ((24*26)+6)*26+4 = 16384, so the index is
    // 16383. Lowercase letters stop the loop, which leaves column 0.
    for (; p < end && static_cast<unsigned>(*p - 'A') < 26; ++p)
    {
        column = column * 26 + static_cast<unsigned>(*p - 'A' + 1);
        // The check is made after each letter, so a long run of letters is refused before `column`
        // can wrap.
        if (column > tabulon_limits::kMaxColumns)
            return -1;
    }
    if (column == 0)
        return -1;
    // Only digits may follow the letters; a reference with no digits, such as "B", still gives its
    // column.
    for (; p < end; ++p)
        if (static_cast<unsigned>(*p - '0') > 9)
            return -1;
    return static_cast<int>(column) - 1;
}

// Most cells begin ` r="B12"`: that first attribute read together with its column, `p` moved
// past it. -1, and nothing read, for anything else (the attributes are then read as usual).
int ReadUsualReference(const char*& p, const char* end, plain::CellAttributes& attributes)
{
    // Six bytes is the least that can match: ` r="`, one letter and the closing quote.
    if (end - p < 6 || p[0] != ' ' || p[1] != 'r' || p[2] != '=' || p[3] != '"')
        return -1;
    const char* value = p + 4;
    const char* q = value;
    unsigned column = 0;
    // The loop stops once the limit is passed, and the check below then refuses the reference.
    for (; q < end && static_cast<unsigned>(*q - 'A') < 26 && column <= tabulon_limits::kMaxColumns; ++q)
        column = column * 26 + static_cast<unsigned>(*q - 'A' + 1);
    if (column == 0 || column > tabulon_limits::kMaxColumns)
        return -1;
    while (q < end && static_cast<unsigned>(*q - '0') <= 9)
        ++q;
    // Both `attributes` and `p` are left untouched on every -1, so ReadAttributes reads the
    // reference again the usual way.
    if (q >= end || *q != '"')
        return -1;
    attributes.r = std::string_view(value, static_cast<std::size_t>(q - value));
    attributes.hasR = true;
    p = q + 1;
    return static_cast<int>(column) - 1;
}
} // namespace

void RowReader::Begin()
{
    values.text.clear();
    values.refs.clear();
    next_ = 0;
}

bool RowReader::Place(int column, CellType type, bool hasV, std::string_view v, bool hasIs,
                      std::u16string_view inlineText)
{
    std::uint32_t at = next_;
    // A cell that lies before next_ takes next_. With next_ = 3, column 1 is placed at 3, and
    // column 5 is placed at 5 after two kEmptyValue entries for columns 3 and 4.
    if (column >= 0 && static_cast<std::uint32_t>(column) >= next_)
        at = static_cast<std::uint32_t>(column);
    if (at >= tabulon_limits::kMaxColumns)
        return tabulon_limits::Refuse();
    // The padding and the cell are charged together: 3 cells in the column 5 example.
    if (!budget_.AddCells(at - next_ + 1))
        return false;
    values.refs.insert(values.refs.end(), at - next_, RowValues::kEmptyValue);
    next_ = at + 1;

    if (type == CellType::Shared && hasV)
    {
        // The row keeps the index: the table is read beside the sheets and checked after them.
        int index = 0;
        // Indexes are kept below kMaxSharedStrings so that kShared | index never equals
        // kEmptyValue.
        if (!ParseLeadingInt(v, index) || index < 0 || static_cast<std::uint32_t>(index) >= RowValues::kMaxSharedStrings)
            return false;
        maxShared_ = std::max<std::int64_t>(maxShared_, index);
        values.refs.push_back(RowValues::kShared | static_cast<std::uint32_t>(index));
        return true;
    }
    const std::size_t start = values.text.size();
    // The inline text wins when there is no "v" or when the cell is typed inlineStr; otherwise the
    // "v" text is converted from UTF-8.
    if (hasIs && (!hasV || type == CellType::InlineString))
        values.text.append(inlineText);
    else if (hasV)
        AppendUtf8AsUtf16(v, values.text);
    // No text was appended, so the cell takes the empty value and is charged no text.
    if (values.text.size() == start)
    {
        values.refs.push_back(RowValues::kEmptyValue);
        return true;
    }
    // The charge includes the terminator. An offset that reaches kShared would read as a shared
    // index, so it is refused.
    if (!budget_.AddText(values.text.size() - start + 1) || start >= RowValues::kShared)
        return false;
    values.refs.push_back(static_cast<std::uint32_t>(start));
    values.text.push_back(u'\0');
    return true;
}

// ---------------------------------------------------------------------------- through the scanner

bool RowReader::Read(XmlScanner& x)
{
    Begin();
    // The row's own depth marks where its End token returns the loop.
    const std::size_t depth = x.Depth();
    bool cellsStarted = false;
    for (;;)
    {
        switch (x.Next())
        {
        case Token::Start:
            if (!cellsStarted && x.Name() != "c")
            {
                if (!x.SkipElement())
                    return false;
                break;
            }
            cellsStarted = true; // from the first "c" on, every child is one cell
            if (!ReadCell(x))
                return false;
            break;
        case Token::End:
            if (x.Depth() == depth)
                return true;
            break;
        case Token::Text:
            break;
        default:
            // Any token other than Start, End or Text ends the row as unreadable.
            return false;
        }
    }
}

bool RowReader::ReadCell(XmlScanner& x)
{
    // The column now, while the attributes are in view; the type is kept for after the children.
    std::string_view attribute;
    const int column = x.Attribute("r", attribute, scratch_) ? DecodeColumn(attribute) : -1;
    const bool hasT = x.Attribute("t", attribute, scratch_);
    const CellType type = TypeOf(hasT, attribute);
    bool hasV = false;
    bool hasIs = false;
    value_.clear();
    inline_.clear();
    const std::size_t depth = x.Depth();
    for (bool open = true; open;)
    {
        switch (x.Next())
        {
        case Token::Start:
            // Only a cell's first "v" and first "is" count; later ones are skipped like any other
            // child.
            if (!hasV && x.Name() == "v")
            {
                hasV = true;
                if (!ReadDirectText(x, value_, [&](std::string& o) { x.AppendText(o); }))
                    return false;
            }
            else if (!hasIs && x.Name() == "is")
            {
                hasIs = true;
                if (!ReadStringItem(x, inline_, scratch_))
                    return false;
            }
            else if (!x.SkipElement())
                return false;
            break;
        case Token::End:
            // The children's own End tokens are taken by ReadDirectText, ReadStringItem or
            // SkipElement, so an End seen here at the cell's depth is the cell's own.
            open = x.Depth() != depth;
            break;
        case Token::Text:
            break;
        default:
            return false;
        }
    }
    return Place(column, type, hasV, value_, hasIs, inline_);
}

// ---------------------------------------------------------------------------- straight from bytes

bool RowReader::ReadPlain(const char*& p, const char* end)
{
    using namespace plain;
    // The budget is copied so that a row given back to the scanner is not charged twice.
    const Budget before = budget_;
    const char* q = p;
    std::string_view text;
    bool decode;
    if (!ReadText(q, end, text, decode) || !AtStartTag(q, end, "row"))
        return false;
    // Steps past "<row". The row's attributes are read only to find how its tag ends.
    q += 4;
    const TagEnd tag = ReadAttributes(q, end, nullptr);
    bool read = tag != TagEnd::NotPlain && budget_.AddRows(1);
    Begin();
    // A self-closing row is read as an empty row.
    if (read && tag == TagEnd::Open)
        for (;;)
        {
            if (!ReadText(q, end, text, decode))
            {
                read = false;
                break;
            }
            if (ReadEndTag(q, end, "row"))
                break;
            if (!AtStartTag(q, end, "c") || !ReadPlainCell(q, end))
            {
                read = false; // another element, a comment, or a cell that is not plain
                break;
            }
        }
    if (!read)
    {
        budget_ = before; // the scanner reads the row again and charges it
        return false;
    }
    // `p` moves only after the whole row has been read.
    p = q;
    return true;
}

bool RowReader::ReadPlainCell(const char*& p, const char* end)
{
    using namespace plain;
    p += 2; // "<c"
    CellAttributes attributes;
    // The common reference is taken first; ReadAttributes then reads the attributes that follow
    // it, or all of them, the reference included, when it returned -1.
    const int knownColumn = ReadUsualReference(p, end, attributes);
    const TagEnd tag = ReadAttributes(p, end, &attributes);
    if (tag == TagEnd::NotPlain)
        return false;
    bool hasV = false;
    bool hasIs = false;
    std::string_view v;
    inline_.clear();
    if (tag == TagEnd::Open)
    {
        std::string_view text;
        bool decode;
        for (;;)
        {
            if (!ReadText(p, end, text, decode))
                return false;
            if (ReadEndTag(p, end, "c"))
                break;
            if (!AtSomeStartTag(p, end))
                return false;
            if (!hasV && AtStartTag(p, end, "v"))
            {
                hasV = true;
                // Steps past "<v".
                p += 2;
                const TagEnd vTag = ReadAttributes(p, end, nullptr);
                if (vTag == TagEnd::NotPlain)
                    return false;
                // A self-closing "v" leaves `v` empty, so Place stores the empty value.
                if (vTag == TagEnd::Open)
                {
                    if (!ReadText(p, end, v, decode) || !ReadEndTag(p, end, "v"))
                        return false;
                    // The decoded text is kept in value_, and `v` points into it, so it must not
                    // change before Place.
                    if (decode)
                    {
                        value_.clear();
                        AppendXmlDecoded(v, value_);
                        v = value_;
                    }
                }
            }
            else if (!hasIs && AtStartTag(p, end, "is"))
            {
                hasIs = true;
                // Steps past "<is". A self-closing "is" leaves inline_ empty.
                p += 3;
                const TagEnd isTag = ReadAttributes(p, end, nullptr);
                if (isTag == TagEnd::NotPlain ||
                    (isTag == TagEnd::Open && !ReadPlainStringItem(p, end, "is", inline_, scratch_)))
                    return false;
            }
            else if (!SkipTextElement(p, end))
                return false;
        }
    }
    // The column comes from the fast-path reference when there was one; otherwise it is decoded
    // from the "r" read with the other attributes, and it is -1 when there is no "r".
    const int column = knownColumn >= 0 ? knownColumn : attributes.hasR ? DecodeColumn(attributes.r) : -1;
    return Place(column, TypeOf(attributes.hasT, attributes.t), hasV, v, hasIs, inline_);
}

} // namespace xlsx
