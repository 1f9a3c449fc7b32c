#pragma once

#include "recipients/Filelogger.h"
#include "recipients/Mergesheet.h"
#include "recipients/Sheetreader.h"
#include "xlsxreader/Tabulon.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

class AddressGridModel;
class PasteGrid;
class QCheckBox;
class QComboBox;
class StringGridModel;
struct ImportSummary;

// The merge frame's side of a merge load: the column boxes of the last workbook go once a
// workbook is chosen, and the frame turns the sheet read into its boxes, lists and grid.
class IMergeSheetTarget
{
public:
    virtual ~IMergeSheetTarget() = default;
    virtual void ClearColumns() = 0;
    virtual void ShowSheet(MergeSheet sheet) = 0;
};

// The program's spreadsheet object, made for one user action (the merge frame keeps one for
// its whole life). Its jobs are done by pieces without widgets: the chain of readers
// (SheetReader), the imports of recipients (RecipientImport, ClipboardPaste), the merge load
// and its columns (MergeSheet, MergeColumns), the exports (WorkbookExport) and the diagnostic
// log (FileLogger). This class chooses the file, keeps the progress overlay up while a long
// loop runs, hands the pieces the balance and the duplicate rule of the main window, and
// tells the user how each job ended.
class CExcelUtil
{
public:
    // Shows a message to the user (the main window's message box by default).
    using MessageHook = std::function<void(const QString& text)>;
    // How many messages the balance pays for (the main window's by default).
    using BalanceCap = std::function<int()>;
    // Tests set their own.
    static void SetMessageHook(MessageHook hook);
    static void SetBalanceCap(BalanceCap cap);

    CExcelUtil();
    ~CExcelUtil();
    CExcelUtil(const CExcelUtil&) = delete;
    CExcelUtil& operator=(const CExcelUtil&) = delete;

    void InitExcelObject();
    void WriteLog(const QString& text);
    void OpenExcelFile(const QString& fileName, bool visible);
    void CloseExcelFile();
    // The chosen spreadsheet (or text) file; empty when cancelled or when it does not exist.
    QString OpenFile(bool spreadsheet);
    // The first sheet of the file as tab-separated lines (m_rows), ending where the lines
    // reach the import's total cap.
    QStringList& PrePareExcel(const QString& fileName, bool isXls);
    void LoadXlsxByConverter(const QString& fileName);
    static bool IsEmptyRow(const TabulonRecord* record);

    // Recipient import into the address grid. A workbook import replaces the grid's rows; a
    // text-file import appends to them. Both check and normalise every number, drop
    // duplicates, stop where the balance pays for no more and end with a summary.
    void LoadExcelToAddressGrid(AddressGridModel& grid, const QString& fileName, bool skipOpen);
    void LoadTextFile(AddressGridModel& grid, const QString& fileName);
    // Clipboard paste into the paste frame's grid, with a summary; the clipboard is cleared.
    // Returns the column order of the grid (1 name first, 2 phone first), or 0 when the
    // clipboard held no line.
    int PasteFromClipboard(PasteGrid& grid);
    // The CSV file made of the workbook (empty when none could be made; failure then tells
    // the user why). The busy overlay stands over the main window while the converter runs,
    // and the window stays responsive behind it.
    QString ConvertExcelToCsv(const QString& fileName, QString* failure = nullptr);

    // Merge send. The load reads the first sheet (row 0 the column titles, then the data rows
    // as far as the balance pays) and hands it to the merge frame, which makes one check box
    // per column and fills both column lists and its grid. An empty name opens the file
    // dialog. Returns 1 when the frame received a sheet, 0 otherwise.
    int OpenExcelForSendMode(IMergeSheetTarget& target, const QString& fileName);
    // A column box ticked or unticked: its "<title>" token goes to the end of the compose
    // text and into the main window's merge columns, or out of both.
    void OnColumnVariableClick(QCheckBox* box);
    // The receiver column checked once after a load; the counts are shown.
    void CleanReceiverColumn(StringGridModel& grid, const QComboBox& receiverColumns, const QCheckBox& duplicate);
    // The property of a column box that holds the column's title.
    static const char* const kColumnNameProperty;

    static bool IsMobileNumber(QStringView phone);
    static bool IsNumeric(const QString& text);
    static void SplitFirstField(QString& line, QString& field, QChar separator);

    // listRows: the sub-items of each list row (the list view's columns from 1 on).
    void ExportAddressBook(const QList<QStringList>& listRows, const QString& fileName);
    void ExportDenyList(const QList<QStringList>& listRows, const QString& fileName);

    static const QString kXlsUnreadable;
    static const QString kWrongFormat;
    static const QString kPasswordProtected;
    static const QString kEmptySheet;
    static const QString kConversionFailed;
    static const QString kConversionTooLong;
    static const QString kExportFailed;
    static const QString kBalanceShort;
    static const QString kWorkbookDone;
    static const QString kTextDone;
    static const QString kPasteDone;
    static const QString kMergeLoaded;
    static const QString kMergeUnsupported;
    static const QString kMergeBadWorkbook;
    static const QString kMergeCleaned;
    // Added to a summary when rows were cut to the caps or the import stopped at its total.
    static const QString kCutNote;
    static const QString kFullNote;
    // Added to a summary when characters of a text file could not be read (they read U+FFFD).
    static const QString kReplacedNote;
    // Added to the merge load's message when columns beyond the merge cap were left out.
    static const QString kColumnsCutNote;

    int m_sheetCount = 0;
    int m_columnCount = 0;
    int m_rowCount = 0;
    int m_lineCount = 0;
    QStringList m_rows;
    FileLogger m_logger;
    bool m_isLibraryLoadMode = false;

private:
    // The workbook of an import or a merge load: the name given, else the one chosen in the
    // dialog (empty when none was); opened in Excel where Excel can be driven, its folder
    // remembered for the next dialog.
    QString OpenWorkbook(const QString& fileName);
    // The reader chain's rows; the counts of Excel's used range kept when Excel read them.
    OpenedSheet OpenRows(const QString& fileName, bool isXls, int maxCells, const std::function<void()>& partHook = {});
    // The merge send's workbook read; nothing (after telling the user why) when it has no
    // rows to merge.
    std::optional<MergeSheet> ReadSendModeSheet(const QString& path);
    void ShowMessage(const QString& text) const;
    void Tell(SheetTrouble trouble) const;
    // The balance paid for no more rows: the user is told, the balance shown afresh.
    void ReportBalanceShort() const;
    void ReportExportFailed(const QString& error) const;
    static QString WithNotes(const QString& summary, const ImportNotes& notes);
    static QString Summary(const QString& head, const char* format, const ImportSummary& summary);

    SheetReader m_reader{m_logger};
};
