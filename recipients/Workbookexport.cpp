// The exports of the address book and the opt-out list, through Excel or the XLS kit.
#include "Workbookexport.h"

#include "Excelautomation.h"
#include "XlsKit.h"

#include <QCoreApplication>

namespace WorkbookExport {

namespace {

// Writes the sheet with Excel when it can, else with the XLS kit.
bool Write(const QString& fileName, const QString& excelSheetName, const QList<QStringList>& rows,
           const QStringList& kitColumnFormats, QString* error)
{
    if (ExcelAutomation::Instance().ExportSheet(fileName, excelSheetName, rows))
        return true;
    XlsKit::Sheet sheet;
    sheet.rows = rows;
    sheet.titleRows = 1;
    sheet.columnFormats = kitColumnFormats;
    return XlsKit::WriteWorkbook(fileName, sheet, error);
}

} // namespace

bool AddressBook(const QList<QStringList>& listRows, const QString& fileName, QString* error)
{
    QList<QStringList> rows{{QStringLiteral("순번"), QStringLiteral("이름"), QStringLiteral("전화번호"),
                             QStringLiteral("메모1"), QStringLiteral("메모2")}};
    for (qsizetype i = 0; i < listRows.size(); ++i) {
        QCoreApplication::processEvents(); // a long list keeps the window responsive
        const QStringList& sub = listRows.at(i);
        rows.append({QString::number(i + 1), sub.value(2), sub.value(3), sub.value(4), sub.value(5)});
    }
    return Write(fileName, QStringLiteral("주소록 엑셀내보내기"), rows, {}, error);
}

bool DenyList(const QList<QStringList>& listRows, const QString& fileName, QString* error)
{
    QList<QStringList> rows{{QStringLiteral("순번"), QStringLiteral("수신거부 번호"), QStringLiteral("등록날짜")}};
    for (qsizetype i = 0; i < listRows.size(); ++i) {
        QCoreApplication::processEvents();
        const QStringList& sub = listRows.at(i);
        rows.append({QString::number(i + 1), sub.value(1), sub.value(2)});
    }
    return Write(fileName, QStringLiteral("수신거부 목록"), rows,
                 {QStringLiteral("0"), QStringLiteral("@"), QStringLiteral("@")}, error);
}

} // namespace WorkbookExport
