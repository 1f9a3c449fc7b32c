// The chain of readers of a sheet: Excel while it holds the workbook open, else the readers
// of the program's own and the converter, chosen by the file's name.
#include "recipients/Sheetreader.h"

#include "platform/CodeSite.h"
#include "recipients/Excelautomation.h"
#include "recipients/Excelconverte.h"
#include "recipients/Filelogger.h"
#include "recipients/Tabulonbinding.h"
#include "recipients/Xlssheetrows.h"
#include "xls/XlsReader.h"

#include <QFileInfo>

namespace {

OpenedSheet Refused(SheetTrouble trouble)
{
    OpenedSheet opened;
    opened.trouble = trouble;
    return opened;
}

OpenedSheet Opened(std::unique_ptr<SheetRowSource> rows, SheetTrouble ifEmpty)
{
    OpenedSheet opened;
    opened.rows = std::move(rows);
    opened.ifEmpty = ifEmpty;
    return opened;
}

} // namespace

SheetReader::SheetReader(FileLogger& log) : m_log(log) {}

bool SheetReader::IsXlsName(const QString& fileName)
{
    return QFileInfo(fileName).fileName().endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive);
}

void SheetReader::InitExcelObject()
{
    m_excel = &ExcelAutomation::Instance();
    m_excelOpen = false;
}

ExcelAutomation& SheetReader::Excel() const { return m_excel ? *m_excel : ExcelAutomation::Instance(); }

bool SheetReader::OpenExcelFile(const QString& fileName)
{
    CodeSite::Send(QStringLiteral("CExcelUtil::OpenExcelFile() fileName :"), fileName);
    if (!m_excel)
        InitExcelObject();
    m_log.Log(QStringLiteral("Pre connect..."));
    if (!m_excel->OpenWorkbook(fileName)) {
        m_log.Log(QStringLiteral("Connect Exception ..."));
        m_log.Log(QStringLiteral("Not install Exception..."));
        CloseExcelFile();
        return false;
    }
    m_log.Log(QStringLiteral("After set_Visible..."));
    m_log.Log(QStringLiteral("After set_DisplayAlerts..."));
    m_log.Log(QStringLiteral("After ConnectTo...: ") + fileName);
    m_log.Log(QStringLiteral("After ConnectTo get_Item one..."));
    m_excelOpen = true;
    return true;
}

void SheetReader::CloseExcelFile()
{
    CodeSite::EnterMethod(QStringLiteral("CExcelUtil::CloseExcelFile(_)"));
    if (m_excel && m_excelOpen)
        m_excel->Close();
    m_excelOpen = false;
    m_excel = nullptr;
    CodeSite::ExitMethod(QStringLiteral("CExcelUtil::CloseExcelFile()"));
}

OpenedSheet SheetReader::OpenRows(const QString& fileName, bool isXls, int maxCells,
                                  const std::function<void()>& partHook)
{
    if (!m_excelOpen)
        return OpenLibraryRows(fileName, isXls, maxCells, partHook);
    CodeSite::SendMsg(QStringLiteral("CExcelUtil::PrePareExcel open excel mode"));
    ExcelAutomation::UsedRange range;
    if (!m_excel->ReadUsedRange(range))
        return Refused(SheetTrouble::None);
    // The count only: the log never holds what the cells say.
    CodeSite::Send(QStringLiteral("CExcelUtil::PrePareExcel lines"), range.lines.size());
    OpenedSheet opened = Opened(
        std::make_unique<LinesSheetRows>(range.lines, range.rowCount, range.columnCount, maxCells), SheetTrouble::None);
    opened.throughExcel = true;
    opened.sheetCount = range.sheetCount;
    opened.cellCount = range.cellCount;
    return opened;
}

OpenedSheet SheetReader::OpenLibraryRows(const QString& fileName, bool isXls, int maxCells,
                                         const std::function<void()>& partHook)
{
    CodeSite::SendMsg(QStringLiteral("CExcelUtil::PrePareExcel m_isLibraryLoadMode is true "));
    CloseExcelFile();
    if (isXls) {
        if (std::unique_ptr<SheetRowSource> rows = XlsSheetRows::Open(fileName, maxCells))
            return Opened(std::move(rows), SheetTrouble::EmptySheet);
        return Refused(XlsKit::XlsReader::IsPasswordProtected(fileName) ? SheetTrouble::PasswordProtected
                                                                        : SheetTrouble::XlsUnreadable);
    }
    if (QFileInfo(fileName).fileName().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        auto reader = std::make_unique<TextFileReader>();
        reader->SetPartHook(partHook);
        if (!reader->Open(fileName))
            return Refused(SheetTrouble::WrongFormat);
        return Opened(std::make_unique<TextSheetRows>(std::move(reader), maxCells), SheetTrouble::WrongFormat);
    }
    int loadError = 0;
    if (std::unique_ptr<XlsxSheetRows> rows = XlsxSheetRows::Open(fileName, maxCells, &loadError)) {
        CodeSite::Send(QStringLiteral("CExcelUtil::PrePareExcel sheet count = "), rows->SheetCount());
        CodeSite::SendNote(QStringLiteral("CExcelUtil::PrePareExcel tRecord Count = ")
                           + QString::number(rows->ReportedRows()));
        return Opened(std::move(rows), SheetTrouble::EmptySheet);
    }
    CodeSite::SendNote(QStringLiteral("CExcelUtil::PrePareExcel failed CWorkBook open "));
    // An encrypted workbook is no zip: no converter reads it either.
    if (XlsKit::XlsReader::IsPasswordProtected(fileName))
        return Refused(SheetTrouble::PasswordProtected);
    // Refused for its own safety: no other reader is given the file.
    if (tabulon::IsRefusedForItsSize(loadError))
        return Refused(SheetTrouble::WrongFormat);
    CExcelConverte converter;
    if (std::unique_ptr<SheetRowSource> rows = converter.OpenRows(fileName, maxCells, partHook))
        return Opened(std::move(rows), SheetTrouble::WrongFormat);
    return Refused(converter.LastOutcome() == CExcelConverte::Outcome::TooLong ? SheetTrouble::ConversionTooLong
                                                                               : SheetTrouble::WrongFormat);
}
