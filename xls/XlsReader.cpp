/*
 * Reads the first worksheet of an Excel 97-2003 workbook into an XlsFirstSheet, starting from a
 * file path, a byte buffer or a bare BIFF workbook stream. Each public read runs inside Guarded,
 * which turns any exception into an error message and resets the sheet when the read fails. From a
 * file, the size and OLE2 signature are checked first. Then the compound file is opened, its
 * "Workbook" or "Book" stream is taken and a BiffWorkbookReader parses it. XlsFirstSheet keeps all
 * cell texts in one shared UTF-16 buffer, and each cell holds only an offset and a length into it.
 * The password checks follow the same path but only look for encryption streams or a FILEPASS
 * record, and answer false on any failure.
 */
#include "xls/XlsReader.h"

#include "xls/XlsBiffReader.h"
#include "xls/XlsBiffRecords.h"
#include "xls/XlsCompoundFileFormat.h"
#include "xls/XlsCompoundFileReader.h"
#include "xls/XlsReadBytes.h"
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
    // Resetting on failure means a caller never sees a sheet that was half filled by a read that
    // stopped partway.
    if (!done)
        *sheet = XlsFirstSheet();
    return done;
}

// A fresh reader for each call, so no code page, shared strings or extent carries over from an
// earlier read.
bool ReadStream(QByteArrayView stream, XlsFirstSheet* sheet, QString* error)
{
    BiffWorkbookReader reader;
    return reader.Read(stream, sheet, error);
}

bool IsCompoundFile(QByteArrayView file)
{
    // The length test comes first so memcmp never reads past a buffer shorter than the signature;
    // such a buffer is never a compound file.
    return file.size() >= qsizetype(sizeof Cfb::kSignature)
        && std::memcmp(file.data(), Cfb::kSignature, sizeof Cfb::kSignature) == 0;
}

bool ReadCompound(QByteArrayView file, XlsFirstSheet* sheet, QString* error)
{
    // The size limit is checked before the signature and before anything is parsed.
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
    // `copy` sits beside the view so that whatever StreamView stores in it stays alive while
    // ReadStream reads `stream`.
    QByteArray copy;
    QByteArrayView stream;
    return compound.StreamView(name, &copy, &stream, error) && ReadStream(stream, sheet, error);
}

// A FILEPASS record among the workbook globals (Excel writes it right after their BOF).
bool GlobalsAskForPassword(QByteArrayView stream)
{
    BiffRecordReader reader(stream);
    BiffRecord record;
    // A damaged record or the end of the stream also stops the loop, and then the answer is "not
    // protected".
    while (reader.Next(&record, nullptr) == BiffRecordReader::Step::Record) {
        if (record.type == Biff::kFilePass)
            return true;
        // Only a FILEPASS among the globals counts; their EOF ends the search.
        if (record.type == Biff::kEof)
            break;
    }
    return false;
}

bool CompoundAsksForPassword(QByteArrayView file)
{
    // These are the same checks as ReadCompound, but a failure here means "not protected" rather
    // than an error message.
    if (file.size() > ReadLimits::kMaxFileBytes || !IsCompoundFile(file))
        return false;
    CompoundFileReader compound;
    if (!compound.Open(file, nullptr))
        return false;
    // An encrypted Office Open XML workbook is a compound file around the encrypted package.
    if (compound.HasStream(QStringLiteral("EncryptedPackage")) && compound.HasStream(QStringLiteral("EncryptionInfo")))
        return true;
    // The first name that exists decides, so "Book" is looked at only when there is no "Workbook"
    // stream.
    for (const QString& name : {QStringLiteral("Workbook"), QStringLiteral("Book")}) {
        QByteArray stream;
        if (compound.HasStream(name))
            return compound.ReadStream(name, &stream, nullptr) && GlobalsAskForPassword(stream);
    }
    return false;
}

} // namespace

// Appends the characters to the shared buffer and returns their offset and length; for example,
// adding "ab" and then "xyz" gives {0,2} and {2,3}. The handles are indices, so they stay valid
// when the buffer grows.
XlsFirstSheet::Text XlsFirstSheet::AddText(QStringView text)
{
    // What one read keeps is capped far below 2^32 characters (ReadLimits::kMaxTextUnits for
    // the texts, kMaxCells numbers of a few digits each).
    const Text kept{quint32(text_.size()), quint32(text.size())};
    text_.insert(text_.end(), text.utf16(), text.utf16() + text.size());
    return kept;
}

void XlsFirstSheet::Place(int row, int column, Text text)
{
    // Negative positions are silently ignored.
    if (row < 0 || column < 0)
        return;
    if (size_t(row) >= rows_.size()) {
        // An empty text never grows the rows or the cells; placing "" at row 10 of a 3-row sheet
        // does nothing. It still overwrites a cell that already exists.
        if (text.size == 0)
            return;
        rows_.resize(size_t(row) + 1);
    }
    std::vector<Text>& cells = rows_[size_t(row)];
    if (size_t(column) >= cells.size()) {
        if (text.size == 0)
            return;
        cells.resize(size_t(column) + 1);
    }
    cells[size_t(column)] = text;
}

int XlsFirstSheet::HeldCells(int row) const
{
    // A row outside the held range reads as having no cells, which also guards CellView against a
    // bad row.
    return row < 0 || row >= HeldRows() ? 0 : int(rows_[size_t(row)].size());
}

QStringView XlsFirstSheet::CellView(int row, int column) const
{
    if (column < 0 || column >= HeldCells(row))
        return {};
    const Text& text = rows_[size_t(row)][size_t(column)];
    // The view points into the shared buffer, so a later AddText that grows it can leave this view
    // dangling.
    return QStringView(text_.data() + text.at, qsizetype(text.size));
}

int XlsFirstSheet::RowValueCount(int row) const
{
    int count = HeldCells(row);
    // Trailing empty cells are not counted; a row holding "a", "", "" counts 1.
    while (count > 0 && CellView(row, count - 1).isEmpty())
        --count;
    return count;
}

int XlsFirstSheet::ValueRowCount() const
{
    int count = HeldRows();
    while (count > 0 && RowValueCount(count - 1) == 0)
        --count;
    return count;
}

int XlsFirstSheet::ValueColumnCount() const
{
    int count = 0;
    // The widest row is measured by its values, not by the cells it holds.
    for (int row = 0; row < HeldRows(); ++row)
        count = std::max(count, RowValueCount(row));
    return count;
}

QString XlsFirstSheet::Line(int row) const
{
    QString line;
    // Every line has columnCount cells and columnCount - 1 tabs; cells past a row's end come out
    // empty.
    for (int c = 0; c < columnCount; ++c) {
        if (c > 0)
            line.append(QLatin1Char('\t'));
        line.append(CellView(row, c));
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
        // Reads at most the size already checked against the limit.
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
        // A file that cannot be opened, or is too large, counts as not protected.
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

// Writes the decimal digits of a whole number into `out` and returns their count. It returns 0 for
// NaN, infinities, fractions and magnitudes of 1e15 and above, which keeps the cast exact and the
// negation in range. For example, -1010000000.0 gives "-1010000000", 11 characters; -0.0 gives
// "0".
qsizetype IntegralNumberChars(double value, char16_t (&out)[24])
{
    // A phone column stored as numbers must keep its digits, never become "1.01e+09".
    if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) >= 1e15)
        return 0;
    long long integer = static_cast<long long>(value);
    const bool negative = integer < 0;
    if (negative)
        integer = -integer;
    char16_t digits[24];
    qsizetype count = 0;
    // A do-while, so that zero still yields the single digit "0".
    do {
        digits[count++] = char16_t(u'0' + integer % 10);
        integer /= 10;
    } while (integer > 0);
    qsizetype size = 0;
    if (negative)
        out[size++] = u'-';
    // The digits were collected least significant first; this loop writes them out in reverse.
    while (count > 0)
        out[size++] = digits[--count];
    return size;
}

QString NumberText(double value)
{
    char16_t digits[24];
    // Whole numbers take the digit path; anything else gets the shortest text that reads back as
    // the same double, such as "0.1" or "1e+20".
    if (const qsizetype size = IntegralNumberChars(value, digits))
        return QString(reinterpret_cast<const QChar*>(digits), size);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace XlsKit
