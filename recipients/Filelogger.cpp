/*
 * Writes a plain-text diagnostic log. Open creates or truncates the file with owner-only rights
 * and writes a header. Log and WriteLine append UTF-8 lines, and Close appends the m_warnings and
 * m_errors counts before closing. m_open gates every write, so calls made before a successful Open
 * or after Close put nothing in the file; Log still forwards its line to the debug logger.
 */
#include "Filelogger.h"

#include "CodeSite.h"
#include "Systemutil.h"

#include <QDateTime>
#include <QLocale>

#include <cerrno>
#include <cstring>

QString FileLogger::FileName(const QDateTime& time)
{
    const QLocale locale = QLocale::system();
    const QString ampm = time.time().hour() < 12 ? locale.amText() : locale.pmText();
    // Hours 0 to 11 take the locale's am text and the rest take its pm text. At 14:05 the stamp is
    // "(<pm text>)_14", so each hour of the day maps to one file name.
    const QString stamp = QStringLiteral("(") + ampm + QStringLiteral(")_") + time.toString(QStringLiteral("HH"));
    return QStringLiteral("QuillonLog_%1.txt").arg(stamp);
}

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
        // Cleared so that later WriteLine calls, including those from Log and Close, do nothing.
        m_open = false;
        return false;
    }
    WriteLine(QStringLiteral("Za Vide Rividi, version ") + QStringLiteral("1.0.5.6"));
    WriteLine(QStringLiteral("Log file created"));
    WriteLine(QString());
    return true;
}

void FileLogger::Log(const QString& text)
{
    // The line starts with the system's text for "access denied", as the log always did.
    const QString system = QString::fromLocal8Bit(std::strerror(EACCES));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("[yyyyMMdd_HH:mm:ss] "));
    const QString line = system + QLatin1Char(':') + stamp + text;
    WriteLine(line);
    CodeSite::SendMsg(line);
}

void FileLogger::WriteLine(const QString& line)
{
    if (!m_open)
        return;
    // Flushed after each line so the file holds every line written so far, even if the program
    // stops without calling Close.
    m_file.write(line.toUtf8());
    m_file.write("\n");
    m_file.flush();
}

void FileLogger::Close()
{
    if (!m_open)
        return;
    // Two blank lines set the footer counts apart from the last logged line.
    WriteLine(QString());
    WriteLine(QString());
    WriteLine(QString::number(m_warnings) + QStringLiteral(" warnings"));
    WriteLine(QString::number(m_errors) + QStringLiteral(" errors"));
    m_file.close();
    m_open = false;
}
