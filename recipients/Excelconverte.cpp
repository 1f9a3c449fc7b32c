#include "recipients/Excelconverte.h"

#include "platform/CodeSite.h"
#include "recipients/Excelautomation.h"
#include "recipients/Sheetrowsource.h"
#include "recipients/Tabulonbinding.h"
#include "service/Deployment.h"
#include "xls/XlsReader.h"

#include <QDir>
#include <QElapsedTimer>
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

// The sheet name as a part of a working file's name: a "/" (or a NUL) would lead out of the
// private folder.
QString FileNamePart(QString sheetName)
{
    sheetName.replace(u'/', u'_');
    sheetName.replace(QChar(0), u'_');
    return sheetName;
}

// The converter's last words kept for the log.
constexpr qsizetype kMaxErrorBytes = 4096;

const QString kInput = QStringLiteral("{input}");
const QString kOutput = QStringLiteral("{output}");

} // namespace

QStringList CExcelConverte::CommandLine(const QString& command, const QString& input, const QString& output)
{
    QStringList words = QProcess::splitCommand(command);
    bool named = false;
    for (QString& word : words)
    {
        named |= word.contains(kInput);
        // The names go in whole, never through a shell.
        word.replace(kInput, input).replace(kOutput, output);
    }
    if (!named && !words.isEmpty())
        words.append(input);
    return words;
}

QString CExcelConverte::RunConverter(const QString& fileName, const QString& copyName, const QTemporaryDir& work,
                                     const std::function<void()>& waitHook) const
{
    CodeSiteMethod method("CExcelConverte::RunConverter");
    if (!work.isValid())
        return {};
    const QString copy = QDir(work.path()).filePath(copyName);
    const QString csv = copy + QLatin1Char('.') + FileNamePart(FirstSheetName(fileName)) + QStringLiteral(".csv");
    const QStringList words = CommandLine(Deployment::ConverterCommand(), copy, csv);
    if (words.isEmpty())
    {
        CodeSite::SendWarning(QStringLiteral("CExcelConverte: no converter command"));
        return {};
    }
    CodeSite::SendMsg(QStringLiteral("CopyFileTo ") + copy);
    if (!QFile::copy(fileName, copy))
    {
        CodeSite::SendError(QStringLiteral("CExcelConverte: copy failed ") + fileName);
        return {};
    }
    QProcess converter;
    converter.setWorkingDirectory(work.path());
    converter.setStandardOutputFile(QProcess::nullDevice());
    converter.setStandardInputFile(QProcess::nullDevice());
    converter.start(words.first(), words.mid(1));
    if (!converter.waitForStarted(m_timeoutMs))
    {
        CodeSite::SendError(QStringLiteral("CExcelConverte: converter did not start: ") + words.first());
        return {};
    }
    // Waited for until it ends: a large workbook takes the time it takes, a small one none.
    // What it says on its error channel goes to the log, its last lines only.
    QByteArray said;
    const auto listen = [&] { said = (said + converter.readAllStandardError()).right(kMaxErrorBytes); };
    QElapsedTimer clock;
    clock.start();
    while (!converter.waitForFinished(100))
    {
        listen();
        if (converter.state() == QProcess::NotRunning)
            break;
        if (clock.elapsed() >= m_timeoutMs)
        {
            CodeSite::SendError(QStringLiteral("CExcelConverte: converter timed out"));
            converter.kill();
            converter.waitForFinished(5000);
            return {};
        }
        if (waitHook)
            waitHook();
    }
    listen();
    if (converter.exitStatus() != QProcess::NormalExit || converter.exitCode() != 0)
    {
        CodeSite::SendError(QStringLiteral("CExcelConverte: converter failed, exit code ")
                            + QString::number(converter.exitCode()) + QStringLiteral(": ") + QString::fromUtf8(said));
        return {};
    }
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
        const QString csv = RunConverter(fileName, QStringLiteral("csvConvert.xlsx"), work, partHook);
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
        return excel.SaveAsCsv(fileName, target) ? target : QString();
    }
    if (!HasExtension(fileName, QStringLiteral(".xlsx")))
        return fileName;
    // An encrypted workbook is no zip: no converter reads it.
    if (XlsKit::XlsReader::IsPasswordProtected(fileName))
        return {};
    QTemporaryDir work;
    const QString csv = RunConverter(fileName, QStringLiteral("csvConverte.xlsx"), work, {});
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
