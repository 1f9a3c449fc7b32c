/*
 * Writes the first sheet of a read workbook as CSV. Only the rows and columns up to the last
 * non-empty text are written, with commas between fields. Each line is converted by
 * AnsiCodec::ToAnsi and ended by CR LF.
 */
#include "XlsCsvWriter.h"

#include "AnsiCodec.h"
#include "XlsReader.h"
#include "XlsWriter.h"

namespace XlsKit
{

namespace
{

QString CsvField(const QString& text)
{
    // Only commas, quotes and line breaks need quoting; a"b becomes "a""b".
    const bool quoted = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
    if (!quoted)
        return text;
    QString field = text;
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

} // namespace

QByteArray FirstSheetCsv(const XlsFirstSheet& sheet)
{
    const int rows = sheet.ValueRowCount();
    const int columns = sheet.ValueColumnCount();
    QByteArray csv;
    QString line;
    for (int r = 0; r < rows; ++r) {
        line.clear();
        // Every line gets columns - 1 commas, empty cells included.
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += u',';
            line += CsvField(sheet.Cell(r, c));
        }
        csv += AnsiCodec::ToAnsi(line);
        csv += "\r\n";
    }
    return csv;
}

bool SaveFirstSheetAsCsv(const QString& xlsPath, const QString& csvPath, QString* error)
{
    XlsFirstSheet sheet;
    if (!XlsReader::ReadFile(xlsPath, &sheet, error))
        return false;
    return XlsWriter::SaveWhole(csvPath, FirstSheetCsv(sheet), error);
}

} // namespace XlsKit
