#pragma once

// The first sheet of an Excel 97-2003 workbook saved as comma-separated text, the way Korean
// Excel saves "CSV (쉼표로 분리)": CP949 without a byte-order mark (a character CP949 cannot
// hold becomes "?"), CR LF after every row, a field quoted when it holds a comma, a quotation
// mark or a line break (its quotation marks doubled). The rows run to the last row that holds
// a value, each with as many fields as the widest row holds up to its last value.
//
//   QString error;
//   if (!XlsKit::SaveFirstSheetAsCsv(QStringLiteral("list.xls"), QStringLiteral("list(변환).csv"), &error))
//       ...; // `error` (English, no cell contents) is for the log
//
// The sheet is read by XlsReader with its bounds. The file is written under a temporary name
// beside the target and renamed over it only when complete.

#include <QByteArray>
#include <QString>

namespace XlsKit
{

struct XlsFirstSheet;

// False with a message when the workbook cannot be read or the file cannot be written.
bool SaveFirstSheetAsCsv(const QString& xlsPath, const QString& csvPath, QString* error);

// The text of the sheet as that file holds it.
QByteArray FirstSheetCsv(const XlsFirstSheet& sheet);

} // namespace XlsKit
