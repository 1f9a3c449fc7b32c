#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ExcelAutomation;
class QTemporaryDir;
class SheetRowSource;

// Turns a workbook into comma-separated text. A .xls file is saved as CSV by Excel (by the
// XLS kit where there is no Excel); an .xlsx file is converted by the outside converter (the
// deployment's converter command), which runs on a working copy in a private temporary
// folder and is waited for until its process ends, within a generous ceiling. A .csv file
// is read directly. Extensions are compared without regard to case.
class CExcelConverte
{
public:
    // A converter still running after this long is taken to hang: xlsx2csv converts a list
    // of a million rows in some twenty seconds.
    static constexpr int kDefaultTimeoutMs = 120000;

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
    // after every part read from the file, from the check of its encoding on, and every
    // tenth of a second while the converter runs.
    std::unique_ptr<SheetRowSource> OpenRows(const QString& fileName, int maxCells,
                                             const std::function<void()>& partHook = {});

    // The converter command's program and arguments for a workbook copy and the CSV file it
    // is to write ("{input}" and "{output}" replaced; the copy appended when the command has
    // no "{input}"). Empty when the command is empty.
    static QStringList CommandLine(const QString& command, const QString& input, const QString& output);

private:
    // Runs the converter on a copy of fileName named copyName in the private folder work and
    // gives the path of the first sheet's CSV that it wrote (empty when it failed or wrote
    // none in time). waitHook runs while it is waited for.
    QString RunConverter(const QString& fileName, const QString& copyName, const QTemporaryDir& work,
                         const std::function<void()>& waitHook) const;

    int m_timeoutMs;
};
