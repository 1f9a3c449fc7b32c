#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ConverterWorkspace;
class ExcelAutomation;
class SheetRowSource;

// Turns a workbook into comma-separated text. A .xls file is saved as CSV by Excel (by the
// XLS kit where there is no Excel); an .xlsx file is converted by the outside converter (the
// deployment's converter command), which runs on a working copy in a private temporary
// folder (ConverterWorkspace), bounded in its time, processor time, memory and the size of
// what it writes, and is waited for until its process ends (ConverterProcess). A workbook that
// the XLSX reader refused for what reading it would take, or that declares members past the
// reader's caps in any listing a converter may read (ArchiveGate), is given to no converter. A
// .csv file is read directly. Extensions are compared without regard to case.
class CExcelConverte
{
public:
    // How the last conversion of this object ended.
    enum class Outcome {
        Converted, // the CSV was written (or a .csv file read as it is)
        NotRun,    // nothing to convert: another extension
        Refused,   // the XLSX reader refused the workbook for its size, or it declares members
                   // past the reader's caps where a converter would list them: none was run
        Missing,   // no converter command, or it could not be started
        Failed,    // it ended with an error or was stopped by a bound other than its time,
                   // or nothing could be read or written
        TooLong,   // it ran past its time on the clock or the processor and was stopped
        Abandoned, // the program was asked to quit while it ran: it was stopped
    };

    // A converter still running after this long is taken to hang: xlsx2csv converts a list
    // of a million rows in some twenty seconds.
    static constexpr int kDefaultTimeoutMs = 120000;
    // The processor time it may take: a floor for any workbook, and more for every MiB of
    // it. xlsx2csv takes about a second a MiB of a real list; a small workbook that inflates
    // to gigabytes takes far more.
    static constexpr int kCpuFloorSeconds = 5;
    static constexpr int kCpuSecondsPerMiB = 2;
    // The memory it may take (its writable data), and the size of any file it writes: a
    // floor, or so many bytes a byte of the workbook. A real CSV is a few times its workbook.
    static constexpr qint64 kMaxDataBytes = qint64(2) << 30;
    static constexpr qint64 kOutputFloorBytes = qint64(256) << 20;
    static constexpr qint64 kOutputBytesPerByte = 32;

    // timeoutMs 0: the default time-out (kDefaultTimeoutMs, or what a test set).
    explicit CExcelConverte(int timeoutMs = 0);

    // The CSV file written for fileName (the CSV button keeps it): beside a .xls file
    // through Excel (list.xls -> list(변환).csv), beside an .xlsx file through the converter
    // (report.xlsx -> report.xlsx.(변환).csv). Empty when nothing was written; fileName
    // itself for any other extension. Whatever stands at the CSV's name (an earlier
    // conversion, a symbolic link) is replaced by a new file, never written through.
    QString ConvertToCsv(const QString& fileName, ExcelAutomation& excel,
                         const std::function<void()>& waitHook = {});
    // The first sheet's rows, each a line of tab-separated fields: a .csv file read
    // directly, an .xlsx file through the converter. Returns the row count (0 for other
    // extensions, a failed or timed-out converter or a converter that wrote nothing) and
    // sets columnCount to the field count of the first row. Lines are cut to the line cap,
    // and the reading ends where the lines reach the import's total cap.
    int LoadXlsx(const QString& fileName, QStringList& rows, int& columnCount);
    // The same rows one at a time, with at most maxCells cells each (all when 0); null for
    // other extensions and when nothing could be read. Comma-separated text is read by RFC
    // 4180: a tab or line break inside a quoted field becomes a blank. partHook is called
    // after every part read from the file, from the check of its encoding on, and every
    // tenth of a second while the converter runs.
    std::unique_ptr<SheetRowSource> OpenRows(const QString& fileName, int maxCells,
                                             const std::function<void()>& partHook = {});

    Outcome LastOutcome() const { return m_outcome; }

    // The converter command's program and arguments for a workbook copy and the CSV file it
    // is to write ("{input}" and "{output}" replaced; the copy appended when the command has
    // no "{input}"). Empty when the command is empty.
    static QStringList CommandLine(const QString& command, const QString& input, const QString& output);

    // The processor seconds and the file size a converter may take for a workbook of
    // workbookBytes.
    static int CpuSecondsFor(qint64 workbookBytes);
    static qint64 OutputBytesFor(qint64 workbookBytes);

    // Tests wait less for a converter that hangs (0: the default again).
    static void SetDefaultTimeoutForTests(int timeoutMs);

private:
    // Runs the converter on a copy of fileName named copyName in the private folder work and
    // gives the path of the first sheet's CSV that it wrote (empty when it did not, with the
    // outcome telling why). waitHook runs while it is waited for.
    QString RunConverter(const QString& fileName, const QString& copyName, const ConverterWorkspace& work,
                         const std::function<void()>& waitHook);
    // Runs the command words on the copy of workbookBytes in work until it ends, within the
    // time-out: Converted when it ended well, TooLong past its time (on the clock or the
    // processor), Missing when it could not be started, Abandoned when the program is to quit,
    // Failed otherwise.
    Outcome AwaitConverter(const QStringList& words, const ConverterWorkspace& work, qint64 workbookBytes,
                           const std::function<void()>& waitHook) const;
    QString SaveXlsAsCsv(const QString& fileName, ExcelAutomation& excel);
    QString ConvertXlsx(const QString& fileName, const std::function<void()>& waitHook);

    int m_timeoutMs;
    Outcome m_outcome = Outcome::NotRun;
};
