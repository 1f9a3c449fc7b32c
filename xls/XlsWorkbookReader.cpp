/*
 * Parses a BIFF5 or BIFF8 workbook stream and fills an XlsFirstSheet with the cells of the first
 * worksheet the globals list. Read first walks the globals substream from its BOF to its EOF,
 * taking the code page, the first worksheet's BOUNDSHEET offset and, in BIFF8 only, the shared
 * strings. It then jumps to that offset and reads only the cell records of the worksheet's own
 * substream, passing over any nested substream. Every value becomes text through Place or
 * PlaceNumber, which track the used extent through Widen and enforce the ReadLimits caps on
 * columns, cells and total text. A formula with a text result leaves a pending position that the
 * next STRING record fills.
 */
#include "xls/XlsWorkbookReader.h"

#include "xls/XlsBiffRecords.h"
#include "xls/XlsReadBytes.h"
#include "xls/XlsReadLimits.h"

#include <algorithm>
#include <cstring>

namespace XlsKit
{

using namespace Biff;

namespace
{

// The code page for BIFF5 texts until a CODEPAGE record replaces the decoder.
constexpr quint16 kDefaultCodePage = 1252;
// Option bits of a shared string.
constexpr quint8 kHighByte = 0x01;
// With kExtended, a 32-bit size of phonetic data follows the header; with kRich, a 16-bit count of
// 4-byte formatting runs, read before it.
constexpr quint8 kExtended = 0x04;
constexpr quint8 kRich = 0x08;

double DoubleAt(QByteArrayView data, qsizetype at)
{
    const quint64 bits = U64At(data, at);
    double value = 0;
    // The 64 bits are copied into the double rather than cast, which reinterprets them without
    // breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK value: a 30-bit integer or the high 30 bits of a double, perhaps divided by 100.
double RkValue(quint32 rk)
{
    double value = 0;
    // Bit 1 set means an integer in the upper 30 bits, and the arithmetic shift keeps its sign:
    // 0x0A gives 2, and 0x0B (bit 0 also set) gives 0.02. Otherwise the bits become the top of a
    // double: 0x3FF00000 gives 1.0.
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString ErrorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    // Any code not listed above yields "#N/A".
    default:
        return QStringLiteral("#N/A");
    }
}

QString CutShort(quint16 type, qsizetype size)
{
    // The record type is shown as four hexadecimal digits.
    return QStringLiteral("Record 0x%1 holds only %2 bytes").arg(type, 4, 16, QLatin1Char('0')).arg(size);
}

} // namespace

bool BiffWorkbookReader::Read(QByteArrayView stream, XlsFirstSheet* sheet, QString* error)
{
    stream_ = stream;
    sheet_ = sheet;
    *sheet = XlsFirstSheet();
    // The decoder goes back to the default code page on every read.
    decoder_ = std::make_unique<CodePageDecoder>(kDefaultCodePage);
    // No text takes less than a byte of the stream, nor a number fewer bytes than its digits
    // (but a row of numbers in one record): room that is never written costs no memory, and a
    // buffer moved at every doubling costs a copy of all of it.
    sheet->ReserveText(qsizetype(std::min<quint64>(quint64(stream.size()), ReadLimits::kMaxTextUnits)));
    // The sheet offset is known only once the globals have been read, so ReadSheet must come
    // second.
    if (!ReadGlobals(error) || !ReadSheet(error))
        return false;
    // The extent is one past the largest row and column that any cell record reached through
    // Widen, blank cells included.
    sheet->rowCount = lastRow_ + 1;
    sheet->columnCount = lastColumn_ + 1;
    sheet->SetHeldRows(sheet->rowCount);
    return true;
}

bool BiffWorkbookReader::ReadGlobals(QString* error)
{
    BiffRecordReader reader(stream_);
    BiffRecord record;
    // The first record must be a BOF with room for its version and its substream type.
    if (reader.Next(&record, error) != BiffRecordReader::Step::Record || record.type != kBof
        || record.payload.size() < 4)
        return Fail(error, QStringLiteral("The workbook stream does not begin with a BOF record"));
    const quint16 version = U16At(record.payload, 0);
    if (version != kBiff8Version && version != kBiff5Version)
        return Fail(error, QStringLiteral("Unsupported BIFF version 0x%1").arg(version, 4, 16, QLatin1Char('0')));
    if (U16At(record.payload, 2) != kGlobalsSubstream)
        return Fail(error, QStringLiteral("The workbook stream does not begin with the workbook globals"));
    // Decides how ReadText decodes texts and whether an SST record is read at all.
    biff8_ = version == kBiff8Version;

    for (;;) {
        switch (reader.Next(&record, error)) {
        case BiffRecordReader::Step::Damaged:
            return false;
        case BiffRecordReader::Step::End:
            return Fail(error, QStringLiteral("The workbook globals end without an EOF record"));
        case BiffRecordReader::Step::Record:
            break;
        }
        switch (record.type) {
        case kEof:
            // Globals that list no worksheet fail here, even if they hold chart or macro sheets.
            if (sheetOffset_ < 0)
                return Fail(error, QStringLiteral("The workbook has no worksheet"));
            return true;
        case kFilePass:
            return Fail(error, QStringLiteral("The workbook is protected by a password"));
        case kCodePage:
            // A CODEPAGE record too short to hold its value is ignored, and the previous decoder
            // stays.
            if (record.payload.size() >= 2)
                decoder_ = std::make_unique<CodePageDecoder>(U16At(record.payload, 0));
            break;
        case kBoundSheet:
            // Only the first worksheet counts; a chart or macro sheet before it leaves
            // sheetOffset_ unset, so the search goes on.
            if (sheetOffset_ < 0)
                ReadBoundSheet(record);
            break;
        case kSst:
            // Only the first SST is read; a BIFF5 SST is ignored.
            if (biff8_ && !haveSharedStrings_ && !ReadSharedStrings(record, error))
                return false;
            break;
        default:
            break;
        }
    }
}

bool BiffWorkbookReader::ReadBoundSheet(const BiffRecord& record)
{
    BiffCursor cursor(record);
    quint32 offset = 0;
    quint8 visibility = 0;
    quint8 kind = 0;
    // A BOUNDSHEET that is cut short, or describes anything but a worksheet, is not taken.
    if (!cursor.U32(&offset) || !cursor.U8(&visibility) || !cursor.U8(&kind) || kind != kWorksheetKind)
        return false;
    sheetOffset_ = offset;
    QString name;
    // A name that cannot be read keeps the default name, but the offset is kept either way.
    if (ReadText(cursor, true, &name))
        sheet_->name = name;
    return true;
}

bool BiffWorkbookReader::ReadSharedStrings(const BiffRecord& record, QString* error)
{
    haveSharedStrings_ = true;
    BiffCursor cursor(record);
    quint32 references = 0;
    quint32 unique = 0;
    if (!cursor.U32(&references) || !cursor.U32(&unique))
        return Fail(error, CutShort(record.type, record.payload.size()));
    // Each string takes at least three bytes: never reserve on the declared count alone.
    sharedStrings_.reserve(qsizetype(std::min<quint64>(
        {unique, cursor.Left() / 3, quint64(ReadLimits::kMaxSharedStrings)})));
    // Stops early when the bytes run out; a cell that then refers to a missing string fails at its
    // LABELSST.
    for (quint32 i = 0; i < unique && cursor.Left() > 0; ++i) {
        // Checked before adding, so the table never grows past the cap.
        if (quint32(sharedStrings_.size()) == ReadLimits::kMaxSharedStrings)
            return Fail(error, QStringLiteral("The shared string table holds more than %1 strings")
                                   .arg(ReadLimits::kMaxSharedStrings));
        quint16 length = 0;
        quint8 options = 0;
        quint16 runs = 0;
        quint32 extended = 0;
        if (!cursor.U16(&length) || !cursor.U8(&options) || ((options & kRich) && !cursor.U16(&runs))
            || ((options & kExtended) && !cursor.U32(&extended)))
            return Fail(error, QStringLiteral("Shared string %1 is cut short").arg(i));
        if (!cursor.Chars(length, options & kHighByte, &scratch_))
            return Fail(error, QStringLiteral("Shared string %1 runs past its records").arg(i));
        // Formatting runs and phonetic data follow the characters; neither is kept.
        if (!cursor.Skip(4ull * runs + extended))
            return Fail(error, QStringLiteral("The extra data of shared string %1 runs past its records").arg(i));
        if (!CountText(scratch_.size(), error))
            return false;
        // The string is kept as a handle into the sheet's buffer, so each LABELSST cell reuses it
        // without storing the text again.
        sharedStrings_.push_back(sheet_->AddText(scratch_));
    }
    return true;
}

bool BiffWorkbookReader::ReadText(BiffCursor& cursor, bool shortLength, QString* text)
{
    // Cleared first, so a zero length returns an empty text.
    text->resize(0);
    quint16 length = 0;
    // An 8-bit length for sheet names; other texts have a 16-bit one.
    if (shortLength) {
        quint8 shortValue = 0;
        if (!cursor.U8(&shortValue))
            return false;
        length = shortValue;
    } else if (!cursor.U16(&length)) {
        return false;
    }
    if (length == 0)
        return true; // some writers leave out the option byte of an empty text
    // BIFF8 texts have an option byte that chooses one or two bytes per character; BIFF5 texts are
    // bytes in the workbook's code page.
    if (biff8_) {
        quint8 options = 0;
        return cursor.U8(&options) && cursor.Chars(length, options & kHighByte, text);
    }
    QByteArray bytes;
    if (!cursor.Bytes(length, &bytes))
        return false;
    *text = decoder_->Decode(bytes);
    return true;
}

bool BiffWorkbookReader::CountText(qsizetype units, QString* error)
{
    // A running total over shared strings, labels and formula texts; the 64-bit sum cannot wrap
    // before the cap is hit.
    textUnits_ += quint64(units);
    if (textUnits_ > ReadLimits::kMaxTextUnits)
        return Fail(error, QStringLiteral("The workbook's texts exceed %1 characters")
                               .arg(ReadLimits::kMaxTextUnits));
    return true;
}

bool BiffWorkbookReader::ReadSheet(QString* error)
{
    // An offset past the end of the stream fails before any reading starts there.
    if (sheetOffset_ >= stream_.size())
        return Fail(error, QStringLiteral("The first worksheet's offset %1 lies past the workbook stream of %2 bytes")
                               .arg(sheetOffset_)
                               .arg(stream_.size()));
    BiffRecordReader reader(stream_, qsizetype(sheetOffset_));
    BiffRecord record;
    if (reader.Next(&record, error) != BiffRecordReader::Step::Record || record.type != kBof
        || record.payload.size() < 4 || U16At(record.payload, 2) != kWorksheetSubstream)
        return Fail(error, QStringLiteral("No worksheet begins at offset %1").arg(sheetOffset_));

    // Embedded charts bring substreams of their own (BOF to EOF) into the sheet's.
    int depth = 1;
    // depth counts open substreams, and the worksheet's own is 1. Cells are read only at depth 1,
    // so the records of embedded charts are passed over, and the EOF that brings depth to 0 ends
    // the sheet.
    for (;;) {
        switch (reader.Next(&record, error)) {
        case BiffRecordReader::Step::Damaged:
            return false;
        case BiffRecordReader::Step::End:
            return Fail(error, QStringLiteral("The first worksheet ends without an EOF record"));
        case BiffRecordReader::Step::Record:
            break;
        }
        if (record.type == kBof) {
            // The nesting cap bounds how deep a malformed stream can go.
            if (++depth > ReadLimits::kMaxSubstreamDepth)
                return Fail(error, QStringLiteral("Substreams nest deeper than %1").arg(ReadLimits::kMaxSubstreamDepth));
        } else if (record.type == kEof) {
            if (--depth == 0)
                return true;
        } else if (depth == 1 && !ReadCell(record, error)) {
            return false;
        }
    }
}

bool BiffWorkbookReader::ReadCell(const BiffRecord& record, QString* error)
{
    const QByteArrayView p = record.payload;
    // Every cell record starts with its row, column and format index.
    auto need = [&](qsizetype size) {
        // Returns true when the payload holds at least `size` bytes; otherwise records a cut-short
        // message and returns false.
        return p.size() >= size || Fail(error, CutShort(record.type, p.size()));
    };
    switch (record.type) {
    case kString: {
        // A STRING record not preceded by a formula with a text result is ignored.
        if (!stringPending_)
            return true;
        // Cleared before the text is read, so each formula takes at most one STRING.
        stringPending_ = false;
        BiffCursor cursor(record);
        if (!ReadText(cursor, false, &scratch_))
            return Fail(error, QStringLiteral("A formula's text result runs past its record"));
        return CountText(scratch_.size(), error) && Place(pendingRow_, pendingColumn_, scratch_, error);
    }
    case kLabelSst:
    case kLabel:
    case kRString:
    case kNumber:
    case kRk:
    case kMulRk:
    case kBoolErr:
    case kBlank:
    case kMulBlank:
    case kFormula:
        // Any cell record between a text formula and its STRING drops the pending text; other
        // records in between leave it waiting.
        stringPending_ = false;
        // Six bytes: the row, the column and the format index.
        if (!need(6))
            return false;
        break;
    default:
        return true;
    }

    const quint16 row = U16At(p, 0);
    const quint16 column = U16At(p, 2);
    switch (record.type) {
    case kLabelSst: {
        if (!need(10))
            return false;
        const quint32 index = U32At(p, 6);
        // The index is checked against the strings actually read, not against the count the SST
        // declared.
        if (index >= quint32(sharedStrings_.size()))
            return Fail(error, QStringLiteral("A cell refers to shared string %1 of %2")
                                   .arg(index)
                                   .arg(sharedStrings_.size()));
        return Place(row, column, sharedStrings_[index], error);
    }
    case kLabel:
    case kRString: {
        BiffCursor cursor(record);
        // Skips the row, column and format index; the trailing formatting runs of an RSTRING are
        // not read.
        if (!cursor.Skip(6) || !ReadText(cursor, false, &scratch_))
            return Fail(error, QStringLiteral("A text cell runs past its record"));
        return CountText(scratch_.size(), error) && Place(row, column, scratch_, error);
    }
    case kNumber:
        // 6 bytes of header plus the 8-byte double.
        return need(14) && PlaceNumber(row, column, DoubleAt(p, 6), error);
    case kRk:
        return need(10) && PlaceNumber(row, column, RkValue(U32At(p, 6)), error);
    case kMulRk: {
        // Format index and RK value for each column from the first on; the last column closes.
        const qsizetype count = (p.size() - 6) / 6;
        for (qsizetype i = 0; i < count; ++i) {
            // Columns past the cap are refused by Widen inside PlaceNumber.
            if (!PlaceNumber(row, column + int(i), RkValue(U32At(p, 6 + 6 * i)), error))
                return false;
        }
        return true;
    }
    case kBoolErr:
        if (!need(8))
            return false;
        // A nonzero byte 7 marks an error code in byte 6; otherwise byte 6 is the boolean.
        return Place(row, column, p[7] ? ErrorText(quint8(p[6])) : BoolText(p[6] != 0), error);
    case kBlank:
        // A blank cell widens the extent but holds no text.
        return Widen(row, column, error);
    case kMulBlank: {
        // The layout is 4 + 2 per column + 2 bytes, so for 3 columns, 12 bytes give a count of 3
        // and the extent widens to the first column + 2.
        const qsizetype count = (p.size() - 6) / 2;
        return count == 0 || Widen(row, column + int(count) - 1, error);
    }
    case kFormula:
        // The header plus the 8-byte cached result.
        return need(14) && ReadFormula(row, column, p, error);
    default:
        return true;
    }
}

bool BiffWorkbookReader::ReadFormula(quint16 row, quint16 column, QByteArrayView p, QString* error)
{
    // The cached result: a double, or when its last two bytes are 0xFFFF a tagged value.
    if (quint8(p[12]) != 0xFF || quint8(p[13]) != 0xFF)
        return PlaceNumber(row, column, DoubleAt(p, 6), error);
    switch (quint8(p[6])) {
    case 0: // a text: the STRING record that follows holds it
        stringPending_ = true;
        pendingRow_ = row;
        pendingColumn_ = column;
        // Only the extent is widened here; the text arrives with the STRING record that follows.
        return Widen(row, column, error);
    case 1:
        return Place(row, column, BoolText(p[8] != 0), error);
    case 2:
        return Place(row, column, ErrorText(quint8(p[8])), error);
    // Tag 3, and any other unknown tag, place an empty text.
    default: // 3: an empty text
        return Place(row, column, QStringView(), error);
    }
}

bool BiffWorkbookReader::Widen(int row, int column, QString* error)
{
    // Only the column is checked against the cap; every row passed in comes from a 16-bit field.
    if (column >= ReadLimits::kMaxColumns)
        return Fail(error, QStringLiteral("A cell lies in column %1, past the last column %2")
                               .arg(column + 1)
                               .arg(ReadLimits::kMaxColumns));
    lastRow_ = std::max(lastRow_, row);
    lastColumn_ = std::max(lastColumn_, column);
    return true;
}

bool BiffWorkbookReader::Place(int row, int column, XlsFirstSheet::Text text, QString* error)
{
    if (!Widen(row, column, error))
        return false;
    // A later record replaces an earlier one at the same place, even with nothing.
    if (text.size > 0 && sheet_->CellView(row, column).isEmpty() && ++cells_ > ReadLimits::kMaxCells)
        return Fail(error, QStringLiteral("The first worksheet holds more than %1 cells").arg(ReadLimits::kMaxCells));
    sheet_->Place(row, column, text);
    return true;
}

bool BiffWorkbookReader::Place(int row, int column, QStringView text, QString* error)
{
    // Checked before the text is kept: a refused cell adds nothing to the sheet.
    if (!Widen(row, column, error))
        return false;
    // An empty text becomes the empty handle and stores nothing in the buffer.
    return Place(row, column, text.isEmpty() ? XlsFirstSheet::Text() : sheet_->AddText(text), error);
}

bool BiffWorkbookReader::PlaceNumber(int row, int column, double value, QString* error)
{
    char16_t digits[24];
    // Whole numbers are formatted into a stack buffer, with no QString in between; any other value
    // goes through NumberText.
    const qsizetype size = IntegralNumberChars(value, digits);
    if (size == 0)
        return Place(row, column, NumberText(value), error);
    return Place(row, column, QStringView(digits, size), error);
}

} // namespace XlsKit
