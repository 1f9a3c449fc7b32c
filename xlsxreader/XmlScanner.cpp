/*
 * Turns one XML part, held whole in memory or fed in blocks by an XmlSource, into a stream of
 * Start, End, Text, Done and Error tokens, with the decoders those tokens need. Next sets mark_ at
 * the start of each token and calls Scan, which skips declarations, comments and a document type
 * declaration and hands tags to ReadTag. When the bytes end inside a token, Short sets short_, and
 * Next calls Refill, which keeps the bytes from mark_ onward, then rescans the token from its
 * start. Open element names sit end to end in openNames_, with their offsets in openStarts_.
 * Attribute values and text stay raw views into the buffer and are decoded only when a caller
 * asks.
 */
#include "xlsxreader/XmlScanner.h"

#include "xlsxreader/Limits.h"
#include "xlsxreader/XmlChars.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xlsx
{

// Returns the first `quote` at or after p, or end when there is none. It sets lt when a '<' lies
// before that point and decode when an '&' or carriage return does. Both flags are only ever set,
// never cleared, so the caller clears them first. With SSE2 it tests sixteen bytes per step. For
// example, a quote at byte 5 of a block makes bit 5 the lowest bit of stop, so before is 0b11111
// and only bytes 0 to 4 can set the flags.
const char* xml_chars::FindQuoteFar(const char* p, const char* end, char quote, bool& lt, bool& decode)
{
#if defined(__SSE2__)
    const __m128i q = _mm_set1_epi8(quote);
    const __m128i less = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i cr = _mm_set1_epi8('\r');
    // Bounded by sixteen bytes left, so the unaligned load never reads past end.
    for (; end - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, q)));
        const unsigned bad = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, less)));
        const unsigned special = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, cr))));
        if (stop)
        {
            // stop is nonzero here, so counting its trailing zeros is defined and gives the index
            // of the first quote.
            const unsigned at = static_cast<unsigned>(__builtin_ctz(stop));
            const unsigned before = (1u << at) - 1;
            lt |= (bad & before) != 0;
            decode |= (special & before) != 0;
            return p + at;
        }
        lt |= bad != 0;
        decode |= special != 0;
    }
#endif
    // Handles the tail shorter than sixteen bytes, or the whole range without SSE2.
    for (; p < end; ++p)
    {
        if (*p == quote)
            return p;
        lt |= *p == '<';
        decode |= *p == '&' || *p == '\r';
    }
    return end;
}
namespace
{
using namespace xml_chars;

// Returns the first occurrence of `what` in [from, end), or nullptr. memchr finds each candidate
// by its first byte and memcmp checks the rest. A candidate too close to end to hold `what` ends
// the search, since any later one is closer still. `what` must not be empty.
const char* Find(const char* from, const char* end, std::string_view what)
{
    while (from < end)
    {
        const void* hit = std::memchr(from, what[0], static_cast<std::size_t>(end - from));
        if (!hit)
            return nullptr;
        const char* at = static_cast<const char*>(hit);
        if (static_cast<std::size_t>(end - at) < what.size())
            return nullptr;
        if (std::memcmp(at, what.data(), what.size()) == 0)
            return at;
        from = at + 1;
    }
    return nullptr;
}

bool StartsWith(const char* at, const char* end, std::string_view what)
{
    return static_cast<std::size_t>(end - at) >= what.size() &&
           std::memcmp(at, what.data(), what.size()) == 0;
}

// Encodes cp as UTF-8, after turning zero, surrogates and values above U+10FFFF into U+FFFD. For
// example, 0xE9 is below 0x800 and becomes 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendCodePoint(std::uint32_t cp, std::string& out)
{
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80)
        out.push_back(static_cast<char>(cp));
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The entity or character reference at raw[0] == '&': its length through ';' and its text,
// or 0 when it is none (the '&' then stands for itself).
std::size_t DecodeReference(std::string_view raw, std::string& out)
{
    // The five predefined entities, each matched with its '&' and ';', so "&lt" without ';'
    // matches none of them.
    static constexpr struct
    {
        std::string_view name;
        char ch;
    } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& e : kEntities)
        if (raw.substr(0, e.name.size()) == e.name)
        {
            out.push_back(e.ch);
            return e.name.size();
        }
    // "&#N;" is the shortest reference, at four bytes, so anything shorter, or without '#', is a
    // literal '&'.
    if (raw.size() < 4 || raw[1] != '#')
        return 0;
    const bool hex = raw[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    std::uint32_t cp = 0;
    const std::size_t digitsFrom = i;
    // At most eight digits are read, so cp cannot overflow 32 bits. A ninth digit stops the loop
    // on a byte that is not ';', so the reference is rejected, and values above U+10FFFF become
    // U+FFFD later.
    for (; i < raw.size() && i < digitsFrom + 8; ++i)
    {
        const char c = raw[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    // For "&#x41;": hex is set, the digits start at 3, '4' and '1' give cp 0x41, i stops at 5 on
    // ';', 'A' is appended and 6 is returned. "&#x;" reads no digit and returns 0.
    if (i == digitsFrom || i >= raw.size() || raw[i] != ';')
        return 0;
    AppendCodePoint(cp, out);
    return i + 1;
}

bool SameName(std::string_view open, std::string_view name)
{
    if (open.size() != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (open[i] != name[i])
            return false;
    return true;
}

// Used for CDATA, where no references exist. Each "\r\n" and each lone "\r" becomes "\n", so
// "a\r\nb\rc" becomes "a\nb\nc".
void AppendNormalizedLineEnds(std::string_view raw, std::string& out)
{
    for (std::size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != '\r')
            out.push_back(raw[i]);
        else
        {
            out.push_back('\n');
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        }
    }
}
} // namespace

// Copies each run free of '&' and '\r' with one append, then handles the byte that stopped it. For
// example, "x&amp;y&z" gives "x&y&z": the second '&' starts no reference, so it is copied as it
// stands and scanning goes on one byte later.
void AppendXmlDecoded(std::string_view raw, std::string& out)
{
    std::size_t i = 0;
    while (i < raw.size())
    {
        std::size_t j = i;
        while (j < raw.size() && raw[j] != '&' && raw[j] != '\r')
            ++j;
        out.append(raw.data() + i, j - i);
        if (j == raw.size())
            break;
        if (raw[j] == '\r')
        {
            out.push_back('\n');
            // Skips the '\n' of a "\r\n" pair, so the pair gives a single "\n".
            i = (j + 1 < raw.size() && raw[j + 1] == '\n') ? j + 2 : j + 1;
            continue;
        }
        const std::size_t used = DecodeReference(raw.substr(j), out);
        if (used == 0)
        {
            out.push_back('&');
            i = j + 1;
        }
        else
            i = j + used;
    }
}

// Never writes more units than there are input bytes: one to three bytes give one unit, four bytes
// give two. The allowed range of the second byte rejects overlong forms and surrogates: E0 needs
// at least A0, ED at most 9F, F0 at least 90, and F4 at most 8F. The lead bytes C0, C1 and F5 to
// FF, and any stray continuation byte, each give one U+FFFD.
char16_t* Utf8ToUtf16(std::string_view utf8, char16_t* o)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n)
    {
#if defined(__SSE2__)
        // Sixteen ASCII bytes at a time.
        const __m128i zero = _mm_setzero_si128();
        while (n - i >= 16)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            // A byte with its top bit set is in this block. One code point then goes through the
            // byte path below, and the next pass of the outer loop tries sixteen bytes again.
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            // Widens each byte to a unit by interleaving it with zeros: the low eight bytes, then
            // the high eight.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, zero));
            o += 16;
            i += 16;
        }
        if (i == n)
            break;
#endif
        const unsigned char b = s[i];
        if (b < 0x80)
        {
            *o++ = static_cast<char16_t>(b);
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        std::uint32_t cp;
        if (b >= 0xC2 && b <= 0xDF)
        {
            length = 2;
            cp = b & 0x1F;
        }
        else if (b >= 0xE0 && b <= 0xEF)
        {
            length = 3;
            cp = b & 0x0F;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        }
        else if (b >= 0xF0 && b <= 0xF4)
        {
            length = 4;
            cp = b & 0x07;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        }
        else
        {
            *o++ = u'\uFFFD';
            ++i;
            continue;
        }
        std::size_t k = 1;
        // k counts the bytes accepted. It stops at the first byte outside its range, or at the end
        // of the data.
        for (; k < length && i + k < n; ++k)
        {
            const unsigned char c = s[i + k];
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                break;
            cp = (cp << 6) | (c & 0x3F);
        }
        // For E2 82 41: the lead byte and 82 are accepted, 41 stops the loop at k = 2, one U+FFFD
        // is written, i moves on by 2, and 41 is then read as 'A'.
        if (k < length)
        {
            *o++ = u'\uFFFD'; // the valid start of a sequence counts as one error
            i += k;
            continue;
        }
        // For U+1F600: cp - 0x10000 = 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the
        // low unit is 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) // four bytes make two units
        {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
            *o++ = static_cast<char16_t>(cp);
        i += length;
    }
    return o;
}

void AppendUtf8AsUtf16(std::string_view utf8, TextBuffer& out)
{
    // A text never takes more code units than it has bytes: room for all of them at once,
    // cut to what was written.
    const char16_t* end = Utf8ToUtf16(utf8, out.Extend(utf8.size()));
    out.Trim(static_cast<std::size_t>(end - out.data()));
}

std::u16string Utf8ToWide(std::string_view utf8)
{
    std::u16string out(utf8.size(), u'\0');
    // Sized to the byte count, which is never too small, then cut to the units written.
    out.resize(static_cast<std::size_t>(Utf8ToUtf16(utf8, out.data()) - out.data()));
    return out;
}

// ------------------------------------------------------------------------------- XmlScanner

XmlScanner::XmlScanner(const char* data, std::size_t size) : pos_(data), end_(data + size)
{
    // This constructor leaves source_ null and final_ true. Refill therefore never reads, and a
    // token cut off at end_ is an error.
    if (StartsWith(pos_, end_, "\xEF\xBB\xBF"))
        pos_ += 3; // a byte-order mark
}

XmlScanner::XmlScanner(XmlSource& source, std::size_t bufferSize) : source_(&source), final_(false)
{
    // At least one byte, so doubling in Refill always grows the buffer.
    capacity_ = std::max<std::size_t>(bufferSize, 1);
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    pos_ = end_ = mark_ = buffer_.get();
    // Reads until three bytes are present or the source ends, so the byte-order-mark test sees all
    // it needs. A failed read makes every later Next answer Error.
    while (!final_ && end_ - pos_ < 3)
        if (!Refill())
        {
            failed_ = true;
            return;
        }
    if (StartsWith(pos_, end_, "\xEF\xBB\xBF"))
        pos_ += 3;
}

// keep is the unfinished token, from mark_ to end_. If it fits in the room the source promises in
// front of a lent block, it is moved there and the block is scanned in place. Otherwise the
// scanner's own buffer is used: doubled when keep is over half of it, else the token slides to the
// front, and Fill writes after it. Returns false when there is no source, it has already ended, or
// it cannot be read.
bool XmlScanner::Refill()
{
    if (!source_ || final_)
        return false;
    const auto keep = static_cast<std::size_t>(end_ - mark_);
    if (keep <= XmlSource::kLendRoom)
    {
        // The next block as the source holds it, what is kept put in front of it.
        XmlSource::Block block;
        switch (source_->Lend(block))
        {
        case XmlSource::Lent::Block:
            // memmove, because the kept bytes may overlap the room in front of the new block.
            std::memmove(block.data - keep, mark_, keep);
            pos_ = mark_ = block.data - keep;
            end_ = block.data + block.size;
            return true;
        // pos_ goes back to mark_, so Scan reruns the cut-off token with final_ set, and Short
        // then turns it into an error.
        case XmlSource::Lent::End:
            final_ = true;
            pos_ = mark_;
            return true;
        case XmlSource::Lent::Damaged:
            return false;
        // This source does not lend, so every refill takes the copying path below.
        case XmlSource::Lent::No:
            break;
        }
    }
    // With a 256 KiB buffer, a token of 200 KiB doubles it to 512 KiB. A token of 100 KiB is only
    // slid to the front.
    if (keep > capacity_ / 2)
    {
        // One token fills most of the buffer: a larger one, up to the bound on one token.
        if (keep >= tabulon_limits::kMaxXmlTokenBytes)
            return tabulon_limits::Refuse();
        const std::size_t capacity = capacity_ * 2;
        auto larger = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(larger.get(), mark_, keep);
        buffer_ = std::move(larger);
        capacity_ = capacity;
    }
    else if (keep > 0 && mark_ != buffer_.get())
        std::memmove(buffer_.get(), mark_, keep);
    // Room is always at least half of the buffer here, so Fill never gets zero capacity while the
    // capacity is above one.
    const std::int64_t got = source_->Fill(buffer_.get() + keep, capacity_ - keep);
    if (got < 0)
        return false;
    // A count of zero marks the end. From then on, Short turns any token still unfinished into
    // Fail.
    final_ = got == 0;
    // Scanning restarts at the token's first byte. Views handed out for earlier tokens pointed
    // into bytes that may since have moved.
    pos_ = mark_ = buffer_.get();
    end_ = buffer_.get() + keep + got;
    return true;
}

// The end of the innermost open element: its name stays in view until the next call of Next,
// which closes it.
XmlScanner::Token XmlScanner::EndOfTop()
{
    // Counted before the pop, so the depth reported is the element's own depth.
    depth_ = openStarts_.size();
    name_ = TopName();
    popPending_ = true;
    return Token::End;
}

XmlScanner::Token XmlScanner::Fail()
{
    failed_ = true;
    return Token::Error;
}

// Only at the end of all bytes is a cut-off token an error. Otherwise short_ tells Next to refill
// and retry.
XmlScanner::Token XmlScanner::Short()
{
    if (final_)
        return Fail();
    short_ = true;
    return Token::Error;
}

void XmlScanner::SkipSpace()
{
    while (pos_ < end_ && IsSpace(*pos_))
        ++pos_;
}

// Advances to the first byte that ends a name. Returns false when nothing was read or the first
// byte cannot start a name, and pos_ has still moved on in that case. A name that reaches end_ may
// be cut, so callers test for end_ before trusting it.
bool XmlScanner::ReadName(std::string_view& name)
{
    const char* from = pos_;
    while (pos_ < end_ && !IsNameEnd(*pos_))
        ++pos_;
    if (pos_ == from || !CanStartName(*from))
        return false;
    name = std::string_view(from, static_cast<std::size_t>(pos_ - from));
    return true;
}

// First pops the element whose End was handed out last, then hands out the End deferred by an
// empty-element tag, then scans. A scan that ran short is retried after each refill. Any other
// Error is final, because Fail sets failed_.
XmlScanner::Token XmlScanner::Next()
{
    if (failed_)
        return Token::Error;
    if (popPending_)
    {
        popPending_ = false; // the element whose end was handed out last
        openNames_.resize(openStarts_.back());
        openStarts_.pop_back();
    }
    if (pendingEnd_)
    {
        pendingEnd_ = false;
        return EndOfTop();
    }
    for (;;)
    {
        // The whole token from here is kept by a refill, so its rescan starts clean.
        mark_ = pos_;
        const Token token = Scan();
        if (token != Token::Error || !short_)
            return token;
        short_ = false;
        if (!Refill())
            return Fail();
    }
}

// Loops past what yields no token: processing instructions, comments, the document type
// declaration and whitespace outside the root element. It returns as soon as a token, a shortage
// or an error is found.
XmlScanner::Token XmlScanner::Scan()
{
    for (;;)
    {
        mark_ = pos_; // what was skipped before here need not be kept
        if (pos_ >= end_)
        {
            if (!final_)
                return Short();
            // Done only when a root element was seen and every element is closed. An empty
            // document is an error.
            return openStarts_.empty() && rootSeen_ ? Token::Done : Fail();
        }
        if (*pos_ != '<')
        {
            bool decode = false;
            const char* stop = FindTextEnd(pos_, end_, decode);
            // Text that reaches the buffer's end is rescanned whole after a refill, so one text
            // token is never split by a block boundary.
            if (stop == end_ && !final_)
                return Short(); // the text may go on
            const std::string_view text(pos_, static_cast<std::size_t>(stop - pos_));
            pos_ = stop;
            if (openStarts_.empty())
            {
                for (char c : text)
                    if (!IsSpace(c))
                        return Fail(); // character data outside the root element
                continue;
            }
            text_ = text;
            textIsCData_ = false;
            textDecode_ = decode;
            return Token::Text;
        }
        if (!final_ && end_ - pos_ < 9)
            return Short(); // too few bytes to tell "<![CDATA[" from the rest
        // A lone '<' at the very end reaches ReadTag, which reports it short, and therefore as an
        // error.
        if (end_ - pos_ < 2 || (pos_[1] != '?' && pos_[1] != '!'))
            return ReadTag(); // the common case: a start or end tag
        if (pos_[1] == '?')
        {
            // Any processing instruction, the XML declaration included, is skipped whole without
            // checking its content.
            const char* close = Find(pos_ + 2, end_, "?>");
            if (!close)
                return Short();
            pos_ = close + 2;
            continue;
        }
        if (StartsWith(pos_, end_, "<!--"))
        {
            const char* close = Find(pos_ + 4, end_, "-->");
            if (!close)
                return Short();
            pos_ = close + 3;
            continue;
        }
        if (StartsWith(pos_, end_, "<![CDATA["))
        {
            const char* from = pos_ + 9;
            const char* close = Find(from, end_, "]]>");
            if (!close)
                return Short();
            if (openStarts_.empty())
                return Fail();
            text_ = std::string_view(from, static_cast<std::size_t>(close - from));
            textIsCData_ = true;
            // CDATA has no references, so decode is needed only for carriage returns. AppendText
            // normalises them through AppendNormalizedLineEnds.
            textDecode_ = std::memchr(from, '\r', static_cast<std::size_t>(close - from)) != nullptr;
            pos_ = close + 3;
            return Token::Text;
        }
        if (StartsWith(pos_, end_, "<!"))
        {
            // A document type declaration: skipped whole, internal subset included; nothing
            // in it is used (no entity it declares is ever expanded).
            if (rootSeen_)
                return Fail();
            // Brackets are counted so that a '>' inside the internal subset does not end the
            // declaration. In "<!DOCTYPE a [<!ENTITY b 'c'>]>", the first '>' comes at depth 1,
            // ']' brings the count back to 0, and the last '>' ends it.
            int brackets = 0;
            const char* p = pos_ + 2;
            for (; p < end_; ++p)
            {
                if (*p == '[')
                    ++brackets;
                else if (*p == ']')
                    --brackets;
                else if (*p == '>' && brackets <= 0)
                    break;
            }
            if (p >= end_)
                return Short();
            pos_ = p + 1;
            continue;
        }
        return ReadTag();
    }
}

// pos_ is at '<'. An end tag must name the innermost open element. A start tag collects its
// attributes as raw views, opens its element, and for "/>" defers the End to the next call of
// Next.
XmlScanner::Token XmlScanner::ReadTag()
{
    ++pos_; // '<'
    if (pos_ >= end_)
        return Short();
    if (*pos_ == '/')
    {
        ++pos_;
        std::string_view name;
        const bool named = ReadName(name);
        SkipSpace();
        if (pos_ >= end_)
            return Short();
        // A name must be read, '>' must follow any whitespace, an element must be open, and the
        // names must match. So "</a >" closes a, while "</b>" inside a is an error.
        if (!named || *pos_ != '>' || openStarts_.empty() || !SameName(TopName(), name))
            return Fail();
        ++pos_;
        return EndOfTop();
    }

    std::string_view name;
    const bool named = ReadName(name);
    // Tested before named, because a name reaching end_ may be cut and must be read again after a
    // refill.
    if (pos_ >= end_)
        return Short();
    if (!named)
        return Fail();
    // Views into the buffer, valid only until the next call of Next.
    attrs_.clear();
    bool empty = false;
    for (;;)
    {
        const char* before = pos_;
        SkipSpace();
        if (pos_ >= end_)
            return Short();
        if (*pos_ == '>')
        {
            ++pos_;
            break;
        }
        if (*pos_ == '/')
        {
            if (pos_ + 1 >= end_)
                return Short();
            if (pos_[1] != '>')
                return Fail();
            pos_ += 2;
            empty = true;
            break;
        }
        // No whitespace was skipped since the name or the last value, so `<c a="1"b="2">` is an
        // error.
        if (pos_ == before)
            return Fail(); // attributes are separated by whitespace
        Attr attr;
        const bool attrNamed = ReadName(attr.name);
        SkipSpace();
        if (pos_ >= end_)
            return Short();
        if (!attrNamed || *pos_ != '=')
            return Fail();
        ++pos_;
        SkipSpace();
        if (pos_ >= end_)
            return Short();
        if (*pos_ != '"' && *pos_ != '\'')
            return Fail();
        const char quote = *pos_++;
        bool lt = false;
        attr.decode = false;
        // lt catches a '<' inside a value, which is an error. decode records whether Attribute
        // must decode the value.
        const char* close = FindQuote(pos_, end_, quote, lt, attr.decode);
        // The closing quote is not in the buffer yet, so the tag is rescanned after a refill.
        if (close == end_)
            return Short();
        if (lt)
            return Fail();
        attr.raw = std::string_view(pos_, static_cast<std::size_t>(close - pos_));
        pos_ = close + 1;
        attrs_.push_back(attr);
    }

    if (openStarts_.empty())
    {
        if (rootSeen_)
            return Fail(); // a second root element
        rootSeen_ = true;
    }
    if (openStarts_.size() >= tabulon_limits::kMaxXmlDepth)
    {
        tabulon_limits::Refuse();
        return Fail();
    }
    // Records where this name starts in openNames_. TopName reads from there to the end of the
    // string.
    openStarts_.push_back(static_cast<std::uint32_t>(openNames_.size()));
    openNames_.append(name);
    depth_ = openStarts_.size();
    name_ = TopName();
    // For "<a/>" this call returns Start, and the next call of Next returns End with the same name
    // and depth.
    pendingEnd_ = empty;
    return Token::Start;
}

// Takes the first attribute with an equal name. value points into the buffer when no decoding is
// needed, and into scratch otherwise. Either way it lasts only until the next call of Next or the
// next reuse of scratch.
bool XmlScanner::Attribute(std::string_view name, std::string_view& value, std::string& scratch) const
{
    for (const Attr& attr : attrs_)
        if (attr.name == name)
        {
            if (attr.decode)
            {
                scratch.clear();
                AppendXmlDecoded(attr.raw, scratch);
                value = scratch;
            }
            else
                value = attr.raw;
            return true;
        }
    return false;
}

void XmlScanner::AppendText(std::string& out) const
{
    if (textIsCData_)
        AppendNormalizedLineEnds(text_, out);
    else if (textDecode_)
        AppendXmlDecoded(text_, out);
    else
        out.append(text_);
}

// Text needing no decoding is converted straight from the buffer. Other text, CDATA with carriage
// returns included, is decoded into scratch first.
void XmlScanner::AppendTextUtf16(TextBuffer& out, std::string& scratch) const
{
    if (!textDecode_)
    {
        AppendUtf8AsUtf16(text_, out);
        return;
    }
    scratch.clear();
    AppendText(scratch);
    AppendUtf8AsUtf16(scratch, out);
}

// Performs a pending pop first, so that pos_ and OpenElements agree for a caller that reads raw
// bytes. It returns nothing while an empty element's End is still to be handed out, since that End
// has no bytes of its own.
std::string_view XmlScanner::Unscanned()
{
    if (failed_ || pendingEnd_)
        return {};
    if (popPending_)
    {
        popPending_ = false;
        openNames_.resize(openStarts_.back());
        openStarts_.pop_back();
    }
    return std::string_view(pos_, static_cast<std::size_t>(end_ - pos_));
}

// Returns at the End whose depth equals the depth of the element just started. From a Start at
// depth 3, a nested Start and End at depth 4 are passed over, and the End at depth 3 returns true.
// After "<a/>" the deferred End ends it at once.
bool XmlScanner::SkipElement()
{
    const std::size_t depth = depth_;
    for (;;)
    {
        switch (Next())
        {
        case Token::End:
            if (depth_ == depth)
                return true;
            break;
        case Token::Error:
        case Token::Done:
            return false;
        default:
            break;
        }
    }
}

} // namespace xlsx
