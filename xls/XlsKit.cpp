/*
 * Routes a workbook export by extension, sending ".xlsx" paths to XlsxKit and every other path to
 * XlsWriter. The second overload builds a Sheet that fills in only the name and rows.
 */
#include "xls/XlsKit.h"

#include "xls/XlsWriter.h"
#include "xls/XlsxKit.h"

namespace XlsKit
{

bool IsXlsxPath(const QString& path)
{
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

bool WriteWorkbook(const QString& path, const Sheet& sheet, QString* error)
{
    // An empty path is refused before either writer is reached.
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name given");
        return false;
    }
    return IsXlsxPath(path) ? XlsxKit::Write(path, sheet, error)
                            : XlsWriter::Write(path, sheet, error);
}

bool WriteWorkbook(const QString& path, const QString& sheetName, const QList<QStringList>& rows,
                   QString* error)
{
    Sheet sheet;
    sheet.name = sheetName;
    sheet.rows = rows;
    return WriteWorkbook(path, sheet, error);
}

} // namespace XlsKit
