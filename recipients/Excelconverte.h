#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ExcelAutomation;
class QTemporaryDir;
class SheetRowSource;

// Turns a workbook into comma-separated text. A .xls file is saved as CSV by Excel; an
// .xlsx file is converted by the outside converter (the deployment's converter command),
// which runs on a working copy in a private temporary folder and is waited for with a
// time-out. A .csv file is read directly. Extensions are compared without regard to case.
class CExcelConverte
{
public:
    static constexpr int kDefaultTimeoutMs = 60000;

    explicit CExcelConverte(int timeoutMs = kDefaultTimeoutMs) : m_timeoutMs(timeoutMs) {}

    // The CSV file written for fileName (the CSV button keeps it): beside a .xls file
    // through Excel (list.xls -> list(변환).csv), beside an .xlsx file through the converter
    // (report.xlsx -> report.xlsx.(변환).csv). Empty when nothing was written; fileName
    // itself for any other extension.
    QString ConvertToCsv(const QString& fileName, ExcelAutomation& excel);
    // The first sheet's rows, each a line of tab-separated fields: a .csv file read
    // directly, an .xlsx file through the converter. Returns the row count (0 for other
    // extensions, a failed or timed-out converter or a converter that wrote nothing) and
    // sets columnCount to the field count of the first row. Lines are cut to the line cap,
    // and the reading ends where the lines reach the import's total cap.
    int LoadXlsx(const QString& fileName, QStringList& rows, int& columnCount);
    // The same rows one at a time, with at most maxCells cells each (all when 0); null for
    // other extensions and when nothing could be read. Comma-separated text is read by RFC
    // 4180: a tab or line break inside a quoted field becomes a blank. partHook is called
    // after every part read from the file, from the check of its encoding on.
    std::unique_ptr<SheetRowSource> OpenRows(const QString& fileName, int maxCells,
                                             const std::function<void()>& partHook = {});

private:
    // Runs the converter on a copy of fileName in the private folder work and gives the path
    // of the first sheet's CSV that it wrote (empty when it wrote none in time).
    QString RunConverter(const QString& fileName, const QTemporaryDir& work) const;

    int m_timeoutMs;
};
