#pragma once

#include "recipients/Sheetrowsource.h"

#include <QString>

#include <functional>
#include <memory>

class ExcelAutomation;
class FileLogger;

// What the user is told when a sheet gives no rows.
enum class SheetTrouble {
    None,              // nothing
    XlsUnreadable,     // a .xls file that the XLS kit cannot read (open elsewhere, damaged, none at all)
    WrongFormat,       // no reader makes rows of the file
    PasswordProtected, // the workbook opens only with its password
    EmptySheet,        // the first sheet holds nothing to read
    ConversionTooLong, // the outside converter ran past its time and was stopped
};

// The first sheet of a file opened for reading, or why it could not be.
struct OpenedSheet
{
    std::unique_ptr<SheetRowSource> rows; // null: trouble tells why
    SheetTrouble trouble = SheetTrouble::None;
    SheetTrouble ifEmpty = SheetTrouble::None; // what to tell when the rows hold none at all
    bool throughExcel = false;
    int sheetCount = 0; // through Excel: the workbook's sheets
    int cellCount = 0;  // through Excel: the cells of the used range
};

// The chain of readers that turns the first sheet of a workbook into rows: Excel itself when
// it could be started and opened the workbook; else the XLS kit's reader for a ".xls" name,
// tab-separated text for a ".txt" name, the XLSX reader library for anything else, and the
// CSV converter when the library cannot read the file's form (never when it refused the file
// for what reading it would take: a workbook that inflates to gigabytes). Every step of an
// Excel attempt goes to the diagnostic log. Qt Core only: what the user is told is given back,
// never shown.
class SheetReader
{
public:
    explicit SheetReader(FileLogger& log);
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // True for a ".xls" name, in any case.
    static bool IsXlsName(const QString& fileName);

    // Makes the Excel objects, none of them connected.
    void InitExcelObject();
    // Starts a private, hidden Excel and opens the workbook in it; false when Excel cannot be
    // started or cannot open the file, and the readers without Excel take over.
    bool OpenExcelFile(const QString& fileName);
    void CloseExcelFile();
    bool IsExcelOpen() const { return m_excelOpen; }
    // The Excel that opened the workbook, or the one that would be started.
    ExcelAutomation& Excel() const;

    // The first sheet's rows one at a time, through Excel while it holds the workbook open,
    // else by the readers without Excel, with at most maxCells cells each (all when 0).
    // partHook is called after every part a text file is read in, so that a long read keeps
    // the window alive.
    OpenedSheet OpenRows(const QString& fileName, bool isXls, int maxCells, const std::function<void()>& partHook = {});

private:
    OpenedSheet OpenLibraryRows(const QString& fileName, bool isXls, int maxCells,
                                const std::function<void()>& partHook);

    FileLogger& m_log;
    ExcelAutomation* m_excel = nullptr;
    bool m_excelOpen = false;
};
