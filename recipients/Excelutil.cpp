// The spreadsheet object: the file choice, the progress overlay, the balance and the duplicate
// rule of the main window, and the messages around the jobs of the pieces without widgets.
#include "recipients/Excelutil.h"

#include "platform/CodeSite.h"
#include "recipients/Clipboardpaste.h"
#include "recipients/Eventpump.h"
#include "recipients/Excelconverte.h"
#include "recipients/Filechoice.h"
#include "recipients/Importlimits.h"
#include "recipients/Importtext.h"
#include "recipients/Mergecolumns.h"
#include "recipients/Recipientimport.h"
#include "recipients/Workbookexport.h"
#include "service/Inimodule.h"
#include "service/Systemutil.h"
#include "widgets/Mainwindowaccess.h"
#include "xls/XlsReader.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <exception>

// These user messages reach the user only through ShowMessage, so a hook set with SetMessageHook
// receives them as written. Tell maps every SheetTrouble except None to one of the first five.
const QString CExcelUtil::kXlsUnreadable = QStringLiteral(
    "엑셀이 열려 있거나 옳바르지 않은 엑셀 파일입니다.\n해당 파일에 엑셀프로그램을 닫으시고 재 시도 바랍니다.");
const QString CExcelUtil::kWrongFormat =
    QStringLiteral("잘못된 형식에 엑셀 파일일수 있습니다.\n엑셀파일을 확인 후 다시 시도 바랍니다.");
const QString CExcelUtil::kExportFailed = QStringLiteral("엑셀 파일을 저장하지 못했습니다.");
const QString CExcelUtil::kPasswordProtected =
    QStringLiteral("암호가 설정된 엑셀 파일은 열 수 없습니다.\n엑셀에서 암호를 해제하고 저장한 후 다시 시도 바랍니다.");
const QString CExcelUtil::kEmptySheet = QStringLiteral(
    "엑셀 파일의 첫 번째 시트에 불러올 내용이 없습니다.\n불러올 목록을 첫 번째 시트에 두고 다시 시도 바랍니다.");
const QString CExcelUtil::kConversionFailed = QStringLiteral("CSV파일변환에 실패했습니다.");
const QString CExcelUtil::kConversionTooLong = QStringLiteral(
    "파일 변환이 너무 오래 걸려 중단했습니다.\n엑셀파일을 확인 후 다시 시도 바랍니다.");
const QString CExcelUtil::kBalanceShort =
    QStringLiteral("잔액이 부족하여 모든 연락처를 불러오지 못했습니다.\n\n충전 후 사용해주세요.");
const QString CExcelUtil::kWorkbookDone = QStringLiteral("엑셀정보 불러오기를 마쳤습니다.");
const QString CExcelUtil::kTextDone = QStringLiteral("텍스트파일 불러오기 완료.");
const QString CExcelUtil::kPasteDone = QStringLiteral("엑셀 붙여넣기 주소록 추가 완료.");
const QString CExcelUtil::kMergeLoaded = QStringLiteral(
    "엑셀파일 불러오기를 완료 했습니다.\n\n하단 수신번호 선택하시면\n중복 전화번호 및 잘못된 번호 검사를 실시합니다.");
const QString CExcelUtil::kMergeUnsupported =
    QStringLiteral("지원되지 않는 문서형식입니다. 문서를 확인하신후 이용하여 주십시요.");
const QString CExcelUtil::kMergeBadWorkbook =
    QStringLiteral("올바르지않은 엑셀파일 입니다. 엑셀파일을 확인하신후 다시 이용하여 주십시요.");
const QString CExcelUtil::kMergeCleaned = QStringLiteral("엑셀파일 정리를 완료 했습니다.");
// WithNotes fills %1 with the count of cut rows, then %2 and %3 with the grouped cell cap and line
// cap, in that order.
const QString CExcelUtil::kCutNote =
    QStringLiteral("\n\n※ 너무 긴 내용이 있는 %1건은 앞부분만 읽었습니다.\n(한 칸 최대 %2자, 한 줄 최대 %3자)");
const QString CExcelUtil::kFullNote = QStringLiteral("\n\n※ 한 번에 불러올 수 있는 양을 넘어 여기까지만 불러왔습니다.");
// WithNotes fills %1 with the grouped count of replaced characters.
const QString CExcelUtil::kReplacedNote =
    QStringLiteral("\n\n※ 파일에서 읽을 수 없는 글자 %1개는 '\uFFFD'로 바꾸어 읽었습니다.");
// %1 is the grouped count of columns holding values and %2 the count kept; WithNotes adds this
// note only when the first is larger.
const QString CExcelUtil::kColumnsCutNote =
    QStringLiteral("\n\n※ 값이 있는 열이 %1개로 너무 많아 앞의 %2개 열만 불러왔습니다.");
// OnColumnVariableClick reads this dynamic property; a box without it gives an empty title and is
// simply unticked.
const char* const CExcelUtil::kColumnNameProperty = "columnName";

namespace {

// These hooks are shared by every CExcelUtil in the process. An empty std::function means the main
// window's behaviour is used, so a hook set once applies to all instances until replaced.
CExcelUtil::MessageHook g_messageHook;
CExcelUtil::BalanceCap g_balanceCap;

// The cap is asked for at the start of each import, so every load uses the balance as it stands at
// that moment.
int CurrentBalanceCap() { return g_balanceCap ? g_balanceCap() : MainWindowAccess::Get().SendableLimit(); }

// The progress overlay over the main window while a long loop runs, hidden however it ends.
class ProgressShown
{
public:
    // The overlay is shown on construction and hidden on destruction, so an early return or an
    // exception still takes it down. Copying is deleted so that one overlay is never hidden twice.
    ProgressShown() { MainWindowAccess::Get().ShowProgress(MainWindowAccess::Get().Window()); }
    ~ProgressShown() { MainWindowAccess::Get().HideProgress(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;
};

// The clipboard is emptied when a paste that held lines ends, however it ends.
class ClipboardCleared
{
public:
    // The clipboard must outlive this guard, since the destructor clears it through the stored
    // pointer.
    explicit ClipboardCleared(QClipboard* clipboard) : m_clipboard(clipboard) {}
    ~ClipboardCleared() { m_clipboard->clear(); }
    ClipboardCleared(const ClipboardCleared&) = delete;
    ClipboardCleared& operator=(const ClipboardCleared&) = delete;

private:
    QClipboard* m_clipboard;
};

// "#,##0" whatever the locale.
QString Grouped(qsizetype n)
{
    // Commas are inserted from the right every three digits. For example, 1234567 becomes
    // "1234,567" at position 4, then "1,234,567" at position 1, and the loop stops when the
    // position drops below 1.
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

} // namespace

// The hook is moved in; passing an empty function restores the main-window default.
void CExcelUtil::SetMessageHook(MessageHook hook) { g_messageHook = std::move(hook); }

void CExcelUtil::SetBalanceCap(BalanceCap cap) { g_balanceCap = std::move(cap); }

// ---- construction, log, Excel, file choice ----

CExcelUtil::CExcelUtil()
{
    // The logger's counters are zeroed before InitExcelObject runs, because m_reader was
    // constructed with a reference to m_logger.
    m_logger.m_warnings = 0;
    m_logger.m_errors = 0;
    InitExcelObject();
    // The log file is named from the current date and time and placed in the documents folder. A
    // failed open is reported to CodeSite along with the path, and construction still completes.
    const QString path = GetMyDocumentsPath(FileLogger::FileName(QDateTime::currentDateTime()));
    if (!m_logger.Open(path)) {
        CodeSite::SendError(QStringLiteral("Failed to file logger open file"));
        CodeSite::SendError(path);
    }
}

CExcelUtil::~CExcelUtil()
{
    CodeSite::SendMsg(QStringLiteral("CExcelUtil::~CExcelUtil()"));
    // Teardown order: Excel is closed and the rows are dropped before the logger is closed last.
    CloseExcelFile();
    m_rows.clear();
    m_logger.Close();
}

void CExcelUtil::InitExcelObject() { m_reader.InitExcelObject(); }

void CExcelUtil::WriteLog(const QString& text) { m_logger.Log(text); }

void CExcelUtil::OpenExcelFile(const QString& fileName, bool visible)
{
    CodeSiteMethod method("CExcelUtil::OpenExcelFile");
    Q_UNUSED(visible); // Excel always runs hidden for the program
    // The flag becomes true when the reader's Excel open returns false; a later OpenWorkbook
    // resets it to false before trying again.
    m_isLibraryLoadMode = !m_reader.OpenExcelFile(fileName);
}

void CExcelUtil::CloseExcelFile() { m_reader.CloseExcelFile(); }

QString CExcelUtil::OpenFile(bool spreadsheet)
{
    CodeSiteMethod method("CExcelUtil::OpenFile");
    return FileChoice::Open(spreadsheet);
}

QString CExcelUtil::OpenWorkbook(const QString& fileName)
{
    // The reset stops a failed earlier open from deciding this load; OpenExcelFile sets the flag
    // again.
    m_isLibraryLoadMode = false;
    const QString path = fileName.isEmpty() ? OpenFile(true) : fileName;
    if (path.isEmpty())
        return {};
    OpenExcelFile(path, false);
    // IniMod may be null, and then nothing is remembered. Only the folder plus a separator is
    // stored, so "/home/u/a.xlsx" is saved as "/home/u" followed by the separator.
    if (IniMod)
        IniMod->WritePreference(QStringLiteral("ExcelPath"), QFileInfo(path).absolutePath() + QDir::separator());
    return path;
}

// ---- messages ----

void CExcelUtil::ShowMessage(const QString& text) const
{
    // A hook takes priority over the main window's toast.
    if (g_messageHook)
        g_messageHook(text);
    else
        MainWindowAccess::Get().ShowToast(text);
}

void CExcelUtil::Tell(SheetTrouble trouble) const
{
    // Each case returns on its own; None shows nothing, so callers can pass any trouble without
    // checking it first.
    switch (trouble) {
    case SheetTrouble::None:
        return;
    case SheetTrouble::XlsUnreadable:
        ShowMessage(kXlsUnreadable);
        return;
    case SheetTrouble::WrongFormat:
        ShowMessage(kWrongFormat);
        return;
    case SheetTrouble::PasswordProtected:
        ShowMessage(kPasswordProtected);
        return;
    case SheetTrouble::EmptySheet:
        ShowMessage(kEmptySheet);
        return;
    case SheetTrouble::ConversionTooLong:
        ShowMessage(kConversionTooLong);
        return;
    }
}

void CExcelUtil::ReportBalanceShort() const
{
    ShowMessage(kBalanceShort);
    // The balance is refreshed after the message is shown, so the main window displays the amount
    // that stopped the import.
    MainWindowAccess::Get().RefreshBalance(false);
}

void CExcelUtil::ReportExportFailed(const QString& error) const
{
    // The kit's reason is for the log; the user reads Korean only.
    CodeSite::SendError(QStringLiteral("CExcelUtil::Export ") + error);
    ShowMessage(kExportFailed);
}

QString CExcelUtil::WithNotes(const QString& summary, const ImportNotes& notes)
{
    // Notes are appended in a fixed order: cut rows, full, replaced characters, then left-out
    // columns. Each note appears only when its count or flag calls for it.
    QString text = summary;
    if (notes.cutRows > 0)
        text +=
            kCutNote.arg(notes.cutRows).arg(Grouped(ImportLimits::kMaxCellChars), Grouped(ImportLimits::kMaxLineChars));
    if (notes.full)
        text += kFullNote;
    if (notes.replaced > 0)
        text += kReplacedNote.arg(Grouped(notes.replaced));
    if (notes.valueColumns > notes.keptColumns)
        text += kColumnsCutNote.arg(Grouped(notes.valueColumns), Grouped(notes.keptColumns));
    return text;
}

QString CExcelUtil::Summary(const QString& head, const char* format, const ImportSummary& summary)
{
    // The format must hold four integer conversions, which are filled in the order total,
    // accepted, invalid, duplicates. The notes are then appended after the formatted counts.
    return WithNotes(
        head + QString::asprintf(format, summary.total, summary.accepted, summary.Invalid(), summary.duplicates),
        summary.notes);
}

// ---- reading ----

OpenedSheet CExcelUtil::OpenRows(const QString& fileName, bool isXls, int maxCells,
                                 const std::function<void()>& partHook)
{
    OpenedSheet opened = m_reader.OpenRows(fileName, isXls, maxCells, partHook);
    // The sheet and cell counts are taken only when Excel read the rows; otherwise the members
    // keep whatever the caller left in them.
    if (opened.throughExcel) {
        m_sheetCount = opened.sheetCount;
        m_lineCount = opened.cellCount;
    }
    return opened;
}

QStringList& CExcelUtil::PrePareExcel(const QString& fileName, bool isXls)
{
    CodeSiteMethod method("CExcelUtil::PrePareExcel");
    // The list is cleared first, so a failed open returns an empty list. The returned reference is
    // to the member itself, so the caller sees its later changes.
    m_rows.clear();
    const OpenedSheet opened = OpenRows(fileName, isXls, 0);
    if (!opened.rows) {
        Tell(opened.trouble);
        return m_rows;
    }
    m_rows = ReadLines(*opened.rows);
    // The reader supplies the trouble to report when the sheet opened but gave no lines.
    if (m_rows.isEmpty())
        Tell(opened.ifEmpty);
    if (!opened.throughExcel)
        m_lineCount = int(m_rows.size()); // through Excel it is the range's cell count
    m_rowCount = opened.rows->ReportedRows();
    m_columnCount = opened.rows->ColumnCount();
    return m_rows;
}

void CExcelUtil::LoadXlsxByConverter(const QString& fileName)
{
    CExcelConverte converter;
    // LoadXlsx returns the number of rows it read, and that one number is used as both the line
    // count and the row count.
    const int rows = converter.LoadXlsx(fileName, m_rows, m_columnCount);
    m_lineCount = rows;
    m_rowCount = rows;
}

bool CExcelUtil::IsEmptyRow(const TabulonRecord* record) { return RecordValueCount(record) == 0; }

QString CExcelUtil::ConvertExcelToCsv(const QString& fileName, QString* failure)
{
    CodeSiteMethod method("CExcelUtil::ConvertExcelToCsv");
    // OpenExcelFile runs first so that m_reader.Excel() hands the converter the workbook. The
    // overlay and the event pump stay alive until the function returns, which keeps the window
    // responsive during the conversion.
    OpenExcelFile(fileName, false);
    ProgressShown progress;
    EventPump pump(EventPump::kImportIntervalMs);
    CExcelConverte converter;
    const QString csv = converter.ConvertToCsv(fileName, m_reader.Excel(), pump.LookHook());
    // The failure text is set only when no CSV exists. A password-protected file is named first,
    // then a conversion that ran too long, and otherwise the generic failure is used.
    if (failure && (csv.isEmpty() || !QFileInfo::exists(csv)))
        *failure = XlsKit::XlsReader::IsPasswordProtected(fileName)                    ? kPasswordProtected
                   : converter.LastOutcome() == CExcelConverte::Outcome::TooLong ? kConversionTooLong
                                                                                  : kConversionFailed;
    return csv;
}

// ---- recipient import ----

void CExcelUtil::LoadExcelToAddressGrid(AddressGridModel& grid, const QString& fileName, bool skipOpen)
{
    CodeSiteMethod method("CExcelUtil::LoadExcelToAddressGrid");
    m_isLibraryLoadMode = false;
    // With skipOpen the name is used as given, without opening Excel or remembering the folder; an
    // empty name is not rejected here.
    const QString path = skipOpen ? fileName : OpenWorkbook(fileName);
    if (!skipOpen && path.isEmpty())
        return;
    ProgressShown progress;
    // The counts are zeroed so that figures from an earlier load do not survive a failed read.
    m_sheetCount = m_columnCount = m_rowCount = m_lineCount = 0;
    RecipientImport import(grid);
    // Only the first two cells of a row are ever used.
    const OpenedSheet opened = OpenRows(path, SheetReader::IsXlsName(path), 2, import.PartHook());
    // Excel is closed right after reading, before the import, so the workbook is released even
    // when no rows came out.
    CloseExcelFile();
    if (!opened.rows) {
        Tell(opened.trouble);
        return;
    }
    const ImportSummary summary =
        import.Workbook(*opened.rows, CurrentBalanceCap(), MainWindowAccess::Get().IsDuplicateSendAllowed());
    switch (summary.end) {
    case ImportSummary::End::NoRows:
        Tell(opened.ifEmpty);
        return;
    case ImportSummary::End::BalanceShort:
        ReportBalanceShort();
        return;
    case ImportSummary::End::Done:
        // On success m_lineCount becomes the summary's total rather than the reader's count.
        m_lineCount = summary.total;
        ShowMessage(Summary(kWorkbookDone,
                            "\n\n[전체  : %d 건] [정상 : %d 건]\n[잘못된번호 : %d 건] [중복된 번호 : %d 건]", summary));
        return;
    }
}

void CExcelUtil::LoadTextFile(AddressGridModel& grid, const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::LoadTextFile");
    const QString path = fileName.isEmpty() ? OpenFile(false) : fileName;
    // The overlay comes up before the empty-path check; its destructor still hides it on that
    // early return.
    ProgressShown progress;
    if (path.isEmpty())
        return;
    const QString mode = IniMod ? IniMod->ReadPreference(QStringLiteral("select_splitmode"), QString()) : QString();
    // A stored "0" selects tab as the separator; any other value, including a missing preference
    // or IniMod being null, selects comma.
    const QChar separator = mode == QStringLiteral("0") ? u'\t' : u',';
    RecipientImport import(grid);
    const ImportSummary summary =
        import.TextFile(path, separator, CurrentBalanceCap(), MainWindowAccess::Get().IsDuplicateSendAllowed());
    if (summary.end == ImportSummary::End::BalanceShort) {
        ReportBalanceShort();
        return;
    }
    ShowMessage(Summary(kTextDone, "\n[전체:%d], [정상:%d][잘못된번호:%d] [중복번호:%d]", summary));
    // The path is remembered only when the import did not stop for lack of balance.
    if (IniMod)
        IniMod->WritePreference(QStringLiteral("TextFilePath"), QFileInfo(path).absoluteFilePath());
}

int CExcelUtil::PasteFromClipboard(PasteGrid& grid)
{
    CodeSiteMethod method("CExcelUtil::PasteFromClipboard");
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    // When there is no line the clipboard is left untouched and 0 is returned.
    if (!ClipboardPaste::HasLine(text))
        return 0;
    // The guard is declared before the overlay, so on exit the overlay is hidden first and the
    // clipboard cleared afterwards.
    ClipboardCleared cleared(clipboard);
    ProgressShown progress;
    int order = 0;
    // Paste sets order to the grid's column order; it stays 0 if Paste does not set it.
    const ImportSummary summary = ClipboardPaste::Paste(grid, text, CurrentBalanceCap(), order);
    ShowMessage(Summary(kPasteDone, "\n[전체:%d], [정상:%d][잘못된번호:%d] [중복번호:%d]", summary));
    return order;
}

// ---- merge send ----

int CExcelUtil::OpenExcelForSendMode(IMergeSheetTarget& target, const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::OpenExcelForSendMode");
    const QString path = OpenWorkbook(fileName);
    if (path.isEmpty())
        return 0;
    // The merge columns and the compose text keep the tokens of an earlier workbook.
    target.ClearColumns();
    ProgressShown progress;
    try {
        // The counts are zeroed before reading, so a read that fails or throws leaves no stale
        // figures.
        m_sheetCount = m_columnCount = m_rowCount = m_lineCount = 0;
        std::optional<MergeSheet> sheet = ReadSendModeSheet(path);
        CloseExcelFile();
        if (!sheet)
            return 0;
        // Both values are copied out before the sheet is moved into the target, because the
        // moved-from sheet cannot be read afterwards.
        const bool balanceShort = sheet->balanceShort;
        const ImportNotes notes = sheet->notes;
        target.ShowSheet(std::move(*sheet));
        m_rows.clear();
        if (balanceShort) {
            // The rows the balance pays for stay in the grid.
            ReportBalanceShort();
            return 1;
        }
        ShowMessage(WithNotes(kMergeLoaded, notes));
        return 1;
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("CExcelUtil::OpenExcelForSendMode"), e);
        CloseExcelFile();
        ShowMessage(kMergeBadWorkbook);
        return 0;
    }
}

std::optional<MergeSheet> CExcelUtil::ReadSendModeSheet(const QString& path)
{
    EventPump pump(0);
    // No more columns than the merge takes are ever read; the source still tells how wide
    // the sheet is.
    const OpenedSheet opened =
        OpenRows(path, SheetReader::IsXlsName(path), ImportLimits::kMaxMergeColumns, pump.LookHook());
    if (!opened.rows) {
        Tell(opened.trouble);
        return std::nullopt;
    }
    // MergeSheet::Read takes the pump so it can keep the window responsive while reading rows.
    MergeSheet sheet = MergeSheet::Read(*opened.rows, CurrentBalanceCap(), pump);
    if (sheet.problem == MergeSheet::Problem::NoRows) {
        Tell(opened.ifEmpty);
        return std::nullopt;
    }
    // Both counts are recorded before the mismatch check, so they describe the sheet even when it
    // is refused.
    m_rowCount = sheet.reportedRows;
    m_lineCount = sheet.readRows;
    if (sheet.problem == MergeSheet::Problem::RowsMismatch) {
        ShowMessage(kMergeUnsupported);
        // Pending events are run right after the message and before the load is abandoned.
        QCoreApplication::processEvents();
        return std::nullopt;
    }
    m_columnCount = sheet.columnCount;
    return sheet;
}

void CExcelUtil::OnColumnVariableClick(QCheckBox* box)
{
    CodeSiteMethod method("CExcelUtil::OnColumnVariableClick");
    const QString title = box->property(kColumnNameProperty).toString();
    // An untitled box is forced back to unticked and nothing else changes.
    if (title.isEmpty()) {
        box->setChecked(false);
        return;
    }
    MainWindowAccess& main = MainWindowAccess::Get();
    // The placeholder is cleared before the memo text is read and rewritten.
    main.ClearMemoPlaceholder();
    // Ticked and Unticked each return a new memo and column list, and both are written back
    // together so the memo and the merge columns stay in step.
    const MergeColumns::Edit edit = box->isChecked()
                                        ? MergeColumns::Ticked(main.MemoText(), main.MergeColumns(), title)
                                        : MergeColumns::Unticked(main.MemoText(), main.MergeColumns(), title);
    main.SetMemoText(edit.memo);
    main.SetMergeColumns(edit.columns);
}

void CExcelUtil::CleanReceiverColumn(StringGridModel& grid, const QComboBox& receiverColumns,
                                     const QCheckBox& duplicate)
{
    CodeSiteMethod method("CExcelUtil::CleanReceiverColumn");
    const MergeColumns::ReceiverCheck check =
        MergeColumns::CleanReceiverColumn(grid, receiverColumns.currentIndex(), duplicate.isChecked());
    // The counts in this message appear in a different order from Summary's: duplicates come
    // before invalid numbers.
    ShowMessage(kMergeCleaned
                + QString::asprintf("\n\n[전체 : %d건], [정상 : %d건] [중복번호 : %d건] [잘못된 번호 : %d건]",
                                    check.total, check.Valid(), check.duplicates, check.invalid));
}

// ---- number checks and exports ----

bool CExcelUtil::IsMobileNumber(QStringView phone) { return ImportText::IsMobileNumber(phone); }

bool CExcelUtil::IsNumeric(const QString& text) { return ImportText::IsNumeric(text); }

void CExcelUtil::SplitFirstField(QString& line, QString& field, QChar separator)
{
    ImportText::SplitFirstField(line, field, separator);
}

void CExcelUtil::ExportAddressBook(const QList<QStringList>& listRows, const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::ExportAddressBook");
    QString error;
    // On failure the kit's error text goes to the log, and the user sees only kExportFailed.
    if (!WorkbookExport::AddressBook(listRows, fileName, &error))
        ReportExportFailed(error);
}

void CExcelUtil::ExportDenyList(const QList<QStringList>& listRows, const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::ExportDenyList");
    QString error;
    // The deny list follows the same path as the address book: the error is logged and the user
    // sees only kExportFailed.
    if (!WorkbookExport::DenyList(listRows, fileName, &error))
        ReportExportFailed(error);
}
