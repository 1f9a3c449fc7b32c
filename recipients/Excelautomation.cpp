/*
 * Chooses the Excel automation used: the one given to SetInstance, else a static UnavailableExcel
 * that fails every call except SaveAsCsv, which the XLS kit performs and whose error text it logs
 * on failure.
 */
#include "recipients/Excelautomation.h"

#include "platform/CodeSite.h"
#include "xls/XlsCsvWriter.h"

namespace {

ExcelAutomation* g_instance = nullptr;

} // namespace

ExcelAutomation& ExcelAutomation::Instance()
{
    // Built once on first use and kept for the program's life, so the returned reference stays
    // valid.
    static UnavailableExcel unavailable;
    return g_instance ? *g_instance : unavailable;
}

void ExcelAutomation::SetInstance(ExcelAutomation* excel) { g_instance = excel; }

bool UnavailableExcel::OpenWorkbook(const QString&) { return false; }
bool UnavailableExcel::ReadUsedRange(UsedRange&) { return false; }
bool UnavailableExcel::SaveAsCsv(const QString& workbook, const QString& target)
{
    QString error;
    if (XlsKit::SaveFirstSheetAsCsv(workbook, target, &error))
        return true;
    CodeSite::SendError(QStringLiteral("UnavailableExcel::SaveAsCsv ") + error);
    return false;
}
void UnavailableExcel::Close() {}
bool UnavailableExcel::ExportSheet(const QString&, const QString&, const QList<QStringList>&) { return false; }
