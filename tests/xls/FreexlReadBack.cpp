/*
 * Opens an .xls file with freexl, reads the sheet count and code page, then selects the first
 * worksheet and copies every cell within its dimensions into a FreexlSheet as text. Any failing
 * freexl call stops the read and leaves a message in error. The handle is closed on each return
 * path.
 */
#include "tests/xls/FreexlReadBack.h"

#include <QFile>

#include <freexl.h>

namespace
{

// Maps one freexl cell to grid text. An empty cell becomes a null QString, as OnGrid expects. Any
// number or date is counted in nonText and shows as a marker.
QString CellText(const FreeXL_CellValue& value, int* nonText)
{
    switch (value.type) {
    case FREEXL_CELL_NULL: return QString();
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(value.value.text_value);
    default: ++*nonText; return QStringLiteral("<not text>");
    }
}

} // namespace

FreexlSheet ReadWithFreexl(const QString& path)
{
    FreexlSheet sheet;
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        sheet.error = QStringLiteral("freexl_open failed");
        freexl_close(handle);
        return sheet;
    }
    const char* name = nullptr;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheet.sheetCount) != FREEXL_OK
        || freexl_get_info(handle, FREEXL_BIFF_CODEPAGE, &sheet.codePage) != FREEXL_OK
        || freexl_get_worksheet_name(handle, 0, &name) != FREEXL_OK
        || freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &sheet.rows, &sheet.columns) != FREEXL_OK) {
        sheet.error = QStringLiteral("freexl could not read the sheet");
        freexl_close(handle);
        return sheet;
    }
    sheet.name = QString::fromUtf8(name);
    for (unsigned int r = 0; r < sheet.rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < sheet.columns; ++c) {
            FreeXL_CellValue value;
            // A failed cell ends only its row. The shortened row is still appended and later rows
            // are read, with error keeping the last failure.
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) {
                sheet.error = QStringLiteral("cell %1,%2 unreadable").arg(r).arg(c);
                break;
            }
            row.append(CellText(value, &sheet.nonTextCells));
        }
        sheet.cells.append(row);
    }
    freexl_close(handle);
    return sheet;
}
