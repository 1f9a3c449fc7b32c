#include "Excelconverte.h"

#include "AnsiCodec.h"
#include "CodeSite.h"
#include "Deployment.h"
#include "Excelautomation.h"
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

// Delphi's string-list split: CR LF, CR or LF; a final line break adds no empty line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace

QStringList CExcelConverte::ReadTextLines(const QString& fileName, bool* exists)
{
    QFile file(fileName);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (exists)
        *exists = opened;
    if (!opened)
        return {};
    return SplitLines(AnsiCodec::DecodeText(file.readAll()));
}

QStringList CExcelConverte::CsvToTabLines(const QString& text)
{
    QStringList lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    bool anyInLine = false;
    const auto endLine = [&] {
        fields.append(field);
        lines.append(fields.join(u'\t'));
        fields.clear();
        field.clear();
        anyInLine = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text.at(i);
        if (quoted)
        {
            if (c == u'"')
            {
                if (i + 1 < text.size() && text.at(i + 1) == u'"')
                {
                    field += u'"';
                    ++i;
                }
                else
                    quoted = false;
            }
            else if (c == u'\t' || c == u'\r' || c == u'\n')
                field += u' ';
            else
                field += c;
            continue;
        }
        anyInLine = true;
        if (c == u'"' && field.isEmpty())
            quoted = true;
        else if (c == u',')
        {
            fields.append(field);
            field.clear();
        }
        else if (c == u'\r' || c == u'\n')
        {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            // The line break itself does not count as content of the line.
            endLine();
        }
        else if (c == u'\t')
            field += u' ';
        else
            field += c;
    }
    if (anyInLine || quoted || !field.isEmpty() || !fields.isEmpty())
        endLine();
    return lines;
}

std::optional<QByteArray> CExcelConverte::RunConverter(const QString& fileName) const
{
    CodeSiteMethod method("CExcelConverte::RunConverter");
    const QString command = Deployment::ConverterCommand();
    if (command.isEmpty())
    {
        CodeSite::SendWarning(QStringLiteral("CExcelConverte: no converter command"));
        return {};
    }
    const QString sheetName = FirstSheetName(fileName);
    QTemporaryDir work; // holds the working copy and everything the converter writes
    if (!work.isValid())
        return std::nullopt;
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
    QFile out(csv);
    if (!out.open(QIODevice::ReadOnly))
        return std::nullopt;
    return out.readAll();
}

int CExcelConverte::LoadXlsx(const QString& fileName, QStringList& rows, int& columnCount)
{
    CodeSiteMethod method("CExcelConverte::LoadXlsx");
    columnCount = 0;
    QString text;
    if (HasExtension(fileName, QStringLiteral(".csv")))
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        text = AnsiCodec::DecodeText(file.readAll());
    }
    else if (HasExtension(fileName, QStringLiteral(".xlsx")))
    {
        const std::optional<QByteArray> csv = RunConverter(fileName);
        if (!csv)
            return 0;
        text = AnsiCodec::DecodeText(*csv);
    }
    else
        return 0;
    rows = CsvToTabLines(text);
    if (!rows.isEmpty())
        columnCount = rows.first().count(u'\t') + 1;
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
    const std::optional<QByteArray> csv = RunConverter(fileName);
    if (!csv)
        return {};
    const QString target = info.dir().filePath(info.fileName() + QStringLiteral(".(변환).csv"));
    CodeSite::SendMsg(QStringLiteral("RenameFile to ") + target);
    QSaveFile out(target); // a previous conversion of the same file is replaced whole
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(*csv);
    return out.commit() ? target : QString();
}
