#pragma once

// What a workbook export hands to the XLS kit: one sheet of text cells. Both writers (the BIFF8
// .xls writer and the .xlsx writer) take this description and check it with CheckSheet first,
// so a sheet they cannot hold is refused with a message instead of being written cut short.

#include <QList>
#include <QString>
#include <QStringList>

namespace XlsKit
{

struct Sheet
{
    // The sheet's name: 1 to 31 characters, none of : \ / ? * [ ], not beginning or ending with '.
    QString name = QStringLiteral("Sheet1");
    // Row 0 first, column 0 first. Every non-empty text becomes a text cell (a phone number keeps
    // its leading zero); an empty text becomes a blank cell that still carries its number format.
    // Rows may have different lengths.
    QList<QStringList> rows;
    // The first `titleRows` rows take the number format "@" (text) in every column.
    int titleRows = 1;
    // The number format of each column in the rows below the titles ("@", "0", "General", or any
    // Excel format code). A missing or empty entry means "@".
    QStringList columnFormats;
    // Optional column widths in characters, column 0 first; missing or non-positive entries keep
    // the default width.
    QList<double> columnWidths;

    QString FormatAt(int row, int column) const;
};

// The index of a number format that both file formats know without a format record: 0 for
// "General" (or an empty code), 1 for "0", 2 for "0.00", 49 for "@"; -1 for any other code.
int BuiltInFormatIndex(const QString& code);

// The limits of one file format, so that each writer refuses what it cannot store.
struct Limits
{
    int maxRows;
    int maxColumns;
};
inline constexpr Limits kBiff8Limits{65536, 256};
inline constexpr Limits kXlsxLimits{1048576, 16384};
// Excel keeps at most this many characters (UTF-16 code units) in one cell.
inline constexpr int kMaxCellChars = 32767;

// True when `sheet` fits `limits` and has a valid name; otherwise false with a message in
// `error` (when given).
bool CheckSheet(const Sheet& sheet, const Limits& limits, QString* error);

} // namespace XlsKit
