#pragma once

// Little-endian record assembly for BIFF8: payload builders and the record framing
// (type, length, payload) with the 8,224-byte payload limit.

#include <QByteArray>
#include <QString>

namespace XlsKit
{

inline constexpr int kMaxRecordPayload = 8224;

class BiffPayload
{
public:
    BiffPayload& U8(quint8 value);
    BiffPayload& U16(quint16 value);
    BiffPayload& U32(quint32 value);
    // One byte per character when every character is below U+0100 (option byte 0), else UTF-16LE
    // (option byte 1). Only the characters: callers write the length and option byte.
    BiffPayload& Chars(const QString& text, bool highByte);
    BiffPayload& Chars(const QString& text, qsizetype from, qsizetype count, bool highByte);
    // Length in one byte, option byte, characters (sheet and font names).
    BiffPayload& ShortString(const QString& text);
    // Length in two bytes, option byte, characters (number format codes).
    BiffPayload& LongString(const QString& text);

    const QByteArray& Bytes() const { return bytes_; }
    qsizetype Size() const { return bytes_.size(); }
    void Clear() { bytes_.clear(); }

private:
    QByteArray bytes_;
};

bool NeedsHighByte(const QString& text);

// Appends one record; the payload must not exceed kMaxRecordPayload.
void AppendRecord(QByteArray& stream, quint16 type, const QByteArray& payload);

} // namespace XlsKit
