#include "AnsiCodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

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

bool AnsiCodec::IsValidUtf8(const QByteArray& bytes)
{
    Utf8Validator validator;
    validator.Feed(bytes.constData(), bytes.size());
    return validator.IsValid();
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
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return FromAnsi(bytes);
}

void Utf8Validator::Feed(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    // A sequence begun in the last part first, byte by byte.
    while (m_need > 0 && p < end && !m_failed) {
        if (*p < m_low || *p > m_high) {
            m_failed = true;
            return;
        }
        ++p;
        m_low = 0x80;
        m_high = 0xBF;
        --m_need;
    }
    while (p < end && !m_failed) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            return;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // A whole three-byte sequence (Hangul, most of CJK) checked at once; E0 and the
        // sequences cut by the end of the part go the long way.
        if (b >= 0xE1 && b <= 0xEF && end - p >= 3 && p[1] >= 0x80 && p[1] <= (b == 0xED ? 0x9F : 0xBF)
            && (p[2] & 0xC0) == 0x80) {
            p += 3;
            continue;
        }
        int need;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b < 0xC2) {
            m_failed = true; // a continuation byte without a lead, or an overlong lead
            return;
        } else if (b < 0xE0) {
            need = 1;
        } else if (b < 0xF0) {
            need = 2;
            if (b == 0xE0)
                low = 0xA0; // overlong
            else if (b == 0xED)
                high = 0x9F; // surrogates
        } else if (b < 0xF5) {
            need = 3;
            if (b == 0xF0)
                low = 0x90; // overlong
            else if (b == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            m_failed = true;
            return;
        }
        ++p;
        if (end - p < need) {
            // The sequence goes on in the next part.
            m_need = need;
            m_low = low;
            m_high = high;
            Feed(reinterpret_cast<const char*>(p), end - p);
            return;
        }
        if (p[0] < low || p[0] > high) {
            m_failed = true;
            return;
        }
        for (int i = 1; i < need; ++i)
            if ((p[i] & 0xC0) != 0x80) {
                m_failed = true;
                return;
            }
        p += need;
    }
}
