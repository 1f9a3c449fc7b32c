#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcQuillon)

// The program's debug logger: every message goes to the Qt logging category "quillon",
// which is off unless QT_LOGGING_RULES turns it on (e.g. "quillon.debug=true").
// Secrets never reach the log: values of userpw, sessionid, aeskey and aesiv are masked in
// every text that passes through here, whether request lines, headers or JSON replies.
class CodeSite
{
public:
    static void SetEnabled(bool enabled);
    static bool Enabled();

    static void Send(const QString& label, const QString& value);
    static void Send(const QString& label, long long value);
    static void SendMsg(const QString& text);
    static void SendNote(const QString& text);
    static void SendWarning(const QString& text);
    static void SendError(const QString& text);
    static void SendReminder(const QString& text);
    static void SendException(const QString& where, const std::exception& e);
    static void EnterMethod(const QString& name);
    static void ExitMethod(const QString& name);

    // The text with the value of every secret field replaced by "***".
    static QString Redact(const QString& text);
};

// Logs the entry of a method now and its exit when the scope ends.
class CodeSiteMethod
{
public:
    explicit CodeSiteMethod(const char* name) : m_name(name) { CodeSite::EnterMethod(QString::fromLatin1(m_name)); }
    ~CodeSiteMethod() { CodeSite::ExitMethod(QString::fromLatin1(m_name)); }
    CodeSiteMethod(const CodeSiteMethod&) = delete;
    CodeSiteMethod& operator=(const CodeSiteMethod&) = delete;

private:
    const char* m_name;
};
