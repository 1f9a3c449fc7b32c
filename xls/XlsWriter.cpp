/*
 * Builds a one-sheet BIFF8 workbook stream, wraps it in a compound file and saves it whole. The
 * worksheet substream is built first: while its cells are written, NumberFormats, CellFormats and
 * SharedStrings collect every format code and text in use. The globals substream is then written
 * from that state as fonts, FORMAT records, XFs, the style, BOUNDSHEET and the string table.
 * BOUNDSHEET's stream offset is patched last, once the size of the globals is final. CellFormats
 * keeps a reference to NumberFormats, so both must live until the XFs are written.
 */
#include "xls/XlsWriter.h"

#include "xls/XlsBiffRecords.h"
#include "xls/XlsBiffStream.h"
#include "xls/XlsCompoundFile.h"
#include "xls/XlsSharedStrings.h"

#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

namespace XlsKit
{

namespace
{

using namespace Biff;

constexpr quint16 kUtf16CodePage = 1200;
constexpr int kStyleXfCount = 15;   // XF 0 is the Normal style, 1 to 14 the outline styles
constexpr int kDefaultCellXf = 15;  // the General cell format every workbook carries
// Custom codes are numbered from this index up in the order first seen: the first gets 164, the
// second 165.
constexpr quint16 kFirstCustomFormat = 164;

void AppendBof(QByteArray& stream, quint16 substream)
{
    BiffPayload p;
    p.U16(kBiff8Version).U16(substream).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x00000006);
    AppendRecord(stream, kBof, p.Bytes());
}

// Number formats: the built-in ones Excel knows by index, anything else as a FORMAT record.
class NumberFormats
{
public:
    // A built-in code answers its own index and adds nothing; a repeated custom code answers the
    // index it got the first time.
    quint16 IndexOf(const QString& code)
    {
        const int builtIn = BuiltInFormatIndex(code);
        if (builtIn >= 0)
            return quint16(builtIn);
        const auto found = custom_.constFind(code);
        if (found != custom_.constEnd())
            return *found;
        const quint16 index = quint16(kFirstCustomFormat + custom_.size());
        custom_.insert(code, index);
        // QHash iterates in no fixed order, so `order_` keeps first-seen order and AppendTo writes
        // the FORMAT records in index order.
        order_.append(code);
        return index;
    }
    void AppendTo(QByteArray& stream) const
    {
        for (const QString& code : order_) {
            BiffPayload p;
            p.U16(custom_.value(code)).LongString(code);
            AppendRecord(stream, kFormat, p.Bytes());
        }
    }

private:
    QHash<QString, quint16> custom_;
    QStringList order_;
};

// One cell XF per number format in use, after the 16 XFs every workbook starts with.
class CellFormats
{
public:
    explicit CellFormats(NumberFormats& formats) : formats_(formats) {}
    // XF numbers follow position in `used_`, starting after the default cell XF. With "0.00" then
    // "@" in use, they get XF 16 and 17, and "0.00" again finds position 0, which maps back to 16.
    // Two codes that resolve to the same format index share one XF.
    quint16 XfFor(const QString& code)
    {
        const quint16 format = formats_.IndexOf(code);
        const int at = int(used_.indexOf(format));
        if (at >= 0)
            return quint16(kDefaultCellXf + 1 + at);
        used_.append(format);
        return quint16(kDefaultCellXf + used_.size());
    }
    const QList<quint16>& Used() const { return used_; }

private:
    NumberFormats& formats_;
    QList<quint16> used_;
};

// Each XF record is 20 bytes: three 16-bit fields, four alignment bytes (the last holds
// `usedAttributes`), two 32-bit border words and a 16-bit pattern word.
void AppendXf(QByteArray& stream, quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    BiffPayload p;
    const quint16 typeAndParent = style ? 0xFFF5 : 0x0001; // locked; a style has no parent
    p.U16(font).U16(format).U16(typeAndParent);
    p.U8(0x20).U8(0).U8(0).U8(usedAttributes); // bottom-aligned, no rotation or indent
    p.U32(0).U32(0).U16(0x20C0);               // no borders, automatic pattern colours
    AppendRecord(stream, kXf, p.Bytes());
}

void AppendFonts(QByteArray& stream)
{
    // Excel expects four fonts before any font a workbook adds (index 4 is never used).
    for (int i = 0; i < 4; ++i) {
        BiffPayload p;
        p.U16(200).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0);
        p.ShortString(QStringLiteral("Arial"));
        AppendRecord(stream, kFont, p.Bytes());
    }
}

// XF indices are positions in this sequence, so the order must stay as it is: styles 0 to 14, the
// default cell XF 15, then one XF per entry of Used(), matching what XfFor handed out.
void AppendXfs(QByteArray& stream, const CellFormats& cells)
{
    AppendXf(stream, 0, 0, true, 0x00);
    for (int i = 1; i < kStyleXfCount; ++i)
        AppendXf(stream, i <= 2 ? 1 : (i <= 4 ? 2 : 0), 0, true, 0xF4);
    AppendXf(stream, 0, 0, false, 0x00);
    for (quint16 format : cells.Used())
        AppendXf(stream, 0, format, false, 0x04); // differs from Normal in its number format
}

void AppendWindow1(QByteArray& stream)
{
    BiffPayload p;
    p.U16(0).U16(0).U16(0x3000).U16(0x1E00).U16(0x0038).U16(0).U16(0).U16(1).U16(0x0258);
    AppendRecord(stream, kWindow1, p.Bytes());
}

void AppendNormalStyle(QByteArray& stream)
{
    BiffPayload p;
    p.U16(0x8000).U8(0).U8(0xFF); // built-in style 0 ("Normal") on XF 0
    AppendRecord(stream, kStyle, p.Bytes());
}

// Returns where the sheet's stream offset goes, to be filled in once it is known.
qsizetype AppendBoundSheet(QByteArray& stream, const QString& name)
{
    BiffPayload p;
    p.U32(0).U8(0).U8(0).ShortString(name);
    // The offset is the first payload field, and it follows the record's 4-byte header of type and
    // length.
    const qsizetype offsetAt = stream.size() + 4;
    AppendRecord(stream, kBoundSheet, p.Bytes());
    return offsetAt;
}

// Rows may differ in length, so the widest row sets the column count.
int ColumnCount(const Sheet& sheet)
{
    qsizetype columns = 0;
    for (const QStringList& row : sheet.rows)
        columns = std::max(columns, row.size());
    return int(columns);
}

void AppendColumnWidths(QByteArray& stream, const Sheet& sheet)
{
    // Widths past column 256 are ignored, because BIFF8 has no more columns.
    for (int column = 0; column < sheet.columnWidths.size() && column < 256; ++column) {
        const double width = sheet.columnWidths.at(column);
        // Written this way, the test also skips NaN as well as zero and negative widths.
        if (!(width > 0))
            continue;
        BiffPayload p;
        // Widths are in 1/256 of a character, capped at 255 characters: 12.5 becomes 3200.
        const quint16 units = quint16(std::min(255.0, width) * 256.0);
        p.U16(quint16(column)).U16(quint16(column)).U16(units).U16(kDefaultCellXf).U16(0).U16(0);
        AppendRecord(stream, kColInfo, p.Bytes());
    }
}

void AppendDimensions(QByteArray& stream, const Sheet& sheet)
{
    const int columns = ColumnCount(sheet);
    const bool empty = columns == 0;
    BiffPayload p;
    // The row and column bounds are one past the last used, e.g. 3 rows with a widest row of 2
    // give rows 0 to 3 and columns 0 to 2. A sheet without cells gives all zeros, even when it has
    // empty rows.
    p.U32(0).U32(empty ? 0 : quint32(sheet.rows.size())).U16(0).U16(quint16(columns)).U16(0);
    AppendRecord(stream, kDimensions, p.Bytes());
}

void AppendCells(QByteArray& stream, const Sheet& sheet, CellFormats& formats, SharedStrings& sst)
{
    // The quint16 casts depend on CheckSheet having refused sheets past the BIFF8 grid.
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QStringList& row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            // The XF is looked up for empty cells too, so a BLANK keeps its number format.
            const quint16 xf = formats.XfFor(sheet.FormatAt(r, c));
            BiffPayload p;
            p.U16(quint16(r)).U16(quint16(c)).U16(xf);
            if (row.at(c).isEmpty()) {
                AppendRecord(stream, kBlank, p.Bytes());
                continue;
            }
            p.U32(sst.Add(row.at(c)));
            AppendRecord(stream, kLabelSst, p.Bytes());
        }
    }
}

void AppendWindow2(QByteArray& stream)
{
    BiffPayload p;
    // Grid lines, headers, zeros, default header colour, outline symbols; selected and shown.
    p.U16(0x06B6).U16(0).U16(0).U16(0x40).U16(0).U16(0).U16(0).U16(0).U16(0);
    AppendRecord(stream, kWindow2, p.Bytes());
}

// Records go in the order BOF, COLINFO, DIMENSIONS, cells, WINDOW2, EOF.
QByteArray BuildSheetSubstream(const Sheet& sheet, CellFormats& formats, SharedStrings& sst)
{
    QByteArray stream;
    AppendBof(stream, kWorksheetSubstream);
    AppendColumnWidths(stream, sheet);
    AppendDimensions(stream, sheet);
    AppendCells(stream, sheet, formats, sst);
    AppendWindow2(stream);
    AppendRecord(stream, kEof, {});
    return stream;
}

} // namespace

QByteArray XlsWriter::BuildWorkbookStream(const Sheet& sheet, QString* error)
{
    // An empty result is the failure signal that BuildFile and the seed tool rely on.
    if (!CheckSheet(sheet, kBiff8Limits, error))
        return {};

    // The sheet comes first so that the string table and the formats are known for the globals.
    NumberFormats numberFormats;
    CellFormats cellFormats(numberFormats);
    SharedStrings sst;
    const QByteArray sheetStream = BuildSheetSubstream(sheet, cellFormats, sst);

    QByteArray globals;
    AppendBof(globals, kGlobalsSubstream);
    AppendRecord(globals, kCodePage, BiffPayload().U16(kUtf16CodePage).Bytes());
    AppendWindow1(globals);
    AppendRecord(globals, kDateMode, BiffPayload().U16(0).Bytes());
    AppendFonts(globals);
    // FORMAT records must come before the XFs that refer to their indices.
    numberFormats.AppendTo(globals);
    AppendXfs(globals, cellFormats);
    AppendNormalStyle(globals);
    const qsizetype sheetOffsetAt = AppendBoundSheet(globals, sheet.name);
    sst.AppendTo(globals);
    AppendRecord(globals, kEof, {});

    // The worksheet substream begins right after the globals in the returned bytes, so its offset
    // is the final size of the globals. This must stay after the last append to `globals`.
    qToLittleEndian(quint32(globals.size()), globals.data() + sheetOffsetAt);
    return globals + sheetStream;
}

QByteArray XlsWriter::BuildFile(const Sheet& sheet, QString* error)
{
    const QByteArray stream = BuildWorkbookStream(sheet, error);
    // The error message was already set by BuildWorkbookStream.
    if (stream.isEmpty())
        return {};
    return BuildCompoundFile(stream);
}

bool XlsWriter::Write(const QString& path, const Sheet& sheet, QString* error)
{
    const QByteArray file = BuildFile(sheet, error);
    // Nothing is opened at `path` when the build fails.
    return !file.isEmpty() && SaveWhole(path, file, error);
}

bool XlsWriter::SaveWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile out(path);
    // A short write also counts as failure; until commit() succeeds, `path` keeps its old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        // The reason is read before cancelWriting() discards the temporary file.
        const QString reason = out.errorString();
        out.cancelWriting();
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

} // namespace XlsKit
