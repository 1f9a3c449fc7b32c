#include "xls/XlsReader.h"

#include "xls/XlsBiffReader.h"
#include "xls/XlsBiffRecords.h"
#include "xls/XlsCompoundFileFormat.h"
#include "xls/XlsCompoundFileReader.h"
#include "xls/XlsReadLimits.h"
#include "xls/XlsWorkbookReader.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace XlsKit
{

namespace
{

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Runs one read so that nothing escapes it: a failure leaves the sheet empty, and running out
// of memory becomes a message like any other.
template <typename Read>
bool Guarded(XlsFirstSheet* sheet, QString* error, Read read)
{
    bool done = false;
    try {
        done = read();
    } catch (const std::bad_alloc&) {
        done = Fail(error, QStringLiteral("Out of memory while reading the workbook"));
    } catch (...) {
        done = Fail(error, QStringLiteral("The workbook could not be read"));
    }
    if (!done)
        *sheet = XlsFirstSheet();
    return done;
}

bool ReadStream(QByteArrayView stream, XlsFirstSheet* sheet, QString* error)
{
    BiffWorkbookReader reader;
    return reader.Read(stream, sheet, error);
}

bool IsCompoundFile(QByteArrayView file)
{
    return file.size() >= qsizetype(sizeof Cfb::kSignature)
        && std::memcmp(file.data(), Cfb::kSignature, sizeof Cfb::kSignature) == 0;
}

bool ReadCompound(QByteArrayView file, XlsFirstSheet* sheet, QString* error)
{
    if (file.size() > ReadLimits::kMaxFileBytes)
        return Fail(error, QStringLiteral("The file is larger than %1 bytes").arg(ReadLimits::kMaxFileBytes));
    if (!IsCompoundFile(file))
        return Fail(error, QStringLiteral("Not an Excel 97-2003 workbook (no OLE2 compound file)"));
    CompoundFileReader compound;
    if (!compound.Open(file, error))
        return false;
    // Excel 97 and later name the stream "Workbook", Excel 5 to 95 "Book".
    const QString name = compound.HasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook")
                                                                       : QStringLiteral("Book");
    QByteArray stream;
    return compound.ReadStream(name, &stream, error) && ReadStream(stream, sheet, error);
}

// A FILEPASS record among the workbook globals (Excel writes it right after their BOF).
bool GlobalsAskForPassword(QByteArrayView stream)
{
    BiffRecordReader reader(stream);
    BiffRecord record;
    while (reader.Next(&record, nullptr) == BiffRecordReader::Step::Record) {
        if (record.type == Biff::kFilePass)
            return true;
        if (record.type == Biff::kEof)
            break;
    }
    return false;
}

bool CompoundAsksForPassword(QByteArrayView file)
{
    if (file.size() > ReadLimits::kMaxFileBytes || !IsCompoundFile(file))
        return false;
    CompoundFileReader compound;
    if (!compound.Open(file, nullptr))
        return false;
    // An encrypted Office Open XML workbook is a compound file around the encrypted package.
    if (compound.HasStream(QStringLiteral("EncryptedPackage")) && compound.HasStream(QStringLiteral("EncryptionInfo")))
        return true;
    for (const QString& name : {QStringLiteral("Workbook"), QStringLiteral("Book")}) {
        QByteArray stream;
        if (compound.HasStream(name))
            return compound.ReadStream(name, &stream, nullptr) && GlobalsAskForPassword(stream);
    }
    return false;
}

} // namespace

QString XlsFirstSheet::Cell(int row, int column) const
{
    return rows.value(row).value(column);
}

int XlsFirstSheet::RowValueCount(int row) const
{
    if (row < 0 || row >= rows.size())
        return 0;
    const QStringList& cells = rows.at(row);
    int count = int(cells.size());
    while (count > 0 && cells.at(count - 1).isEmpty())
        --count;
    return count;
}

int XlsFirstSheet::ValueRowCount() const
{
    int count = int(rows.size());
    while (count > 0 && RowValueCount(count - 1) == 0)
        --count;
    return count;
}

int XlsFirstSheet::ValueColumnCount() const
{
    int count = 0;
    for (int row = 0; row < rows.size(); ++row)
        count = std::max(count, RowValueCount(row));
    return count;
}

QString XlsFirstSheet::Line(int row) const
{
    const QStringList cells = rows.value(row);
    QString line;
    for (int c = 0; c < columnCount; ++c) {
        if (c > 0)
            line.append(QLatin1Char('\t'));
        if (c < cells.size())
            line.append(cells.at(c));
    }
    return line;
}

bool XlsReader::ReadFile(const QString& path, XlsFirstSheet* sheet, QString* error)
{
    return Guarded(sheet, error, [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Fail(error, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
        const qint64 size = file.size();
        if (size > ReadLimits::kMaxFileBytes)
            return Fail(error, QStringLiteral("The file is larger than %1 bytes").arg(ReadLimits::kMaxFileBytes));
        const QByteArray bytes = file.read(size);
        if (file.error() != QFileDevice::NoError)
            return Fail(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return ReadCompound(bytes, sheet, error);
    });
}

bool XlsReader::ReadBytes(QByteArrayView file, XlsFirstSheet* sheet, QString* error)
{
    return Guarded(sheet, error, [&] { return ReadCompound(file, sheet, error); });
}

bool XlsReader::ReadWorkbookStream(QByteArrayView stream, XlsFirstSheet* sheet, QString* error)
{
    return Guarded(sheet, error, [&] { return ReadStream(stream, sheet, error); });
}

bool XlsReader::IsPasswordProtected(const QString& path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > ReadLimits::kMaxFileBytes)
            return false;
        // Only a compound file is read whole; any other file is told by its first bytes.
        if (!IsCompoundFile(file.peek(sizeof Cfb::kSignature)))
            return false;
        return CompoundAsksForPassword(file.readAll());
    } catch (...) {
        return false;
    }
}

bool XlsReader::IsPasswordProtectedBytes(QByteArrayView file)
{
    try {
        return CompoundAsksForPassword(file);
    } catch (...) {
        return false;
    }
}

QString NumberText(double value)
{
    // A phone column stored as numbers must keep its digits, never become "1.01e+09".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace XlsKit
