#include "Excelconverte.h"

#include "CodeSite.h"
#include "Deployment.h"
#include "Excelautomation.h"
#include "Sheetrowsource.h"
#include "Tabulonbinding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

bool HasExtension(const QString& fileName, const QString& extension)
{
    return QFileInfo(fileName).fileName().endsWith(extension, Qt::CaseInsensitive);
}

// The first sheet's name as the library reads it; "Sheet1" when it cannot.
QString FirstSheetName(const QString& fileName)
{
    QString name = QStringLiteral("Sheet1");
    if (auto book = tabulon::CWorkBook::Open(fileName))
    {
        if (tabulon::GetSheetCount(book->Handle()) > 0)
        {
            const QString first = tabulon::ToQString(tabulon::GetSheetName(tabulon::GetSheetByIndex(book->Handle(), 0)));
            if (!first.isEmpty())
                name = first;
        }
    }
    return name;
}

} // namespace

QString CExcelConverte::RunConverter(const QString& fileName, const QTemporaryDir& work) const
{
    CodeSiteMethod method("CExcelConverte::RunConverter");
    const QString command = Deployment::ConverterCommand();
    if (command.isEmpty())
    {
        CodeSite::SendWarning(QStringLiteral("CExcelConverte: no converter command"));
        return {};
    }
    const QString sheetName = FirstSheetName(fileName);
    if (!work.isValid())
        return {};
    const QString copy = QDir(work.path()).filePath(QStringLiteral("csvConvert.xlsx"));
    if (!QFile::copy(fileName, copy))
    {
        CodeSite::SendError(QStringLiteral("CExcelConverte: copy failed ") + fileName);
        return {};
    }
    QProcess converter;
    converter.setWorkingDirectory(work.path());
    converter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    converter.setStandardOutputFile(QProcess::nullDevice());
    converter.start(command, {copy});
    if (!converter.waitForStarted(m_timeoutMs))
    {
        CodeSite::SendError(QStringLiteral("CExcelConverte: converter did not start: ") + command);
        return {};
    }
    if (!converter.waitForFinished(m_timeoutMs))
    {
        CodeSite::SendError(QStringLiteral("CExcelConverte: converter timed out"));
        converter.kill();
        converter.waitForFinished(5000);
        return {};
    }
    const QString csv = copy + QLatin1Char('.') + sheetName + QStringLiteral(".csv");
    CodeSite::SendNote(QStringLiteral("CExcelConverte::LoadXlsx csvfileName = ") + csv);
    return QFileInfo::exists(csv) ? csv : QString();
}

std::unique_ptr<SheetRowSource> CExcelConverte::OpenRows(const QString& fileName, int maxCells,
                                                         const std::function<void()>& partHook)
{
    auto reader = std::make_unique<TextFileReader>();
    reader->SetPartHook(partHook);
    if (HasExtension(fileName, QStringLiteral(".csv")))
    {
        if (!reader->Open(fileName))
            return nullptr;
    }
    else if (HasExtension(fileName, QStringLiteral(".xlsx")))
    {
        // The working folder goes when this returns; the open file stays readable.
        QTemporaryDir work;
        const QString csv = RunConverter(fileName, work);
        if (csv.isEmpty() || !reader->Open(csv))
            return nullptr;
    }
    else
        return nullptr;
    return std::make_unique<CsvSheetRows>(std::move(reader), maxCells);
}

int CExcelConverte::LoadXlsx(const QString& fileName, QStringList& rows, int& columnCount)
{
    CodeSiteMethod method("CExcelConverte::LoadXlsx");
    columnCount = 0;
    const std::unique_ptr<SheetRowSource> source = OpenRows(fileName, 0);
    if (!source)
        return 0;
    rows.clear();
    QList<QStringView> cells;
    qsizetype held = 0;
    while (held < ImportLimits::kMaxImportChars && source->NextRow(cells))
    {
        rows.append(JoinCells(cells));
        held += rows.last().size();
    }
    columnCount = source->ColumnCount();
    CodeSite::SendNote(QStringLiteral("CExcelConverte::LoadXlsx Columncount = ") + QString::number(columnCount));
    CodeSite::SendNote(QStringLiteral("CExcelConverte::LoadXlsx TotalCount = ") + QString::number(rows.size()));
    return int(rows.size());
}

QString CExcelConverte::ConvertToCsv(const QString& fileName, ExcelAutomation& excel)
{
    CodeSiteMethod method("CExcelConverte::ConvertToCsv");
    const QFileInfo info(fileName);
    if (HasExtension(fileName, QStringLiteral(".xls")))
    {
        // Only the extension is replaced: a ".xls" inside a folder name stays as it is.
        const QString base = info.fileName().left(info.fileName().size() - 4);
        const QString target = info.dir().filePath(base + QStringLiteral("(변환).csv"));
        return excel.SaveAsCsv(target) ? target : QString();
    }
    if (!HasExtension(fileName, QStringLiteral(".xlsx")))
        return fileName;
    QTemporaryDir work;
    const QString csv = RunConverter(fileName, work);
    if (csv.isEmpty())
        return {};
    const QString target = info.dir().filePath(info.fileName() + QStringLiteral(".(변환).csv"));
    CodeSite::SendMsg(QStringLiteral("RenameFile to ") + target);
    QFile in(csv);
    QSaveFile out(target); // a previous conversion of the same file is replaced whole
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return {};
    QByteArray part;
    while (!(part = in.read(1 << 20)).isEmpty())
        out.write(part);
    return out.commit() ? target : QString();
}
