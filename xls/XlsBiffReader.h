#pragma once

// The reading side of BIFF records: the framing of a workbook stream (type, length, payload)
// with the CONTINUE records that carry a record's data on, and a cursor that reads numbers and
// strings across those records the way BIFF splits them. Nothing reads past the stream, and
// nothing is kept per CONTINUE record, however many follow one record.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace XlsKit
{

struct BiffRecord
{
    quint16 type = 0;
    qsizetype offset = 0;   // of the record's header in the stream
    QByteArrayView payload; // the record's own payload
    // The record together with the CONTINUE records that follow it: the stream, where they
    // end, and how many payload bytes they hold in all.
    QByteArrayView stream;
    qsizetype end = 0;
    quint64 dataBytes = 0;
};

class BiffRecordReader
{
public:
    enum class Step { Record, End, Damaged };

    // Reads `stream` from the record header at `from`.
    explicit BiffRecordReader(QByteArrayView stream, qsizetype from = 0);

    // The next record with the CONTINUE records that follow it; End at the end of the stream;
    // Damaged with a message in `error` when a header or a payload runs past the stream.
    Step Next(BiffRecord* record, QString* error);

private:
    QByteArrayView stream_;
    qsizetype at_;
};

class BiffCursor
{
public:
    // Starts at the first byte of the record's payload.
    explicit BiffCursor(const BiffRecord& record);

    // Fixed-size fields, read across record boundaries. False when the data ends first.
    bool U8(quint8* value);
    bool U16(quint16* value);
    bool U32(quint32* value);
    bool Skip(quint64 bytes);

    // `count` characters of a BIFF8 string whose option byte said `highByte` (UTF-16LE, else
    // one byte per character below U+0100). When a record ends before the last character, the
    // next CONTINUE record begins with an option byte of its own that says how the rest is
    // stored. Half of a surrogate pair becomes U+FFFD.
    bool Chars(quint32 count, bool highByte, QString* text);
    // `count` bytes, read across record boundaries (8-bit strings of BIFF5).
    bool Bytes(quint32 count, QByteArray* bytes);

    // Bytes left in the record and its CONTINUE records.
    quint64 Left() const { return left_; }

private:
    bool Read(char* out, qsizetype count);
    // Moves on to the next CONTINUE record; false when there is none.
    bool NextPart();
    // Moves past used-up parts; false at the end of the data.
    bool Settle();
    qsizetype Room() const { return part_.size() - at_; }

    QByteArrayView stream_;
    qsizetype nextHeader_ = 0;
    qsizetype end_ = 0;
    QByteArrayView part_;
    qsizetype at_ = 0;
    quint64 left_ = 0;
};

} // namespace XlsKit
