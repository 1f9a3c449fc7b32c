// libFuzzer entry for the text reader of an import: any bytes, read as lines and as CSV
// records, must stay within the file and within the caps, and must read the same whatever
// the size of the parts the file is read in, and whether the text of the check of its
// encoding is kept or the file read again. The UTF-8 check must agree with Qt's decoder.
// The same entry replays the regression corpus under ctest, also under AddressSanitizer.
#include "platform/AnsiCodec.h"
#include "recipients/Textfilereader.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kLineCap = 64;
constexpr qsizetype kFieldCap = 8;
constexpr int kFields = 3;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

QStringList Lines(const QByteArray& bytes, qsizetype part, qint64 keep)
{
    TextFileReader reader(kLineCap, part, keep);
    Check(reader.OpenBytes(bytes));
    QStringList lines;
    QString line;
    while (reader.NextLine(line)) {
        Check(line.size() <= kLineCap);
        lines.append(line);
    }
    Check(reader.CutCount() <= lines.size());
    // What could not be read is the same however the file is read.
    lines.append(QStringLiteral("replaced %1").arg(reader.ReplacedCount()));
    return lines;
}

QList<QStringList> Records(const QByteArray& bytes, qsizetype part, qint64 keep)
{
    TextFileReader reader(kLineCap, part, keep);
    Check(reader.OpenBytes(bytes));
    QList<QStringList> records;
    QList<QStringView> fields;
    while (reader.NextCsvRecord(fields, kFields, kFieldCap)) {
        Check(fields.size() <= kFields && reader.LastFieldCount() >= fields.size());
        // A record ends with a field that holds something; the count of fields up to the
        // last value covers the fields handed out.
        Check(fields.isEmpty() || !fields.last().isEmpty());
        Check(reader.LastValueFieldCount() <= reader.LastFieldCount() && reader.LastValueFieldCount() >= fields.size());
        QStringList texts;
        for (QStringView field : fields) {
            Check(field.size() <= kFieldCap);
            texts.append(field.toString());
        }
        records.append(texts);
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype part = 16 + (size > 0 ? data[0] % 48 : 0);
    const qsizetype whole = bytes.size() + 1; // the file in one part
    constexpr qint64 kept = TextFileReader::kKeepBytes;
    Check(Lines(bytes, part, 0) == Lines(bytes, whole, kept));
    Check(Lines(bytes, part, kept) == Lines(bytes, whole, kept));
    Check(Records(bytes, part, 0) == Records(bytes, whole, kept));
    Check(Records(bytes, part, kept) == Records(bytes, whole, kept));

    Utf8Decoder checker;
    checker.Check(bytes.constData(), bytes.size() / 2);
    checker.Check(bytes.constData() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    Check(checker.IsValid() == !decoder.hasError());
    return 0;
}
