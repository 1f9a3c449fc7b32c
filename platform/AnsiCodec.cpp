#include "platform/AnsiCodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// One converter per thread and direction: iconv_open is not free and the handles are not
// thread-safe.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in, calling skip() on an unconvertible or incomplete sequence to learn how
    // many input bytes to drop; each dropped sequence becomes one '?'. With a tail, a
    // sequence cut at the end of in is left there instead.
    template <typename Skip>
    QByteArray run(const QByteArray& in, Skip skip, QByteArray* tail = nullptr) const
    {
        QByteArray out;
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        char* dst = out.data();
        size_t dstLeft = static_cast<size_t>(out.size());
        while (srcLeft > 0) {
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
                continue;
            }
            if (errno == EINVAL && tail) {
                *tail = QByteArray(src, static_cast<qsizetype>(srcLeft));
                break;
            }
            if (dstLeft < 1) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() + 16);
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
            }
            const size_t n = std::min(srcLeft, skip(reinterpret_cast<unsigned char*>(src), srcLeft));
            src += n;
            srcLeft -= n;
            *dst++ = '?';
            --dstLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t m_cd;
};

size_t utf8SequenceLength(const unsigned char* p, size_t left)
{
    size_t n = 1;
    if (p[0] >= 0xF0)
        n = 4;
    else if (p[0] >= 0xE0)
        n = 3;
    else if (p[0] >= 0xC0)
        n = 2;
    return std::max<size_t>(1, std::min(n, left));
}

size_t oneByte(const unsigned char*, size_t) { return 1; }

} // namespace

QByteArray AnsiCodec::ToAnsi(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    thread_local Converter toAnsi("CP949", "UTF-8");
    // QString::toUtf8 turns an unpaired surrogate into U+FFFD, which CP949 lacks: one '?'.
    return toAnsi.run(text.toUtf8(), utf8SequenceLength);
}

QString AnsiCodec::FromAnsiPart(const QByteArray& bytes, QByteArray* tail)
{
    tail->clear();
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    thread_local Converter fromAnsi("UTF-8", "CP949");
    return QString::fromUtf8(fromAnsi.run(bytes, oneByte, tail));
}

QString AnsiCodec::FromAnsi(const QByteArray& bytes)
{
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    thread_local Converter fromAnsi("UTF-8", "CP949");
    return QString::fromUtf8(fromAnsi.run(bytes, oneByte));
}

int AnsiCodec::ByteCount(const QString& text)
{
    return static_cast<int>(ToAnsi(text).size());
}

QString AnsiCodec::ThroughAnsi(const QString& text)
{
    // ASCII and the Hangul syllables (all of which CP949 holds) come back as they are: the
    // names of a large recipient list then need no conversion at all.
    const bool keptAsIs = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x80 || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3);
    });
    return keptAsIs ? text : FromAnsi(ToAnsi(text));
}

std::optional<AnsiCodec::TextEncoding> AnsiCodec::SniffEncoding(const QByteArray& head, qint64 totalSize,
                                                                int* bomBytes)
{
    *bomBytes = 0;
    const struct
    {
        const char* bom;
        int size;
        TextEncoding encoding;
    } marks[] = {{"\xEF\xBB\xBF", 3, TextEncoding::Utf8},
                 {"\xFF\xFE", 2, TextEncoding::Utf16LE},
                 {"\xFE\xFF", 2, TextEncoding::Utf16BE}};
    for (const auto& mark : marks)
        if (head.startsWith(QByteArray::fromRawData(mark.bom, mark.size))) {
            *bomBytes = mark.size;
            return mark.encoding;
        }
    return SniffUtf16(head, totalSize);
}

std::optional<AnsiCodec::TextEncoding> AnsiCodec::SniffUtf16(const QByteArray& head, qint64 totalSize)
{
    // Text in UTF-8 or CP949 never holds a zero byte; UTF-16 holds one beside every ASCII
    // character, always on the same side of the code unit.
    if (totalSize % 2 != 0 || head.size() < 2)
        return std::nullopt;
    const qsizetype size = head.size() & ~qsizetype(1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i < size; i += 2) {
        zeroEven += bytes[i] == 0;
        zeroOdd += bytes[i + 1] == 0;
    }
    TextEncoding encoding;
    if (zeroOdd > 0 && zeroOdd >= 4 * zeroEven)
        encoding = TextEncoding::Utf16LE;
    else if (zeroEven > 0 && zeroEven >= 4 * zeroOdd)
        encoding = TextEncoding::Utf16BE;
    else
        return std::nullopt;
    const bool little = encoding == TextEncoding::Utf16LE;
    const bool whole = qint64(size) == totalSize;
    for (qsizetype i = 0; i < size; i += 2) {
        const char16_t unit = little ? char16_t(bytes[i] | bytes[i + 1] << 8) : char16_t(bytes[i] << 8 | bytes[i + 1]);
        if (unit == 0 || (unit < 0x20 && unit != u'\t' && unit != u'\r' && unit != u'\n') || unit >= 0xFFFE)
            return std::nullopt;
        if (QChar::isLowSurrogate(unit))
            return std::nullopt; // a low surrogate without its high one
        if (QChar::isHighSurrogate(unit)) {
            if (i + 2 >= size) {
                if (whole)
                    return std::nullopt;
                break; // the pair goes on past the bytes looked at
            }
            const char16_t next = little ? char16_t(bytes[i + 2] | bytes[i + 3] << 8)
                                         : char16_t(bytes[i + 2] << 8 | bytes[i + 3]);
            if (!QChar::isLowSurrogate(next))
                return std::nullopt;
            i += 2;
        }
    }
    return encoding;
}

QString AnsiCodec::DecodeText(const QByteArray& bytes)
{
    int bom = 0;
    const std::optional<TextEncoding> sniffed = SniffEncoding(bytes, bytes.size(), &bom);
    const QByteArray text = bytes.mid(bom);
    if (sniffed == TextEncoding::Utf8)
        return QString::fromUtf8(text);
    if (sniffed == TextEncoding::Utf16LE || sniffed == TextEncoding::Utf16BE) {
        QStringDecoder d(sniffed == TextEncoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return d.decode(text);
    }
    QString utf8;
    Utf8Decoder decoder;
    if (decoder.Decode(bytes.constData(), bytes.size(), utf8) && decoder.Finish(utf8))
        return utf8;
    return FromAnsi(bytes);
}

// ---- UTF-8 ----

namespace {

// What a lead byte asks of the bytes after it: how many continuation bytes (none for a byte
// that leads no sequence; ASCII is taken before the table is asked), and the range of the
// first of them, which rules out overlong forms, surrogates and code points past U+10FFFF.
struct Utf8Lead
{
    unsigned char more;
    unsigned char low;
    unsigned char high;
};

constexpr std::array<Utf8Lead, 256> kUtf8Leads = [] {
    std::array<Utf8Lead, 256> leads{};
    for (int b = 0; b < 256; ++b) {
        Utf8Lead lead{0, 0x80, 0xBF};
        if (b >= 0xC2 && b <= 0xDF)
            lead.more = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            lead.more = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            lead.more = 3;
        if (b == 0xE0)
            lead.low = 0xA0; // overlong
        else if (b == 0xED)
            lead.high = 0x9F; // surrogates
        else if (b == 0xF0)
            lead.low = 0x90; // overlong
        else if (b == 0xF4)
            lead.high = 0x8F; // above U+10FFFF
        leads[size_t(b)] = lead;
    }
    return leads;
}();

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Whether the size bytes at p (at most a whole sequence) are a valid sequence as far as they go.
bool ValidPrefix(const unsigned char* p, qsizetype size)
{
    const Utf8Lead& lead = kUtf8Leads[p[0]];
    if (lead.more == 0 || size > lead.more + 1)
        return false;
    if (size > 1 && (p[1] < lead.low || p[1] > lead.high))
        return false;
    for (qsizetype i = 2; i < size; ++i)
        if (!IsContinuation(p[i]))
            return false;
    return true;
}

// The code point of a whole valid sequence of more + 1 bytes.
char32_t CodePoint(const unsigned char* p, int more)
{
    char32_t c = p[0] & (0x7F >> (more + 1));
    for (int i = 1; i <= more; ++i)
        c = c << 6 | (p[i] & 0x3F);
    return c;
}

void Put(char16_t*& dst, char32_t c)
{
    if (c < 0x10000) {
        *dst++ = char16_t(c);
    } else {
        *dst++ = QChar::highSurrogate(c);
        *dst++ = QChar::lowSurrogate(c);
    }
}

// Copies the run of ASCII bytes at p to dst, widened, and returns its end. Sixteen units are
// stored at a time even where the run ends inside them: what follows overwrites the rest, and
// the room is there, as no byte gives more than one unit.
template <bool kWrite>
const unsigned char* AsciiRun(const unsigned char* p, const unsigned char* end, char16_t*& dst)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 32) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        if (_mm_movemask_epi8(_mm_or_si128(first, second)))
            break;
        if constexpr (kWrite) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(first, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(first, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpacklo_epi8(second, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 24), _mm_unpackhi_epi8(second, zero));
            dst += 32;
        }
        p += 32;
    }
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned high = unsigned(_mm_movemask_epi8(bytes));
        if constexpr (kWrite) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(bytes, zero));
        }
        const int run = high ? std::countr_zero(high) : 16;
        p += run;
        if constexpr (kWrite)
            dst += run;
        if (high)
            return p;
    }
#else
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL)
            break;
        if constexpr (kWrite)
            for (int i = 0; i < 8; ++i)
                dst[i] = p[i];
        p += 8;
        if constexpr (kWrite)
            dst += 8;
    }
#endif
    while (p < end && *p < 0x80) {
        if constexpr (kWrite)
            *dst++ = *p;
        ++p;
    }
    return p;
}

} // namespace

template <bool kWrite>
const unsigned char* Utf8Decoder::TakePending(const unsigned char* p, const unsigned char* end, char16_t*& dst)
{
    while (m_pendingSize > 0 && p < end) {
        m_pending[m_pendingSize] = *p;
        if (!ValidPrefix(m_pending, m_pendingSize + 1)) {
            // The waiting bytes start no sequence after all: each is one error, and the new
            // byte is looked at afresh.
            if (!m_replace) {
                m_failed = true;
                return p;
            }
            if constexpr (kWrite)
                for (int i = 0; i < m_pendingSize; ++i)
                    *dst++ = QChar::ReplacementCharacter;
            m_replaced += m_pendingSize;
            m_pendingSize = 0;
            return p;
        }
        ++p;
        const int more = kUtf8Leads[m_pending[0]].more;
        if (++m_pendingSize == more + 1) {
            if constexpr (kWrite)
                Put(dst, CodePoint(m_pending, more));
            ++m_sequences;
            m_pendingSize = 0;
        }
    }
    return p;
}

template <bool kWrite>
bool Utf8Decoder::Run(const unsigned char* p, const unsigned char* end, char16_t*& dst)
{
    if (m_failed)
        return false;
    p = TakePending<kWrite>(p, end, dst);
    if (m_failed)
        return false;
    while (p < end) {
        p = AsciiRun<kWrite>(p, end, dst);
        while (p < end && *p >= 0x80) {
            const Utf8Lead lead = kUtf8Leads[*p];
            const qsizetype left = end - p;
            // Three-byte sequences (Hangul, most of CJK) the short way.
            if (lead.more == 2 && left >= 3 && p[1] >= lead.low && p[1] <= lead.high && IsContinuation(p[2])) {
                if constexpr (kWrite)
                    *dst++ = char16_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
                p += 3;
                ++m_sequences;
                continue;
            }
            if (left > lead.more && ValidPrefix(p, lead.more + 1)) {
                if constexpr (kWrite)
                    Put(dst, CodePoint(p, lead.more));
                p += lead.more + 1;
                ++m_sequences;
                continue;
            }
            if (left <= lead.more && ValidPrefix(p, left)) {
                // The sequence goes on in the next part.
                std::memcpy(m_pending, p, size_t(left));
                m_pendingSize = int(left);
                return true;
            }
            if (!m_replace) {
                m_failed = true;
                return false;
            }
            if constexpr (kWrite)
                *dst++ = QChar::ReplacementCharacter;
            ++m_replaced;
            ++p;
        }
    }
    return true;
}

bool Utf8Decoder::Decode(const char* data, qsizetype size, QString& out)
{
    const qsizetype used = out.size();
    // No byte gives more than one UTF-16 unit (the four of a sequence give two).
    out.resize(used + m_pendingSize + size);
    char16_t* begin = reinterpret_cast<char16_t*>(out.data()) + used;
    char16_t* dst = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const bool ok = Run<true>(p, p + size, dst);
    out.resize(used + (dst - begin));
    return ok;
}

bool Utf8Decoder::Check(const char* data, qsizetype size)
{
    char16_t* none = nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    return Run<false>(p, p + size, none);
}

bool Utf8Decoder::Finish(QString& out)
{
    if (m_pendingSize > 0) {
        if (m_replace) {
            out.append(QString(m_pendingSize, QChar::ReplacementCharacter));
            m_replaced += m_pendingSize;
        } else {
            m_failed = true;
        }
        m_pendingSize = 0;
    }
    return !m_failed;
}
