/*
 * Holds the reader's entry points and the sheet helpers. ReadFile loads the whole file within the
 * size cap, ReadBytes starts from the file's bytes and ReadWorkbookStream from a bare BIFF stream;
 * all three run inside Guarded. ReadCompound checks the size and signature, opens the compound
 * file, takes the "Workbook" or else the "Book" stream and hands it to BiffWorkbookReader.
 */
#include "XlsReader.h"

#include "XlsCompoundFileFormat.h"
#include "XlsCompoundFileReader.h"
#include "XlsReadLimits.h"
#include "XlsWorkbookReader.h"

#include <QFile>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <new>

namespace XlsKit
{

namespace
{

// Always false, so a failing step can return Fail(...); error may be null.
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
    // A read that failed part way may have filled the sheet; it is reset, so the caller never sees
    // half a sheet.
    if (!done)
        *sheet = XlsFirstSheet();
    return done;
}

bool ReadStream(QByteArrayView stream, XlsFirstSheet* sheet, QString* error)
{
    BiffWorkbookReader reader;
    return reader.Read(stream, sheet, error);
}

bool ReadCompound(QByteArrayView file, XlsFirstSheet* sheet, QString* error)
{
    // Checked here as well, since ReadBytes reaches this without ReadFile's check.
    if (file.size() > ReadLimits::kMaxFileBytes)
        return Fail(error, QStringLiteral("The file is larger than %1 bytes").arg(ReadLimits::kMaxFileBytes));
    if (file.size() < qsizetype(sizeof Cfb::kSignature)
        || std::memcmp(file.data(), Cfb::kSignature, sizeof Cfb::kSignature) != 0)
        return Fail(error, QStringLiteral("Not an Excel 97-2003 workbook (no OLE2 compound file)"));
    CompoundFileReader compound;
    if (!compound.Open(file, error))
        return false;
    // Excel 97 and later name the stream "Workbook", Excel 5 to 95 "Book".
    const QString name = compound.HasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook")
                                                                       : QStringLiteral("Book");
    QByteArray stream;
    // The workbook is parsed only when the stream could be read whole.
    return compound.ReadStream(name, &stream, error) && ReadStream(stream, sheet, error);
}

} // namespace

QString XlsFirstSheet::Cell(int row, int column) const
{
    return rows.value(row).value(column);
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
        // The whole file in one read; the error check after it catches a failed read.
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

QString NumberText(double value)
{
    // A phone column stored as numbers must keep its digits, never become "1.01e+09".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace XlsKit
