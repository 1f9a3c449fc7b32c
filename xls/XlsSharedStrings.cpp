#include "xls/XlsSharedStrings.h"

#include "xls/XlsBiffRecords.h"
#include "xls/XlsBiffStream.h"

#include <algorithm>

namespace XlsKit
{

namespace
{

using Biff::kContinue;
using Biff::kExtSst;
using Biff::kSst;

constexpr int kStringHeader = 3; // character count (2) and option byte (1)

struct BucketStart
{
    quint32 streamPosition;
    quint16 recordOffset;
};

// Fills records of at most kMaxRecordPayload bytes; the first is the SST, the rest CONTINUE.
class SstRecords
{
public:
    explicit SstRecords(QByteArray& stream) : stream_(stream) {}

    BiffPayload& Current() { return payload_; }
    qsizetype Room() const { return kMaxRecordPayload - payload_.Size(); }
    // Where the next byte lands: in the stream, and within its record counting the header.
    BucketStart Here() const
    {
        return {quint32(stream_.size() + 4 + payload_.Size()), quint16(4 + payload_.Size())};
    }
    void Flush()
    {
        AppendRecord(stream_, type_, payload_.Bytes());
        payload_.Clear();
        type_ = kContinue;
    }

private:
    QByteArray& stream_;
    BiffPayload payload_;
    quint16 type_ = kSst;
};

// Writes one string, continuing its characters in new records as needed; never splits a
// surrogate pair.
void AppendString(SstRecords& records, const QString& text)
{
    const bool high = NeedsHighByte(text);
    const int unit = high ? 2 : 1;
    records.Current().U16(quint16(text.size())).U8(high ? 1 : 0);
    qsizetype done = 0;
    while (done < text.size()) {
        qsizetype fit = records.Room() / unit;
        const qsizetype left = text.size() - done;
        if (fit < left && fit > 1 && text.at(done + fit - 1).isHighSurrogate())
            --fit;
        if (fit == 0 || (fit == 1 && left > 1 && text.at(done).isHighSurrogate())) {
            records.Flush();
            records.Current().U8(high ? 1 : 0);
            continue;
        }
        const qsizetype count = std::min(fit, left);
        records.Current().Chars(text, done, count, high);
        done += count;
    }
}

} // namespace

quint32 SharedStrings::Add(const QString& text)
{
    ++references_;
    const auto found = index_.constFind(text);
    if (found != index_.constEnd())
        return *found;
    const quint32 index = quint32(strings_.size());
    strings_.append(text);
    index_.insert(text, index);
    return index;
}

void SharedStrings::AppendTo(QByteArray& stream) const
{
    const int unique = int(strings_.size());
    // Excel's index holds at most 128 buckets of at least 8 strings each.
    const int perBucket = std::max(8, (unique + 127) / 128);
    QList<BucketStart> buckets;

    SstRecords records(stream);
    records.Current().U32(references_).U32(quint32(unique));
    for (int i = 0; i < unique; ++i) {
        const QString& text = strings_.at(i);
        const int firstUnit = NeedsHighByte(text) ? 2 : 1;
        // The header and the first character stay together in one record.
        const int needed = kStringHeader + (text.isEmpty() ? 0 : firstUnit);
        if (records.Room() < needed)
            records.Flush();
        if (i % perBucket == 0)
            buckets.append(records.Here());
        AppendString(records, text);
    }
    records.Flush();

    BiffPayload extSst;
    extSst.U16(quint16(perBucket));
    for (const BucketStart& bucket : buckets)
        extSst.U32(bucket.streamPosition).U16(bucket.recordOffset).U16(0);
    AppendRecord(stream, kExtSst, extSst.Bytes());
}

} // namespace XlsKit
