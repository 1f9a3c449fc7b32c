#pragma once

#include "Importedrows.h"
#include "Tabulon.h"
#include "Takennumbers.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AddressGridModel;
class ExcelAutomation;
class PasteGrid;
class QCheckBox;
class QComboBox;
class QWidget;
class SheetRowSource;
class StringGridModel;

// The diagnostic log file of one spreadsheet object: header lines when it is made, footer
// lines when it is closed. It records the steps of an Excel attempt, never cell contents.
class FileLogger
{
public:
    bool Open(const QString& path);
    void WriteLine(const QString& line);
    void Close();
    bool IsOpen() const { return m_open; }

    int m_warnings = 0;
    int m_errors = 0;

private:
    QFile m_file;
    bool m_open = false;
};

// The program's spreadsheet object, made for one user action: it reads the first sheet of a
// workbook (through Excel when it can be started, else the XLS kit's reader for .xls,
// Tabulon for .xlsx, and the CSV converter last), checks mobile numbers, and exports the address book and the
// opt-out list as workbooks. An import takes the sheet row by row and keeps only the rows it
// accepts; every cell and line is cut to the caps of ImportLimits.
class CExcelUtil
{
public:
    // Chooses a file: the dialog's filter and initial folder in, the chosen path out (empty
    // when cancelled). Tests install their own.
    using FileChooser = std::function<QString(const QString& filter, const QString& folder)>;
    // Shows a message to the user (the main window's message box by default).
    using MessageHook = std::function<void(const QString& text)>;

    static void SetFileChooser(FileChooser chooser);
    static void SetMessageHook(MessageHook hook);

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
    // The first sheet's rows one at a time, by the same chain of readers, with at most
    // maxCells cells each (all when 0); null (after telling the user where the program
    // always did) when nothing can be read. partHook is called after every part a text
    // file is read in, so that a long read keeps the window alive.
    std::unique_ptr<SheetRowSource> OpenRows(const QString& fileName, bool isXls, int maxCells,
                                             const std::function<void()>& partHook = {});
    void LoadXlsxByConverter(const QString& fileName);
    static bool IsEmptyRow(const TabulonRecord* record);

    // Recipient import into the address grid. A workbook import replaces the grid's rows; a
    // text-file import appends to them. Both check and normalise every number, drop
    // duplicates, stop where the balance pays for no more and end with a summary.
    void LoadExcelToAddressGrid(AddressGridModel& grid, const QString& fileName, bool skipOpen);
    void LoadTextFile(AddressGridModel& grid, const QString& fileName);
    bool AddRowToGrid(AddressGridModel& grid, QStringView name, const QString& phone, int& duplicates,
                      int& accepted);
    // Clipboard paste into the paste frame's grid: the new rows follow the grid's rows, in the
    // grid's column order when it already holds rows; numbers checked and normalised,
    // duplicates (with the grid's numbers too) dropped, no more lines examined than the
    // balance pays for, a summary shown and the clipboard cleared. Returns the column order
    // of the grid (1 name first, 2 phone first), or 0 when the clipboard held no line.
    int PasteFromClipboard(PasteGrid& grid);
    // The CSV file made of the workbook (empty when none could be made).
    QString ConvertExcelToCsv(const QString& fileName);

    // Merge send (Excelmerge.cpp). The load puts the first sheet into the merge grid (row 0
    // the column titles, then the data rows as far as the balance pays), makes one check
    // box per column in the box area and lists the titles in both combos, the receiver
    // combo without a selection. An empty name opens the file dialog. Returns 1 when it
    // filled the grid, 0 otherwise.
    int OpenExcelForSendMode(QList<QCheckBox*>& columnBoxes, StringGridModel& grid, const QString& fileName,
                             QComboBox* senderColumns, QComboBox* receiverColumns, QWidget* boxArea);
    // A column box ticked or unticked: its "<title>" token goes to the end of the compose
    // text and into the main window's merge columns, or out of both.
    void OnColumnVariableClick(QCheckBox* box);
    // The receiver column checked once after a load: a missing leading zero is put back,
    // rows with a wrong number, and repeated numbers unless allowed, are deleted, and the
    // counts are shown.
    void CleanReceiverColumn(StringGridModel& grid, const QComboBox& receiverColumns, const QCheckBox& duplicate);
    // Where the check box of a column (counted from 1) lies in the box area.
    static QPoint ColumnBoxPosition(int column);
    // The property of a column box that holds the column's title.
    static const char* const kColumnNameProperty;

    static const QString kMergeLoaded;
    static const QString kMergeUnsupported;
    static const QString kMergeBadWorkbook;
    static const QString kMergeCleaned;
    static bool IsNumeric(const QString& text);
    static void SplitFirstField(QString& line, QString& field, QChar separator);
    // The number as it is stored and compared: blanks, "-" and "." removed.
    static QString NormalizePhone(const QString& phone);
    // A phone value as it is checked: characters CP949 cannot hold are removed (they read
    // "?" there, and the "?" goes), and a number that a numeric cell wrote in exponent or
    // decimal form ("1.098765432E9", "1012345678.0") becomes its integral digits. Nothing
    // when such a number is not integral. Names keep their characters.
    static std::optional<QString> CleanPhone(const QString& phone);
    // The integral digits of a number in exponent or decimal form: an empty text when it is
    // not integral, nothing when the text is in neither form (so "010.1234.5678" and plain
    // digits stay as they are).
    static std::optional<QString> NumberCellDigits(QStringView text);
    // The file choice through the installed chooser (the open dialog by default).
    static QString ChooseFile(const QString& filter, const QString& folder);
    // How many messages the balance pays for (the main window's by default); tests set it.
    using BalanceCap = std::function<int()>;
    static void SetBalanceCap(BalanceCap cap);

    static const QString kBalanceShort;
    static const QString kWorkbookDone;
    static const QString kTextDone;
    static const QString kPasteDone;
    // Added to a summary when rows were cut to the caps or the import stopped at its total.
    static const QString kCutNote;
    static const QString kFullNote;
    // Added to a summary when characters of a text file could not be read (they read U+FFFD).
    static const QString kReplacedNote;
    // Added to the merge load's message when columns beyond the merge cap were left out.
    static const QString kColumnsCutNote;

    static bool IsMobileNumber(QStringView phone);
    // listRows: the sub-items of each list row (the list view's columns from 1 on).
    void ExportAddressBook(const QList<QStringList>& listRows, const QString& fileName);
    void ExportDenyList(const QList<QStringList>& listRows, const QString& fileName);

    // True for a ".xls" name, in any case.
    static bool IsXlsName(const QString& fileName);
    // The text of a numeric .xls cell: its digits, an integral number without ".0".
    static QString XlsNumberText(double value);
    // "QuillonLog_(<am/pm>)_HH.txt" for the time given.
    static QString LogFileName(const QDateTime& time);

    static const QString kXlsUnreadable;
    static const QString kWrongFormat;
    static const QString kPasswordProtected;
    static const QString kEmptySheet;
    static const QString kExportFailed;

    int m_sheetCount = 0;
    int m_columnCount = 0;
    int m_rowCount = 0;
    int m_lineCount = 0;
    TakenNumbers m_takenPhones; // numbers taken during one import
    QStringList m_rows;
    FileLogger m_logger;
    bool m_isLibraryLoadMode = false;

private:
    std::unique_ptr<SheetRowSource> OpenLibraryRows(const QString& fileName, bool isXls, int maxCells,
                                                    const std::function<void()>& partHook);
    void ShowMessage(const QString& text) const;
    // Writes the sheet with Excel when it can, else with the XLS kit; a failure is shown.
    void Export(const QString& fileName, const QString& excelSheetName, const QList<QStringList>& rows,
                const QStringList& kitColumnFormats);

    // What a summary adds notes on: rows cut, a stop at the total cap, characters that could
    // not be read, and columns left out (the sheet's columns holding a value and those kept).
    struct ImportNotes
    {
        int cutRows = 0;
        bool full = false;
        qint64 replaced = 0;
        int valueColumns = 0;
        int keptColumns = 0;
    };
    // A workbook of the merge send as read: its title row, the data rows the balance pays
    // for, whether there were more, and what its message notes.
    struct SendModeSheet
    {
        QStringList titles;
        QList<QStringList> rows;
        bool balanceShort = false;
        ImportNotes notes;
    };
    // Nothing (after telling the user why) when no row can be read or the rows do not match.
    std::optional<SendModeSheet> ReadSendModeSheet(const QString& path);
    QCheckBox* MakeColumnBox(int column, const QString& name, QWidget* boxArea);
    void FillSendModeGrid(const SendModeSheet& sheet, QList<QCheckBox*>& columnBoxes, StringGridModel& grid,
                          QComboBox* senderColumns, QComboBox* receiverColumns, QWidget* boxArea);

    // Adds the number to the taken list; false when it was there already.
    bool TakePhone(const QString& key);
    bool BalanceStop(int cap, int accepted) const;
    // An import's start and end of the rows it writes into the address grid.
    void BeginGridRows(int firstRow);
    void FlushGridRows(AddressGridModel& grid);
    // Room in the grid and the taken list for the rows an import expects to accept.
    void ReserveRows(AddressGridModel& grid, int rows);
    // One row of a workbook import: the two fields in the column order, the phone's number
    // form read, then "?", "-" and "." removed from both.
    void ImportWorkbookRow(AddressGridModel& grid, const QList<QStringView>& cells, int order, int& duplicates,
                           int& accepted);
    // Takes a checked number (its key as stored, and the key's TakenNumbers::AsInteger or 0).
    // Whether it is a duplicate is settled a few rows later (SettleRows), so that the look-ups
    // of several rows overlap; until then the row counts in accepted and the held characters.
    void AddKeyToGrid(AddressGridModel& grid, QStringView name, QStringView key, quint64 integer, int& duplicates,
                      int& accepted);
    // Looks up the numbers of the rows taken since the last call, in their order: a
    // duplicate's row goes, and accepted and the held characters no longer count it.
    void SettleRows(int& duplicates, int& accepted);
    static QString WithNotes(const QString& summary, const ImportNotes& notes);

    ExcelAutomation* m_excel = nullptr;
    int m_firstGridRow = 0;  // where AddRowToGrid writes the first accepted row
    int m_writtenRows = 0;   // accepted rows already in the grid
    qsizetype m_heldChars = 0; // characters of the accepted rows
    bool m_allowDuplicates = false;
    ImportedRows m_pendingRows; // accepted rows not yet in the grid
    // The last rows of m_pendingRows whose numbers are not yet looked up.
    qsizetype m_unsettledRows = 0;
    // A row's name while it is cleaned, kept from row to row for its room.
    QString m_nameText;
    bool m_excelOpen = false;
};
