#include "AnsiCodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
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
    // many input bytes to drop; each dropped sequence becomes one '?'.
    template <typename Skip>
    QByteArray run(const QByteArray& in, Skip skip) const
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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: the conversion runs only when its result becomes a QString.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

QString AnsiCodec::DecodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return FromAnsi(bytes);
}
