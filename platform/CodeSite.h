#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcQuillon)

// The program's debug logger: every message goes to the Qt logging category "quillon",
// which is off unless QT_LOGGING_RULES turns it on (e.g. "quillon.debug=true").
// Secrets never reach the log: the whole value of userpw, sessionid, aeskey and aesiv is
// masked in every text that passes through here, whether request lines, form bodies,
// headers or JSON replies, and so is a value sent under such a label. Phone numbers
// (recipients, opt-out numbers) never appear in full: their middle digits are starred.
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

    // The text with the value of every secret field replaced by "***" and the middle
    // digits of every phone number starred.
    static QString Redact(const QString& text);
    // One number as the log may show it: the digits but the first three and the last four
    // starred (every digit of a fragment shorter than nine digits).
    static QString MaskPhone(const QString& number);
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
