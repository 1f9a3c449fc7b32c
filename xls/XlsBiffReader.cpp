/*
 * Frames a BIFF workbook stream into records and reads their data across CONTINUE records. On each
 * Next, BiffRecordReader merges a record with the CONTINUE records after it into one BiffRecord,
 * checking every header and length against the stream. A BiffCursor built from that record then
 * walks the same bytes part by part, relying on those checks. Its left_ counts the payload bytes
 * still unread across all parts, so an over-long read is refused before it starts.
 */
#include "xls/XlsBiffReader.h"

#include "platform/LoneSurrogates.h"
#include "xls/XlsBiffRecords.h"
#include "xls/XlsReadBytes.h"

#include <QtEndian>

#include <algorithm>

namespace XlsKit
{

namespace
{

constexpr qsizetype kRecordHeader = 4;

} // namespace

// A start below 0 becomes 0, and one past the end becomes the end, where the first Next returns
// End.
BiffRecordReader::BiffRecordReader(QByteArrayView stream, qsizetype from)
    : stream_(stream), at_(std::clamp<qsizetype>(from, 0, stream.size()))
{
}

BiffRecordReader::Step BiffRecordReader::Next(BiffRecord* record, QString* error)
{
    if (at_ == stream_.size())
        return Step::End;
    record->stream = stream_;
    record->dataBytes = 0;
    bool first = true;
    while (at_ < stream_.size()) {
        if (stream_.size() - at_ < kRecordHeader) {
            if (error)
                *error = QStringLiteral("A record header at %1 is cut short by the end of the stream").arg(at_);
            return Step::Damaged;
        }
        const quint16 type = U16At(stream_, at_);
        // A header that is not CONTINUE ends the record and stays for the next call, since at_
        // still points at it.
        if (!first && type != Biff::kContinue)
            break;
        const quint16 length = U16At(stream_, at_ + 2);
        // Compared against the room left after the header, so nothing is summed that could
        // overflow. With 10 bytes left and a length of 12, the record is Damaged.
        if (stream_.size() - at_ - kRecordHeader < length) {
            if (error)
                *error = QStringLiteral("Record 0x%1 at %2 declares %3 bytes past the end of the stream")
                             .arg(type, 4, 16, QLatin1Char('0'))
                             .arg(at_)
                             .arg(length);
            return Step::Damaged;
        }
        if (first) {
            record->type = type;
            record->offset = at_;
            record->payload = stream_.sliced(at_ + kRecordHeader, length);
            first = false;
        }
        // A 100-byte record followed by a 50-byte CONTINUE gives dataBytes 150 and an end 158
        // bytes past offset.
        record->dataBytes += length;
        at_ += kRecordHeader + length;
    }
    record->end = at_;
    return Step::Record;
}

// nextHeader_ is the first header after the payload. Reading starts at byte 0 of the first part,
// with every payload byte counted in left_.
BiffCursor::BiffCursor(const BiffRecord& record)
    : stream_(record.stream),
      nextHeader_(record.offset + kRecordHeader + record.payload.size()),
      end_(record.end),
      part_(record.payload),
      left_(record.dataBytes)
{
}

bool BiffCursor::NextPart()
{
    // The reader checked every header and length up to end_.
    if (nextHeader_ >= end_)
        return false;
    const quint16 length = U16At(stream_, nextHeader_ + 2);
    part_ = stream_.sliced(nextHeader_ + kRecordHeader, length);
    at_ = 0;
    nextHeader_ += kRecordHeader + length;
    return true;
}

bool BiffCursor::Settle()
{
    // Loops rather than stepping once, because a CONTINUE record may have length 0.
    while (Room() == 0) {
        if (!NextPart())
            return false;
    }
    return true;
}

bool BiffCursor::Read(char* out, qsizetype count)
{
    // Because count is checked against left_ first, the parts ahead hold at least count bytes.
    if (quint64(count) > left_)
        return false;
    while (count > 0) {
        Settle();
        const qsizetype take = std::min(count, Room());
        std::copy_n(part_.data() + at_, take, out);
        out += take;
        at_ += take;
        left_ -= quint64(take);
        count -= take;
    }
    return true;
}

bool BiffCursor::U8(quint8* value)
{
    char raw = 0;
    if (!Read(&raw, 1))
        return false;
    *value = quint8(raw);
    return true;
}

bool BiffCursor::U16(quint16* value)
{
    char raw[2];
    // Read joins bytes across a part boundary, so a value split one byte in each record decodes as
    // one.
    if (!Read(raw, 2))
        return false;
    *value = qFromLittleEndian<quint16>(raw);
    return true;
}

bool BiffCursor::U32(quint32* value)
{
    char raw[4];
    if (!Read(raw, 4))
        return false;
    *value = qFromLittleEndian<quint32>(raw);
    return true;
}

bool BiffCursor::Skip(quint64 bytes)
{
    if (bytes > left_)
        return false;
    while (bytes > 0) {
        Settle();
        const qsizetype take = qsizetype(std::min<quint64>(bytes, quint64(Room())));
        at_ += take;
        left_ -= quint64(take);
        bytes -= quint64(take);
    }
    return true;
}

bool BiffCursor::Chars(quint32 count, bool highByte, QString* text)
{
    text->resize(0); // keeps its room: a reader reads text after text into one string
    if (count == 0)
        return true;
    // Capping the reserve at left_ keeps a corrupt count from allocating more than the data could
    // fill.
    text->reserve(qsizetype(std::min<quint64>(count, left_)));
    quint32 wanted = count;
    while (wanted > 0) {
        const qsizetype unit = highByte ? 2 : 1;
        // Counts the whole characters left in this part; with UTF-16LE and 1 byte left it is 0.
        const qsizetype room = Room() / unit;
        if (room == 0) {
            // The rest goes on in the next record after an option byte of its own; a byte too
            // few for a whole character stays behind.
            left_ -= quint64(Room());
            do {
                if (!NextPart())
                    return false;
            } while (part_.isEmpty());
            // Bit 0 of the new part's option byte sets the width for the rest, and at_ = 1 with
            // left_ -= 1 steps over that byte. For example, 5 wide characters with 7 bytes left
            // take 3, drop the odd byte, then read 2 from the next part.
            highByte = (quint8(part_.front()) & 0x01) != 0;
            at_ = 1;
            left_ -= 1;
            continue;
        }
        const qsizetype take = std::min<qsizetype>(wanted, room);
        const char* from = part_.data() + at_;
        if (highByte) {
            const qsizetype before = text->size();
            text->resize(before + take);
            QChar* to = text->data() + before;
            for (qsizetype i = 0; i < take; ++i)
                to[i] = QChar(qFromLittleEndian<quint16>(from + 2 * i));
        } else {
            text->append(QLatin1StringView(from, take));
        }
        at_ += take * unit;
        left_ -= quint64(take * unit);
        wanted -= quint32(take);
    }
    // Runs once over the whole text, so a pair split across parts is joined before lone halves are
    // replaced.
    ReplaceLoneSurrogates(*text);
    return true;
}

bool BiffCursor::Bytes(quint32 count, QByteArray* bytes)
{
    // Checked before the resize, so an oversized count allocates nothing.
    if (count > left_)
        return false;
    bytes->resize(qsizetype(count));
    return Read(bytes->data(), qsizetype(count));
}

} // namespace XlsKit
