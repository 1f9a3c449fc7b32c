#pragma once

// A pull scanner over one XML part held in memory, for the large parts of a workbook (the
// sheets and the shared strings): it hands out start tags, end tags and text one at a time,
// so a part is read without building a tree of it. It checks what tinyxml2 checks for these
// parts: tags nest and match, one root element, attributes are quoted. Character entities
// and character references are decoded, line ends become "\n", other whitespace is kept.

#include "xlsxreader/TextBuffer.h"
#include <cstddef>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xlsx
{

// Where a scanner reading in pieces gets its bytes.
class XmlSource
{
public:
    virtual ~XmlSource() = default;
    // Copies up to `capacity` next bytes to `to`: their count, 0 at the end, -1 when the bytes
    // cannot be read (a damaged member).
    virtual std::int64_t Fill(char* to, std::size_t capacity) = 0;

    // A source that reads into blocks of its own may lend them instead of copying: the next
    // bytes, with at least kLendRoom writable bytes in front of `data` for what the scanner
    // carries over. A lent block stays usable until the next call of Lend or Fill returns.
    struct Block
    {
        char* data = nullptr;
        std::size_t size = 0;
    };
    static constexpr std::size_t kLendRoom = 4096;
    enum class Lent
    {
        Block,   // `block` holds the next bytes
        End,     // there are no more
        Damaged, // they cannot be read
        No       // this source does not lend: Fill
    };
    virtual Lent Lend(Block& block)
    {
        (void)block;
        return Lent::No;
    }
};

class XmlScanner
{
public:
    enum class Token
    {
        Start, // a start tag (an empty-element tag gives Start, then End)
        End,   // an end tag
        Text,  // character data or a CDATA section inside the root element
        Done,  // the end of a well-formed document
        Error  // the document is not well-formed; every later call answers Error too
    };

    // Scans a whole part held in memory.
    XmlScanner(const char* data, std::size_t size);
    // Scans a part read in pieces from `source`, holding only the piece being scanned (a buffer
    // that grows only for a single token longer than half of it; a token longer than
    // tabulon_limits::kMaxXmlTokenBytes is an error).
    static constexpr std::size_t kStreamBuffer = std::size_t{256} << 10;
    explicit XmlScanner(XmlSource& source, std::size_t bufferSize = kStreamBuffer);

    Token Next();
    // Start or End: the element's name, and its depth (1 for the root element).
    std::string_view Name() const { return name_; }
    std::size_t Depth() const { return depth_; }
    // Start: the decoded value of the first attribute named `name`, valid until the next call
    // of Next (`scratch` holds it when it needed decoding); false when there is none.
    bool Attribute(std::string_view name, std::string_view& value, std::string& scratch) const;
    // Text: appends the decoded text (UTF-8) to `out`.
    void AppendText(std::string& out) const;
    // Text: appends the decoded text as UTF-16 to `out`.
    void AppendTextUtf16(TextBuffer& out, std::string& scratch) const;
    // Start: reads on past the end tag of the element just started. False on an error.
    bool SkipElement();

    // The bytes not scanned yet that are in the buffer, for a caller that reads a run of plain
    // content itself (empty while an element's end is still to be handed out, or after an
    // error); Consume then skips what it read, which must close every element it opens.
    std::string_view Unscanned();
    // The elements open at the scanner's position (an element whose end was handed out last
    // counts as closed).
    std::size_t OpenElements() const { return openStarts_.size() - (popPending_ ? 1 : 0); }
    void Consume(std::size_t bytes) { pos_ += bytes; }

private:
    Token Fail();
    Token EndOfTop();
    // The bytes end inside a token: more must be read (or, at the part's end, it is an error).
    Token Short();
    Token Scan();
    Token ReadTag();
    bool ReadName(std::string_view& name);
    void SkipSpace();
    bool Refill();
    std::string_view TopName() const
    {
        return std::string_view(openNames_).substr(openStarts_.back());
    }

    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    const char* mark_ = nullptr; // where the token being scanned starts: kept across a refill
    XmlSource* source_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    bool final_ = true; // the bytes up to end_ are all there is
    bool short_ = false;
    // The names of the open elements, one after the other, and where each starts.
    std::string openNames_;
    std::vector<std::uint32_t> openStarts_;
    bool popPending_ = false; // the last token was an End: its element is still open
    struct Attr
    {
        std::string_view name;
        std::string_view raw;
        bool decode; // holds a reference or a carriage return
    };
    std::vector<Attr> attrs_;
    std::string_view name_;
    std::string_view text_;
    bool textIsCData_ = false;
    bool textDecode_ = false; // holds a reference or a carriage return
    std::size_t depth_ = 0;
    bool pendingEnd_ = false;
    bool rootSeen_ = false;
    bool failed_ = false;
};

// Decodes entities and character references of XML character data and normalises line ends.
void AppendXmlDecoded(std::string_view raw, std::string& out);
// UTF-8 to UTF-16; each malformed sequence (bad lead byte, missing or stray continuation byte,
// overlong form, surrogate, value above U+10FFFF) becomes one U+FFFD.
// Writes `utf8` as UTF-16 from `out`, which has room for utf8.size() units (never more are
// needed); returns the end of what it wrote.
char16_t* Utf8ToUtf16(std::string_view utf8, char16_t* out);
void AppendUtf8AsUtf16(std::string_view utf8, TextBuffer& out);
std::u16string Utf8ToWide(std::string_view utf8);

} // namespace xlsx
