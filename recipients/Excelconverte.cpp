#include "recipients/Excelconverte.h"

#include "platform/CodeSite.h"
#include "recipients/Archivegate.h"
#include "recipients/Converterprocess.h"
#include "recipients/Converterworkspace.h"
#include "recipients/Excelautomation.h"
#include "recipients/Sheetrowsource.h"
#include "recipients/Tabulonbinding.h"
#include "service/Deployment.h"
#include "service/Systemutil.h"
#include "xls/XlsReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>

#include <stdio.h>

namespace {

bool HasExtension(const QString& fileName, const QString& extension)
{
    return QFileInfo(fileName).fileName().endsWith(extension, Qt::CaseInsensitive);
}

// The first sheet's name as the library reads it ("Sheet1" when it cannot), and whether the
// library refused the file for what reading it would take.
struct FirstSheet
{
    QString name = QStringLiteral("Sheet1");
    bool refused = false;
};

FirstSheet ReadFirstSheet(const QString& fileName)
{
    FirstSheet first;
    int error = 0;
    if (auto book = tabulon::CWorkBook::Open(fileName, &error))
    {
        if (tabulon::GetSheetCount(book->Handle()) > 0)
        {
            const QString name = tabulon::ToQString(tabulon::GetSheetName(tabulon::GetSheetByIndex(book->Handle(), 0)));
            if (!name.isEmpty())
                first.name = name;
        }
    }
    else
        first.refused = tabulon::IsRefusedForItsSize(error);
    return first;
}

// The sheet name as a part of a working file's name: a "/" (or a NUL) would lead out of the
// private folder.
QString FileNamePart(QString sheetName)
{
    sheetName.replace(u'/', u'_');
    sheetName.replace(QChar(0), u'_');
    return sheetName;
}

const QString kInput = QStringLiteral("{input}");
const QString kOutput = QStringLiteral("{output}");

int& DefaultTimeoutForTests()
{
    static int timeoutMs = 0;
    return timeoutMs;
}

// Puts a copy of source at target: written to a new file of the user's alone beside it and
// renamed over the name, so that whatever stood there (an earlier conversion, a symbolic link
// that someone who can write into the folder planted) is replaced and never written through,
// and a failed copy leaves the name as it was.
bool PlaceCopy(const QString& source, const QString& target)
{
    QFile in(source);
    const QFileInfo info(target);
    QTemporaryFile out(info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!in.open(QIODevice::ReadOnly) || !out.open())
        return false;
    QByteArray part;
    while (!(part = in.read(1 << 20)).isEmpty())
        if (out.write(part) != part.size())
            return false;
    if (in.error() != QFileDevice::NoError || !out.flush())
        return false;
    if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
    {
        CodeSite::SendError(QStringLiteral("CExcelConverte: cannot put the CSV at ") + target + QStringLiteral(": ")
                            + GetLastErrorText());
        return false;
    }
    out.setAutoRemove(false);
    return true;
}

} // namespace

CExcelConverte::CExcelConverte(int timeoutMs)
    : m_timeoutMs(timeoutMs > 0                   ? timeoutMs
                  : DefaultTimeoutForTests() > 0 ? DefaultTimeoutForTests()
                                                 : kDefaultTimeoutMs)
{
}

void CExcelConverte::SetDefaultTimeoutForTests(int timeoutMs) { DefaultTimeoutForTests() = timeoutMs; }

int CExcelConverte::CpuSecondsFor(qint64 workbookBytes)
{
    const qint64 mebibytes = (std::max<qint64>(workbookBytes, 0) + (1 << 20) - 1) >> 20;
    const qint64 ceiling = kDefaultTimeoutMs / 1000;
    return int(std::min(ceiling, kCpuFloorSeconds + kCpuSecondsPerMiB * mebibytes));
}

qint64 CExcelConverte::OutputBytesFor(qint64 workbookBytes)
{
    const qint64 bytes = std::max<qint64>(workbookBytes, 0);
    return bytes > kOutputFloorBytes / kOutputBytesPerByte ? bytes * kOutputBytesPerByte : kOutputFloorBytes;
}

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

QString CExcelConverte::RunConverter(const QString& fileName, const QString& copyName, const ConverterWorkspace& work,
                                     const std::function<void()>& waitHook)
{
    CodeSiteMethod method("CExcelConverte::RunConverter");
    m_outcome = Outcome::Failed;
    if (!work.IsValid())
        return {};
    const FirstSheet first = ReadFirstSheet(fileName);
    if (first.refused)
    {
        // What the reader would not read for its own safety goes to no other reader either.
        CodeSite::SendWarning(QStringLiteral("CExcelConverte: the workbook is refused for its size"));
        m_outcome = Outcome::Refused;
        return {};
    }
    const QString copy = work.FilePath(copyName);
    const QString csv = copy + QLatin1Char('.') + FileNamePart(first.name) + QStringLiteral(".csv");
    const QStringList words = CommandLine(Deployment::ConverterCommand(), copy, csv);
    if (words.isEmpty())
    {
        CodeSite::SendWarning(QStringLiteral("CExcelConverte: no converter command"));
        m_outcome = Outcome::Missing;
        return {};
    }
    CodeSite::SendMsg(QStringLiteral("CopyFileTo ") + copy);
    if (!QFile::copy(fileName, copy))
    {
        CodeSite::SendError(QStringLiteral("CExcelConverte: copy failed ") + fileName);
        return {};
    }
    // The copy, which nobody else can change any more, as the converter will list it: the
    // reader turns down some archives for their form before it meets what they declare.
    if (ArchiveGate::DeclaresPastBounds(copy))
    {
        CodeSite::SendWarning(QStringLiteral("CExcelConverte: the workbook declares members past the reader's caps"));
        m_outcome = Outcome::Refused;
        return {};
    }
    m_outcome = AwaitConverter(words, work, QFileInfo(copy).size(), waitHook);
    if (m_outcome != Outcome::Converted)
        return {};
    CodeSite::SendNote(QStringLiteral("CExcelConverte::LoadXlsx csvfileName = ") + csv);
    if (!QFileInfo::exists(csv))
    {
        m_outcome = Outcome::Failed;
        return {};
    }
    return csv;
}

CExcelConverte::Outcome CExcelConverte::AwaitConverter(const QStringList& words, const ConverterWorkspace& work,
                                                       qint64 workbookBytes,
                                                       const std::function<void()>& waitHook) const
{
    // Waited for until it ends: a large workbook takes the time it takes, a small one none.
    ConverterProcess::Bounds bounds;
    bounds.timeoutMs = m_timeoutMs;
    bounds.cpuSeconds = CpuSecondsFor(workbookBytes);
    bounds.dataBytes = kMaxDataBytes;
    bounds.outputBytes = OutputBytesFor(workbookBytes);
    ConverterProcess converter(words, work.Path(), bounds);
    const ConverterProcess::End end = converter.Run(waitHook);
    switch (end)
    {
    case ConverterProcess::End::Finished:
        return Outcome::Converted;
    case ConverterProcess::End::NotStarted:
        CodeSite::SendError(QStringLiteral("CExcelConverte: converter did not start: ") + converter.EndText());
        return Outcome::Missing;
    case ConverterProcess::End::TooLong:
        CodeSite::SendError(QStringLiteral("CExcelConverte: converter ran past its time, ") + converter.EndText());
        return Outcome::TooLong;
    case ConverterProcess::End::Abandoned:
        CodeSite::SendWarning(QStringLiteral("CExcelConverte: converter stopped, the program is to quit"));
        return Outcome::Abandoned;
    case ConverterProcess::End::Failed:
        break;
    }
    CodeSite::SendError(QStringLiteral("CExcelConverte: converter failed, ") + converter.EndText());
    return Outcome::Failed;
}

std::unique_ptr<SheetRowSource> CExcelConverte::OpenRows(const QString& fileName, int maxCells,
                                                         const std::function<void()>& partHook)
{
    m_outcome = Outcome::NotRun;
    auto reader = std::make_unique<TextFileReader>();
    reader->SetPartHook(partHook);
    if (HasExtension(fileName, QStringLiteral(".csv")))
    {
        m_outcome = Outcome::Failed;
        if (!reader->Open(fileName))
            return nullptr;
        m_outcome = Outcome::Converted;
    }
    else if (HasExtension(fileName, QStringLiteral(".xlsx")))
    {
        // The working folder goes when this returns; the open file stays readable.
        const ConverterWorkspace work;
        const QString csv = RunConverter(fileName, QStringLiteral("csvConvert.xlsx"), work, partHook);
        if (csv.isEmpty())
            return nullptr;
        if (!reader->Open(csv))
        {
            m_outcome = Outcome::Failed;
            return nullptr;
        }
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

QString CExcelConverte::ConvertToCsv(const QString& fileName, ExcelAutomation& excel,
                                     const std::function<void()>& waitHook)
{
    CodeSiteMethod method("CExcelConverte::ConvertToCsv");
    m_outcome = Outcome::NotRun;
    if (HasExtension(fileName, QStringLiteral(".xls")))
        return SaveXlsAsCsv(fileName, excel);
    if (!HasExtension(fileName, QStringLiteral(".xlsx")))
        return fileName;
    return ConvertXlsx(fileName, waitHook);
}

QString CExcelConverte::SaveXlsAsCsv(const QString& fileName, ExcelAutomation& excel)
{
    // Only the extension is replaced: a ".xls" inside a folder name stays as it is.
    const QFileInfo info(fileName);
    const QString base = info.fileName().left(info.fileName().size() - 4);
    const QString target = info.dir().filePath(base + QStringLiteral("(변환).csv"));
    m_outcome = Outcome::Failed;
    const ConverterWorkspace work;
    const QString saved = work.FilePath(QStringLiteral("csvConverte.csv"));
    if (!work.IsValid() || !excel.SaveAsCsv(fileName, saved) || !PlaceCopy(saved, target))
        return {};
    m_outcome = Outcome::Converted;
    return target;
}

QString CExcelConverte::ConvertXlsx(const QString& fileName, const std::function<void()>& waitHook)
{
    // An encrypted workbook is no zip: no converter reads it.
    m_outcome = Outcome::Failed;
    if (XlsKit::XlsReader::IsPasswordProtected(fileName))
        return {};
    const ConverterWorkspace work;
    const QString csv = RunConverter(fileName, QStringLiteral("csvConverte.xlsx"), work, waitHook);
    if (csv.isEmpty())
        return {};
    const QFileInfo info(fileName);
    const QString target = info.dir().filePath(info.fileName() + QStringLiteral(".(변환).csv"));
    CodeSite::SendMsg(QStringLiteral("RenameFile to ") + target);
    if (!PlaceCopy(csv, target))
    {
        m_outcome = Outcome::Failed;
        return {};
    }
    return target;
}
