#include "Excelutil.h"

#include "CodeSite.h"
#include "Excelautomation.h"
#include "Excelconverte.h"
#include "Filedialogs.h"
#include "Inimodule.h"
#include "Mainwindowaccess.h"
#include "Sheetrowsource.h"
#include "Systemutil.h"
#include "Tabulonbinding.h"
#include "XlsKit.h"
#include "XlsReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>


#include <cerrno>
#include <cmath>
#include <cstring>

const QString CExcelUtil::kXlsUnreadable = QStringLiteral(
    "엑셀이 열려 있거나 옳바르지 않은 엑셀 파일입니다.\n해당 파일에 엑셀프로그램을 닫으시고 재 시도 바랍니다.");
const QString CExcelUtil::kWrongFormat = QStringLiteral(
    "잘못된 형식에 엑셀 파일일수 있습니다.\n엑셀파일을 확인 후 다시 시도 바랍니다.");
const QString CExcelUtil::kExportFailed = QStringLiteral("엑셀 파일을 저장하지 못했습니다.");
const QString CExcelUtil::kPasswordProtected = QStringLiteral(
    "암호가 설정된 엑셀 파일은 열 수 없습니다.\n엑셀에서 암호를 해제하고 저장한 후 다시 시도 바랍니다.");
const QString CExcelUtil::kEmptySheet = QStringLiteral(
    "엑셀 파일의 첫 번째 시트에 불러올 내용이 없습니다.\n불러올 목록을 첫 번째 시트에 두고 다시 시도 바랍니다.");

namespace {

CExcelUtil::FileChooser g_chooser;
CExcelUtil::MessageHook g_messageHook;

QString ChooseWithDialog(const QString& filter, const QString& folder)
{
    return FileDialogs::AskOpenFile(MainWindowAccess::Get().Window(), QStringLiteral("OpenDialogExcel"), QString(),
                                    filter, folder);
}

QString FolderOf(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QFileInfo(path).absolutePath();
}

} // namespace

// ---- FileLogger ----

bool FileLogger::Open(const QString& path)
{
    m_file.setFileName(path);
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    m_open = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text, ownerOnly);
    if (!m_open)
        return false;
    // A file of an earlier run keeps its mode when truncated: it is narrowed as well.
    if (!MakeOwnerOnly(m_file)) {
        m_file.close();
        m_open = false;
        return false;
    }
    WriteLine(QStringLiteral("Za Vide Rividi, version ") + QStringLiteral("1.0.5.6"));
    WriteLine(QStringLiteral("Log file created"));
    WriteLine(QString());
    return true;
}

void FileLogger::WriteLine(const QString& line)
{
    if (!m_open)
        return;
    m_file.write(line.toUtf8());
    m_file.write("\n");
    m_file.flush();
}

void FileLogger::Close()
{
    if (!m_open)
        return;
    WriteLine(QString());
    WriteLine(QString());
    WriteLine(QString::number(m_warnings) + QStringLiteral(" warnings"));
    WriteLine(QString::number(m_errors) + QStringLiteral(" errors"));
    m_file.close();
    m_open = false;
}

// ---- CExcelUtil: construction, log, Excel ----

void CExcelUtil::SetFileChooser(FileChooser chooser) { g_chooser = std::move(chooser); }

QString CExcelUtil::ChooseFile(const QString& filter, const QString& folder)
{
    return g_chooser ? g_chooser(filter, folder) : ChooseWithDialog(filter, folder);
}
void CExcelUtil::SetMessageHook(MessageHook hook) { g_messageHook = std::move(hook); }

QString CExcelUtil::LogFileName(const QDateTime& time)
{
    const QLocale locale = QLocale::system();
    const QString ampm = time.time().hour() < 12 ? locale.amText() : locale.pmText();
    const QString stamp = QStringLiteral("(") + ampm + QStringLiteral(")_") + time.toString(QStringLiteral("HH"));
    return QStringLiteral("QuillonLog_%1.txt").arg(stamp);
}

CExcelUtil::CExcelUtil()
{
    m_logger.m_warnings = 0;
    m_logger.m_errors = 0;
    InitExcelObject();
    const QString path = GetMyDocumentsPath(LogFileName(QDateTime::currentDateTime()));
    if (!m_logger.Open(path))
    {
        CodeSite::SendError(QStringLiteral("Failed to file logger open file"));
        CodeSite::SendError(path);
    }
}

CExcelUtil::~CExcelUtil()
{
    CodeSite::SendMsg(QStringLiteral("CExcelUtil::~CExcelUtil()"));
    CloseExcelFile();
    m_takenPhones.Clear();
    m_rows.clear();
    m_logger.Close();
}

void CExcelUtil::InitExcelObject()
{
    m_excel = &ExcelAutomation::Instance();
    m_excelOpen = false;
}

void CExcelUtil::WriteLog(const QString& text)
{
    // The line starts with the system's text for "access denied", as the log always did.
    const QString system = QString::fromLocal8Bit(std::strerror(EACCES));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("[yyyyMMdd_HH:mm:ss] "));
    const QString line = system + QLatin1Char(':') + stamp + text;
    m_logger.WriteLine(line);
    CodeSite::SendMsg(line);
}

void CExcelUtil::OpenExcelFile(const QString& fileName, bool visible)
{
    CodeSiteMethod method("CExcelUtil::OpenExcelFile");
    Q_UNUSED(visible); // Excel always runs hidden for the program
    CodeSite::Send(QStringLiteral("CExcelUtil::OpenExcelFile() fileName :"), fileName);
    if (!m_excel)
        InitExcelObject();
    WriteLog(QStringLiteral("Pre connect..."));
    if (!m_excel->OpenWorkbook(fileName))
    {
        WriteLog(QStringLiteral("Connect Exception ..."));
        WriteLog(QStringLiteral("Not install Exception..."));
        CloseExcelFile();
        m_isLibraryLoadMode = true;
        return;
    }
    WriteLog(QStringLiteral("After set_Visible..."));
    WriteLog(QStringLiteral("After set_DisplayAlerts..."));
    WriteLog(QStringLiteral("After ConnectTo...: ") + fileName);
    WriteLog(QStringLiteral("After ConnectTo get_Item one..."));
    m_excelOpen = true;
    m_isLibraryLoadMode = false;
}

void CExcelUtil::CloseExcelFile()
{
    CodeSite::EnterMethod(QStringLiteral("CExcelUtil::CloseExcelFile(_)"));
    if (m_excel && m_excelOpen)
        m_excel->Close();
    m_excelOpen = false;
    m_excel = nullptr;
    CodeSite::ExitMethod(QStringLiteral("CExcelUtil::CloseExcelFile()"));
}

QString CExcelUtil::OpenFile(bool spreadsheet)
{
    CodeSiteMethod method("CExcelUtil::OpenFile");
    const QString filter = spreadsheet ? QStringLiteral("EXCEL files (*.xls *.xlsx *.csv *.txt)")
                                       : QStringLiteral("Text files (*.txt)");
    const QString key = spreadsheet ? QStringLiteral("ExcelPath") : QStringLiteral("TextFilePath");
    const QString folder = IniMod ? FolderOf(IniMod->ReadPreference(key, QString())) : QString();
    const QString chosen = ChooseFile(filter, folder);
    if (chosen.isEmpty())
    {
        CodeSite::SendWarning(QStringLiteral("OpenDialogExcel canceled..."));
        return {};
    }
    QCoreApplication::processEvents();
    if (!QFileInfo::exists(chosen))
    {
        CodeSite::SendError(QStringLiteral("Not Found File = ") + chosen);
        return {};
    }
    return chosen;
}

void CExcelUtil::ShowMessage(const QString& text) const
{
    if (g_messageHook)
        g_messageHook(text);
    else
        MainWindowAccess::Get().ShowToast(text);
}

QString CExcelUtil::XlsNumberText(double value)
{
    // A phone column stored as numbers must keep its digits, never become "1.01e+09".
    return XlsKit::NumberText(value);
}

bool CExcelUtil::IsXlsName(const QString& fileName)
{
    return QFileInfo(fileName).fileName().endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive);
}

// ---- reading ----

namespace {

// The first sheet of an .xls workbook as the XLS kit's reader gives it (every text of the
// sheet, within the reader's own caps), to its last row and column that hold a value, the
// first columns only when fewer are wanted: blank cells far out (a formatted cell at IV65536)
// make no rows and no columns.
class XlsSheetRows : public SheetRowSource
{
public:
    // Null when the reader refuses the file; its reason goes to the log.
    static std::unique_ptr<XlsSheetRows> Open(const QString& fileName, int maxCells)
    {
        std::unique_ptr<XlsSheetRows> rows(new XlsSheetRows(maxCells));
        QString error;
        if (!XlsKit::XlsReader::ReadFile(fileName, &rows->m_sheet, &error))
        {
            CodeSite::SendError(QStringLiteral("CExcelUtil::PrePareExcel ") + error);
            return nullptr;
        }
        rows->m_rowCount = rows->m_sheet.ValueRowCount();
        rows->m_columnCount = rows->m_valueColumns = rows->m_sheet.ValueColumnCount();
        return rows;
    }

    bool NextRow(QList<QStringView>& cells) override
    {
        cells.clear();
        if (m_next >= m_rowCount)
            return false;
        const int index = m_next++;
        const QStringList& row = m_sheet.rows.at(index);
        int columns = m_sheet.RowValueCount(index);
        if (m_maxCells > 0)
            columns = std::min(columns, m_maxCells);
        bool cut = false;
        for (int c = 0; c < columns; ++c)
        {
            const QStringView text = row.at(c);
            cut |= text.size() > ImportLimits::kMaxCellChars;
            cells.append(text.left(ImportLimits::kMaxCellChars));
        }
        m_cutRows += cut;
        return true;
    }
    int ReportedRows() const override { return m_rowCount; }

private:
    explicit XlsSheetRows(int maxCells) : m_maxCells(maxCells) {}

    XlsKit::XlsFirstSheet m_sheet;
    int m_maxCells;
    int m_rowCount = 0;
    int m_next = 0;
};

} // namespace

QStringList& CExcelUtil::PrePareExcel(const QString& fileName, bool isXls)
{
    CodeSiteMethod method("CExcelUtil::PrePareExcel");
    m_rows.clear();
    const bool throughExcel = !m_isLibraryLoadMode && m_excelOpen;
    const std::unique_ptr<SheetRowSource> rows = OpenRows(fileName, isXls, 0);
    if (!rows)
        return m_rows;
    QList<QStringView> cells;
    qsizetype held = 0;
    while (held < ImportLimits::kMaxImportChars && rows->NextRow(cells))
    {
        m_rows.append(JoinCells(cells));
        held += m_rows.last().size();
    }
    if (m_rows.isEmpty() && !rows->EmptyMessage().isEmpty())
        ShowMessage(rows->EmptyMessage());
    if (!throughExcel)
        m_lineCount = int(m_rows.size()); // through Excel it is the range's cell count
    m_rowCount = rows->ReportedRows();
    m_columnCount = rows->ColumnCount();
    return m_rows;
}

std::unique_ptr<SheetRowSource> CExcelUtil::OpenRows(const QString& fileName, bool isXls, int maxCells,
                                                     const std::function<void()>& partHook)
{
    if (m_isLibraryLoadMode || !m_excelOpen)
        return OpenLibraryRows(fileName, isXls, maxCells, partHook);
    CodeSite::SendMsg(QStringLiteral("CExcelUtil::PrePareExcel open excel mode"));
    ExcelAutomation::UsedRange range;
    if (!m_excel->ReadUsedRange(range))
        return nullptr;
    m_sheetCount = range.sheetCount;
    m_lineCount = range.cellCount;
    // The count only: the log never holds what the cells say.
    CodeSite::Send(QStringLiteral("CExcelUtil::PrePareExcel lines"), range.lines.size());
    return std::make_unique<LinesSheetRows>(range.lines, range.rowCount, range.columnCount, maxCells);
}

std::unique_ptr<SheetRowSource> CExcelUtil::OpenLibraryRows(const QString& fileName, bool isXls, int maxCells,
                                                            const std::function<void()>& partHook)
{
    CodeSite::SendMsg(QStringLiteral("CExcelUtil::PrePareExcel m_isLibraryLoadMode is true "));
    CloseExcelFile();
    if (isXls)
    {
        std::unique_ptr<SheetRowSource> rows = XlsSheetRows::Open(fileName, maxCells);
        if (!rows)
            ShowMessage(XlsKit::XlsReader::IsPasswordProtected(fileName) ? kPasswordProtected : kXlsUnreadable);
        else
            rows->SetEmptyMessage(kEmptySheet);
        return rows;
    }
    if (QFileInfo(fileName).fileName().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
    {
        auto reader = std::make_unique<TextFileReader>();
        reader->SetPartHook(partHook);
        if (!reader->Open(fileName))
        {
            ShowMessage(kWrongFormat);
            return nullptr;
        }
        auto rows = std::make_unique<TextSheetRows>(std::move(reader), maxCells);
        rows->SetEmptyMessage(kWrongFormat);
        return rows;
    }
    if (std::unique_ptr<XlsxSheetRows> rows = XlsxSheetRows::Open(fileName, maxCells))
    {
        CodeSite::Send(QStringLiteral("CExcelUtil::PrePareExcel sheet count = "), rows->SheetCount());
        CodeSite::SendNote(QStringLiteral("CExcelUtil::PrePareExcel tRecord Count = ")
                           + QString::number(rows->ReportedRows()));
        rows->SetEmptyMessage(kEmptySheet);
        return rows;
    }
    CodeSite::SendNote(QStringLiteral("CExcelUtil::PrePareExcel failed CWorkBook open "));
    // An encrypted workbook is no zip: no converter reads it either.
    if (XlsKit::XlsReader::IsPasswordProtected(fileName))
    {
        ShowMessage(kPasswordProtected);
        return nullptr;
    }
    std::unique_ptr<SheetRowSource> rows = CExcelConverte().OpenRows(fileName, maxCells, partHook);
    if (!rows)
    {
        ShowMessage(kWrongFormat);
        return nullptr;
    }
    rows->SetEmptyMessage(kWrongFormat);
    return rows;
}

void CExcelUtil::LoadXlsxByConverter(const QString& fileName)
{
    CExcelConverte converter;
    const int rows = converter.LoadXlsx(fileName, m_rows, m_columnCount);
    m_lineCount = rows;
    m_rowCount = rows;
}

bool CExcelUtil::IsEmptyRow(const TabulonRecord* record)
{
    return RecordValueCount(record) == 0;
}

// ---- number check and exports ----

bool CExcelUtil::IsMobileNumber(QStringView phone)
{
    // 010, 011, 016 to 019 and 070, compared in place: imports ask once per row.
    if (phone.size() < 3 || phone.at(0) != u'0')
        return false;
    const QChar second = phone.at(1);
    const QChar third = phone.at(2);
    if (second == u'7')
        return third == u'0';
    return second == u'1' && (third == u'0' || third == u'1' || (third >= u'6' && third <= u'9'));
}

void CExcelUtil::ExportAddressBook(const QList<QStringList>& listRows, const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::ExportAddressBook");
    QList<QStringList> rows{{QStringLiteral("순번"), QStringLiteral("이름"), QStringLiteral("전화번호"),
                             QStringLiteral("메모1"), QStringLiteral("메모2")}};
    for (qsizetype i = 0; i < listRows.size(); ++i)
    {
        QCoreApplication::processEvents(); // a long list keeps the window responsive
        const QStringList& sub = listRows.at(i);
        // Sub-items 2 to 5: name, contact number, memo 1, memo 2 (the group is not written).
        rows.append({QString::number(i + 1), sub.value(2), sub.value(3), sub.value(4), sub.value(5)});
    }
    Export(fileName, QStringLiteral("주소록 엑셀내보내기"), rows, {});
}

void CExcelUtil::ExportDenyList(const QList<QStringList>& listRows, const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::ExportDenyList");
    QList<QStringList> rows{{QStringLiteral("순번"), QStringLiteral("수신거부 번호"), QStringLiteral("등록날짜")}};
    for (qsizetype i = 0; i < listRows.size(); ++i)
    {
        QCoreApplication::processEvents();
        const QStringList& sub = listRows.at(i);
        rows.append({QString::number(i + 1), sub.value(1), sub.value(2)});
    }
    Export(fileName, QStringLiteral("수신거부 목록"), rows,
           {QStringLiteral("0"), QStringLiteral("@"), QStringLiteral("@")});
}

void CExcelUtil::Export(const QString& fileName, const QString& excelSheetName, const QList<QStringList>& rows,
                        const QStringList& kitColumnFormats)
{
    ExcelAutomation& excel = ExcelAutomation::Instance();
    if (excel.ExportSheet(fileName, excelSheetName, rows))
        return;
    XlsKit::Sheet sheet;
    sheet.rows = rows;
    sheet.titleRows = 1;
    sheet.columnFormats = kitColumnFormats;
    QString error;
    if (!XlsKit::WriteWorkbook(fileName, sheet, &error))
    {
        // The kit's reason is for the log; the user reads Korean only.
        CodeSite::SendError(QStringLiteral("CExcelUtil::Export ") + error);
        ShowMessage(kExportFailed);
    }
}
