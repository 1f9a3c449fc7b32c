#pragma once

// The XLS kit: the one entry point through which the program writes a workbook export.
//
//   XlsKit::Sheet sheet;
//   sheet.name = "Sheet1";
//   sheet.rows = {{"순번", "수신거부 번호", "등록날짜"}, {"1", "01012345678", "2024-01-02"}};
//   sheet.titleRows = 1;                       // the title row is formatted "@"
//   sheet.columnFormats = {"0", "@", "@"};     // formats of the rows below the titles
//   QString error;
//   if (!XlsKit::WriteWorkbook(path, sheet, &error)) { /* show `error` */ }
//
// Every cell is a text cell whatever its number format, so numbers such as phone numbers keep
// their leading zeros. A path ending in ".xlsx" (in any case) gets an Office Open XML workbook;
// any other path gets an Excel 97-2003 (BIFF8) workbook. The file is first written under a
// temporary name in the same folder and renamed over `path` only when complete, so a failed
// export leaves neither a partial file nor a damaged earlier file.
//
// Limits: an .xls sheet holds at most 65,536 rows (titles included) and 256 columns, an .xlsx
// sheet 1,048,576 rows and 16,384 columns; a cell at most 32,767 characters. A sheet past a
// limit is refused with a message; nothing is truncated.

#include "xls/XlsSheet.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace XlsKit
{

// True when `path` names an .xlsx workbook (extension compared without regard to case).
bool IsXlsxPath(const QString& path);

// Writes `sheet` to `path`. False with a message in `error` (when given) on any failure: an
// invalid sheet name, a sheet past the format's limits, a folder that cannot be written, an
// .xlsx export when the .xlsx writer library cannot be loaded.
bool WriteWorkbook(const QString& path, const Sheet& sheet, QString* error);

// The same for a sheet named `sheetName` whose every cell has the number format "@".
bool WriteWorkbook(const QString& path, const QString& sheetName, const QList<QStringList>& rows,
                   QString* error);

} // namespace XlsKit
