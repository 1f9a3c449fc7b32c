#pragma once

#include <QFile>
#include <QString>

class QDateTime;

// The diagnostic log file of one spreadsheet object: header lines when it is opened, footer
// lines when it is closed. It records the steps of an Excel attempt, never cell contents.
class FileLogger
{
public:
    // "QuillonLog_(<am/pm>)_HH.txt" for the time given: one file for each hour of the day.
    static QString FileName(const QDateTime& time);

    // Opens the file afresh (truncated, the user's alone) and writes the header.
    bool Open(const QString& path);
    // One stamped line: into the file while it is open, and to the debug logger.
    void Log(const QString& text);
    void WriteLine(const QString& line);
    // Writes the footer and closes the file.
    void Close();
    bool IsOpen() const { return m_open; }

    int m_warnings = 0;
    int m_errors = 0;

private:
    QFile m_file;
    bool m_open = false;
};
