#pragma once

// Our own Excel 97-2003 (.xls) reader: the first worksheet of a workbook as text cells.
//
//   XlsKit::XlsFirstSheet sheet;
//   QString error;
//   if (!XlsKit::XlsReader::ReadFile(path, &sheet, &error)) {
//       // show the import's "cannot read" message; `error` (English, no cell contents) is for the log
//   }
//   for (int r = 0; r < sheet.rowCount; ++r)
//       lines.append(sheet.Line(r));   // cells 0 .. columnCount-1 joined by tabs
//
// What it reads: an OLE2 compound file (FAT, DIFAT, mini stream and mini FAT) holding a
// "Workbook" stream (BIFF8, Excel 97 and later) or a "Book" stream (BIFF5/7, Excel 5 to 95). The
// first sheet is the first worksheet that the workbook lists (chart sheets and macro sheets are
// passed over), found through its stream offset. Its cells read as follows:
//   - texts (LABELSST through the shared string table, LABEL, RSTRING): the text; the 8-bit texts
//     of BIFF5 in the workbook's code page (CODEPAGE record; 1252 when there is none);
//   - numbers (NUMBER, RK, MULRK): NumberText below, so 1012345678 reads "1012345678";
//   - booleans and errors (BOOLERR): "TRUE", "FALSE", "#DIV/0!", "#N/A", ...;
//   - formulas: their cached result read the same way, a text result from the STRING record that
//     follows the FORMULA record;
//   - blank cells (BLANK, MULBLANK) and missing cells: empty, but blank cells count towards the
//     sheet's size as Excel's used range does.
// Number formats are not applied: a date reads as its serial number.
//
// Damaged files: every offset, size, sector chain and record length is checked against the file,
// chains are checked for loops, and what one file may make the reader keep is capped
// (XlsReadLimits.h). A file that breaks any of this, a password-protected workbook, a workbook
// without a worksheet and a file older than BIFF5 give false with a message; the sheet is then
// empty. Nothing throws out of the reader.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace XlsKit
{

struct XlsFirstSheet
{
    QString name;
    // One past the last row and the last column that hold a cell record of any kind, blank
    // cells included (0 and 0 for a sheet without cells). At most 65,536 and 256.
    int rowCount = 0;
    int columnCount = 0;
    // A text kept in the sheet's one buffer, which any number of cells may show: a shared
    // string is kept once however many cells show it, and no cell costs a string of its own.
    struct Text
    {
        quint32 at = 0;
        quint32 size = 0;
    };
    // `text` must not be a view of this sheet's own texts.
    Text AddText(QStringView text);
    // Room for that many characters of text without moving the buffer.
    void ReserveText(qsizetype characters) { text_.reserve(size_t(characters)); }
    // Puts the text in the cell; an empty text after the row's last cell changes nothing.
    void Place(int row, int column, Text text);
    void SetCell(int row, int column, QStringView text) { Place(row, column, AddText(text)); }
    // The rows held: rowCount after a read, row 0 first. Row r holds the cells of columns 0,
    // 1, ... as far as its texts go, so it may hold fewer than columnCount (an empty row none).
    int HeldRows() const { return int(rows_.size()); }
    int HeldCells(int row) const;
    void SetHeldRows(int count) { rows_.resize(size_t(std::max(count, 0))); }

    // The text of a cell; empty for a blank or missing cell and outside the sheet. The view
    // stays valid until the sheet next changes.
    QStringView CellView(int row, int column) const;
    QString Cell(int row, int column) const { return CellView(row, column).toString(); }
    // One past the last row and the last column that hold a cell with a text that is not
    // empty (0 and 0 when none does): the sheet without the blank cells around its values.
    int ValueRowCount() const;
    int ValueColumnCount() const;
    // One past the last cell of `row` whose text is not empty.
    int RowValueCount(int row) const;
    // The cells of `row` in columns 0 to columnCount - 1, joined by tab characters: the line
    // that the recipient import makes of a sheet row (columnCount - 1 tabs, empty cells
    // included; an empty text when columnCount is 0).
    QString Line(int row) const;

private:
    std::vector<char16_t> text_;
    std::vector<std::vector<Text>> rows_;
};

class XlsReader
{
public:
    // Reads the first worksheet of the .xls file at `path`. The file is opened for reading only
    // and read whole (at most ReadLimits::kMaxFileBytes). False with a message in `error` (when
    // given) when the file cannot be opened or read as a workbook.
    static bool ReadFile(const QString& path, XlsFirstSheet* sheet, QString* error);

    // The same for the bytes of a whole .xls file.
    static bool ReadBytes(QByteArrayView file, XlsFirstSheet* sheet, QString* error);

    // The same for a bare workbook stream, without the compound file around it.
    static bool ReadWorkbookStream(QByteArrayView stream, XlsFirstSheet* sheet, QString* error);

    // True when the file at `path` is a workbook that opens only with its password: an Excel
    // 97-2003 workbook whose globals hold a FILEPASS record, or an Office Open XML workbook
    // (.xlsx) encrypted into a compound file. Checked as boundedly as a read; false for
    // anything else, a damaged file included.
    static bool IsPasswordProtected(const QString& path);
    static bool IsPasswordProtectedBytes(QByteArrayView file);
};

// The text of a numeric cell: an integral value below 10^15 in magnitude as its digits without
// ".0" (1012345678 gives "1012345678", -42 gives "-42"); any other value in the shortest form
// that reads back as the same double (3.25, 1e+20).
QString NumberText(double value);
// The same without a string: the digits of an integral value below 10^15 in magnitude into
// `out`, and their count; 0 when the value takes NumberText's other form.
qsizetype IntegralNumberChars(double value, char16_t (&out)[24]);

} // namespace XlsKit
