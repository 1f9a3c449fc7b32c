#include "xls/XlsCodePage.h"

#include <QByteArray>

#include <cerrno>
#include <iconv.h>

namespace XlsKit
{

namespace
{

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

QByteArray IconvName(quint16 codePage)
{
    switch (codePage) {
    case 367:
        return "ASCII";
    case 1200: // UTF-16 names no 8-bit encoding: such bytes are taken as Latin-1
    case 1201:
        return {};
    case 1361:
        return "JOHAB";
    case 10000:
    case 32768:
        return "MACINTOSH";
    case 32769: // the Windows-1252 of the oldest BIFF versions
        return "CP1252";
    default:
        return "CP" + QByteArray::number(codePage);
    }
}

bool IsAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (quint8(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

CodePageDecoder::CodePageDecoder(quint16 codePage) : codePage_(codePage), converter_(kNoConverter)
{
    const QByteArray name = IconvName(codePage);
    if (!name.isEmpty())
        converter_ = iconv_open("UTF-8", name.constData());
}

CodePageDecoder::~CodePageDecoder()
{
    if (Converts())
        iconv_close(static_cast<iconv_t>(converter_));
}

bool CodePageDecoder::Converts() const
{
    return converter_ != kNoConverter;
}

QString CodePageDecoder::Decode(QByteArrayView bytes) const
{
    if (!Converts() || IsAscii(bytes))
        return QString::fromLatin1(bytes);
    const iconv_t cd = static_cast<iconv_t>(converter_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Every byte gives at most one character of at most 4 UTF-8 bytes (U+FFFD takes 3).
    QByteArray out(bytes.size() * 4 + 4, Qt::Uninitialized);
    char* src = const_cast<char*>(bytes.data());
    size_t srcLeft = size_t(bytes.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen with the room given; keep what was converted
        // An invalid or incomplete sequence: one replacement character for its first byte.
        static const char kReplacement[] = "\xEF\xBF\xBD";
        if (dstLeft < 3)
            break;
        for (int i = 0; i < 3; ++i)
            *dst++ = kReplacement[i];
        dstLeft -= 3;
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.truncate(dst - out.data());
    return QString::fromUtf8(out);
}

} // namespace XlsKit
