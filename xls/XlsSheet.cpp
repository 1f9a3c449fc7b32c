/*
 * Checks a Sheet against a file format's limits before it is written, and answers the number
 * format of each cell. CheckSheet tests the name, then the row count, then each row's column count
 * and each cell's length, and stops at the first problem with a message that counts rows from 1.
 */
#include "xls/XlsSheet.h"

namespace XlsKit
{

namespace
{

// Sets the message only when a target is given and always returns false, so a caller can write
// `return Fail(...)`.
bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

bool IsValidSheetName(const QString& name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar c : name) {
        if (QStringLiteral(":\\/?*[]").contains(c))
            return false;
    }
    return true;
}

} // namespace

QString Sheet::FormatAt(int row, int column) const
{
    // Title rows are text in every column, whatever columnFormats says; with titleRows 1, row 0 is
    // always "@".
    if (row < titleRows)
        return QStringLiteral("@");
    // value() yields an empty string for a column past the list, so such a column falls back to
    // "@" just as an empty entry does.
    const QString format = columnFormats.value(column);
    return format.isEmpty() ? QStringLiteral("@") : format;
}

int BuiltInFormatIndex(const QString& code)
{
    // Only "General" is matched without regard to case; "general" gives 0, but "0.0" or "@ " give
    // -1.
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return 0;
    if (code == QLatin1String("0"))
        return 1;
    if (code == QLatin1String("0.00"))
        return 2;
    if (code == QLatin1String("@"))
        return 49;
    return -1;
}

bool CheckSheet(const Sheet& sheet, const Limits& limits, QString* error)
{
    if (!IsValidSheetName(sheet.name))
        return Fail(error, QStringLiteral("Invalid sheet name \"%1\"").arg(sheet.name));
    if (sheet.rows.size() > limits.maxRows)
        return Fail(error, QStringLiteral("%1 rows do not fit in a sheet of at most %2 rows")
                               .arg(sheet.rows.size())
                               .arg(limits.maxRows));
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QStringList& row = sheet.rows.at(r);
        if (row.size() > limits.maxColumns)
            return Fail(error, QStringLiteral("Row %1 has %2 columns; a sheet holds at most %3")
                                   .arg(r + 1)
                                   .arg(row.size())
                                   .arg(limits.maxColumns));
        for (const QString& cell : row) {
            if (cell.size() > kMaxCellChars)
                return Fail(error, QStringLiteral("A cell of row %1 holds more than %2 characters")
                                       .arg(r + 1)
                                       .arg(kMaxCellChars));
        }
    }
    return true;
}

} // namespace XlsKit
