/*
 * Builds BIFF record payloads as little-endian bytes and frames them into a stream. BiffPayload's
 * writers return the builder so that fields chain, and AppendRecord then puts the type and a
 * 16-bit length in front of a finished payload.
 */
#include "xls/XlsBiffStream.h"

#include <QtEndian>

namespace XlsKit
{

BiffPayload& BiffPayload::U8(quint8 value)
{
    bytes_.append(char(value));
    return *this;
}

BiffPayload& BiffPayload::U16(quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes_.append(raw, 2);
    return *this;
}

BiffPayload& BiffPayload::U32(quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes_.append(raw, 4);
    return *this;
}

BiffPayload& BiffPayload::Chars(const QString& text, bool highByte)
{
    return Chars(text, 0, text.size(), highByte);
}

BiffPayload& BiffPayload::Chars(const QString& text, qsizetype from, qsizetype count, bool highByte)
{
    for (qsizetype i = from; i < from + count; ++i) {
        const quint16 unit = text.at(i).unicode();
        // With highByte false only the low 8 bits of each UTF-16 unit are written, so callers
        // choose the width with NeedsHighByte.
        if (highByte)
            U16(unit);
        else
            U8(quint8(unit));
    }
    return *this;
}

BiffPayload& BiffPayload::ShortString(const QString& text)
{
    const bool high = NeedsHighByte(text);
    // "Sheet1" gives 06 00 followed by six one-byte characters, eight bytes in all. Any character
    // above U+00FF switches to option 1 and two bytes for each character.
    return U8(quint8(text.size())).U8(high ? 1 : 0).Chars(text, high);
}

BiffPayload& BiffPayload::LongString(const QString& text)
{
    const bool high = NeedsHighByte(text);
    return U16(quint16(text.size())).U8(high ? 1 : 0).Chars(text, high);
}

bool NeedsHighByte(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

void AppendRecord(QByteArray& stream, quint16 type, const QByteArray& payload)
{
    Q_ASSERT(payload.size() <= kMaxRecordPayload);
    char header[4];
    qToLittleEndian(type, header);
    // The length is written as 16 bits, and the assert holds payloads to kMaxRecordPayload.
    qToLittleEndian(quint16(payload.size()), header + 2);
    stream.append(header, 4);
    stream.append(payload);
}

} // namespace XlsKit
