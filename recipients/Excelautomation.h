#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the program asks of Microsoft Excel: a private, invisible instance without alerts
// that opens a workbook and hands over its first sheet's used range, saves that workbook as
// comma-separated text, or writes a new one-sheet workbook of text cells. Every call answers
// false when Excel cannot do it, and the caller then takes its own way without Excel.
class ExcelAutomation
{
public:
    // The first sheet's used range as the clipboard copy of it gives it.
    struct UsedRange
    {
        QStringList lines; // one sheet row a line, cells separated by tabs
        int sheetCount = 0;
        int cellCount = 0;
        int columnCount = 0;
        int rowCount = 0;
    };

    virtual ~ExcelAutomation() = default;

    // Starts a private instance (never one the user has open) and opens the workbook.
    virtual bool OpenWorkbook(const QString& fileName) = 0;
    // The open workbook's first sheet. The open copy is cleared afterwards and never saved.
    virtual bool ReadUsedRange(UsedRange& range) = 0;
    // Saves the workbook opened from the file `workbook` as comma-separated text (Excel's file
    // format 6) under target.
    virtual bool SaveAsCsv(const QString& workbook, const QString& target) = 0;
    // Quits the instance started by OpenWorkbook; nothing when none runs.
    virtual void Close() = 0;
    // A new workbook whose only sheet is named sheetName, every cell formatted "@" (text) and
    // filled from rows (row 1 first), saved under fileName in Excel's default format.
    virtual bool ExportSheet(const QString& fileName, const QString& sheetName,
                             const QList<QStringList>& rows) = 0;

    // The instance the spreadsheet code uses: UnavailableExcel unless one was set.
    static ExcelAutomation& Instance();
    // Replaces the instance (not owned); null restores the default one.
    static void SetInstance(ExcelAutomation* excel);
};

// Linux has no Excel: every operation reports that Excel cannot be started, except the
// saving as CSV, which the XLS kit does for an Excel 97-2003 workbook in Excel's stead
// (CP949 text as Korean Excel writes it), so that the conversion of a .xls file works.
class UnavailableExcel : public ExcelAutomation
{
public:
    bool OpenWorkbook(const QString& fileName) override;
    bool ReadUsedRange(UsedRange& range) override;
    bool SaveAsCsv(const QString& workbook, const QString& target) override;
    void Close() override;
    bool ExportSheet(const QString& fileName, const QString& sheetName,
                     const QList<QStringList>& rows) override;
};
