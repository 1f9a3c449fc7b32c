#include "Excelutil.h"

#include "CodeSite.h"
#include "Excelautomation.h"
#include "Excelconverte.h"
#include "Inimodule.h"
#include "Mainwindowaccess.h"
#include "Systemutil.h"
#include "Tabulonbinding.h"
#include "XlsKit.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>

#include <freexl.h>

#include <cerrno>
#include <cmath>
#include <cstring>

const QString CExcelUtil::kXlsUnreadable = QStringLiteral(
    "엑셀이 열려 있거나 옳바르지 않은 엑셀 파일입니다.\n해당 파일에 엑셀프로그램을 닫으시고 재 시도 바랍니다.");
const QString CExcelUtil::kWrongFormat = QStringLiteral(
    "잘못된 형식에 엑셀 파일일수 있습니다.\n엑셀파일을 확인 후 다시 시도 바랍니다.");
const QString CExcelUtil::kExportFailed = QStringLiteral("엑셀 파일을 저장하지 못했습니다.\n");

namespace {

CExcelUtil::FileChooser g_chooser;
CExcelUtil::MessageHook g_messageHook;

QString ChooseWithDialog(const QString& filter, const QString& folder)
{
    return QFileDialog::getOpenFileName(nullptr, QString(), folder, filter);
}

QString FolderOf(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QFileInfo(path).absolutePath();
}

// The text of a freexl cell; numbers give their digits (an integral one without ".0").
QString XlsCellText(const FreeXL_CellValue& cell)
{
    switch (cell.type)
    {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return CExcelUtil::XlsNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return {};
    }
}

QString DropLastTab(const QString& line)
{
    return line.isEmpty() ? line : line.chopped(1);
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
    m_takenPhones.clear();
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
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool CExcelUtil::IsXlsName(const QString& fileName)
{
    return QFileInfo(fileName).fileName().endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive);
}

// ---- reading ----

QStringList& CExcelUtil::PrePareExcel(const QString& fileName, bool isXls)
{
    CodeSiteMethod method("CExcelUtil::PrePareExcel");
    m_rows.clear();
    if (!m_isLibraryLoadMode && m_excelOpen)
    {
        ReadThroughExcel();
        return m_rows;
    }
    CodeSite::SendMsg(QStringLiteral("CExcelUtil::PrePareExcel m_isLibraryLoadMode is true "));
    CloseExcelFile();
    if (isXls)
        ReadXls(fileName);
    else if (QFileInfo(fileName).fileName().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        ReadTabText(fileName);
    else
        ReadXlsx(fileName);
    return m_rows;
}

void CExcelUtil::ReadThroughExcel()
{
    CodeSite::SendMsg(QStringLiteral("CExcelUtil::PrePareExcel open excel mode"));
    ExcelAutomation::UsedRange range;
    if (m_excel->ReadUsedRange(range))
    {
        m_sheetCount = range.sheetCount;
        m_lineCount = range.cellCount;
        m_columnCount = range.columnCount;
        m_rowCount = range.rowCount;
        m_rows = range.lines;
    }
    // The count only: the log never holds what the cells say.
    CodeSite::Send(QStringLiteral("CExcelUtil::PrePareExcel lines"), m_rows.size());
}

void CExcelUtil::ReadXls(const QString& fileName)
{
    const void* handle = nullptr;
    unsigned int sheets = 0;
    const QByteArray path = QFile::encodeName(fileName);
    if (freexl_open(path.constData(), &handle) != FREEXL_OK
        || freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0
        || freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
    {
        if (handle)
            freexl_close(handle);
        ShowMessage(kXlsUnreadable);
        return;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK)
    {
        for (unsigned int r = 0; r < rows; ++r)
        {
            QString line;
            for (unsigned short c = 0; c < columns; ++c)
            {
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK)
                    line += XlsCellText(cell);
                line += u'\t';
            }
            m_rows.append(DropLastTab(line));
        }
    }
    m_lineCount = int(m_rows.size());
    m_columnCount = columns;
    m_rowCount = int(rows);
    freexl_close(handle);
}

void CExcelUtil::ReadXlsx(const QString& fileName)
{
    std::unique_ptr<tabulon::CWorkBook> book = tabulon::CWorkBook::Open(fileName);
    const int sheets = book ? tabulon::GetSheetCount(book->Handle()) : 0;
    if (sheets == 0)
    {
        CodeSite::SendNote(QStringLiteral("CExcelUtil::PrePareExcel failed CWorkBook open "));
        LoadXlsxByConverter(fileName);
        if (m_rows.isEmpty())
            ShowMessage(kWrongFormat);
        return;
    }
    CodeSite::Send(QStringLiteral("CExcelUtil::PrePareExcel sheet count = "), sheets);
    const TabulonSheet* sheet = tabulon::GetSheetByIndex(book->Handle(), 0);
    const int records = tabulon::GetRecordCount(sheet);
    CodeSite::SendNote(QStringLiteral("CExcelUtil::PrePareExcel tRecord Count = ") + QString::number(records));
    m_rows.reserve(records);
    for (int i = 0; i < records; ++i)
    {
        QString line;
        const TabulonRecord* record = tabulon::GetRecordByIndex(sheet, i);
        if (!IsEmptyRow(record))
        {
            m_columnCount = tabulon::GetValueCount(record);
            for (int j = 0; j < m_columnCount; ++j)
            {
                line += tabulon::ToQString(tabulon::GetValue(record, j));
                line += u'\t';
            }
        }
        m_rows.append(DropLastTab(line));
    }
    m_lineCount = int(m_rows.size());
    m_rowCount = records;
}

void CExcelUtil::ReadTabText(const QString& fileName)
{
    m_rows = CExcelConverte::ReadTextLines(fileName);
    m_lineCount = int(m_rows.size());
    m_rowCount = m_lineCount;
    m_columnCount = m_rows.isEmpty() ? 0 : int(m_rows.first().count(u'\t')) + 1;
    if (m_rows.isEmpty())
        ShowMessage(kWrongFormat);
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
    const int count = tabulon::GetValueCount(record);
    for (int i = 0; i < count; ++i)
    {
        const char16_t* value = tabulon::GetValue(record, i);
        if (value && *value)
            return false;
    }
    return true;
}

// ---- number check and exports ----

bool CExcelUtil::IsMobileNumber(const QString& phone)
{
    static const QStringList prefixes{QStringLiteral("010"), QStringLiteral("011"), QStringLiteral("016"),
                                      QStringLiteral("017"), QStringLiteral("018"), QStringLiteral("019"),
                                      QStringLiteral("070")};
    return phone.size() >= 3 && prefixes.contains(phone.left(3));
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
        CodeSite::SendError(QStringLiteral("CExcelUtil::Export ") + error);
        ShowMessage(kExportFailed + error);
    }
}
