#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class ExcelAutomation;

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
    // sets columnCount to the field count of the first row.
    int LoadXlsx(const QString& fileName, QStringList& rows, int& columnCount);

    // The lines of comma-separated text (fields by RFC 4180) as tab-separated lines. A tab or
    // line break inside a quoted field becomes a blank so that fields and rows stay apart.
    static QStringList CsvToTabLines(const QString& text);
    // A text file's bytes split into lines: a BOM decides, else valid UTF-8, else CP949.
    static QStringList ReadTextLines(const QString& fileName, bool* exists = nullptr);

private:
    // Runs the converter on a copy of fileName in a private folder and gives the bytes of
    // the first sheet's CSV (nothing when it wrote none in time).
    std::optional<QByteArray> RunConverter(const QString& fileName) const;

    int m_timeoutMs;
};
