/*
 * Routes every log message through the category lcQuillon, behind two gates: a process-wide switch
 * that SetEnabled flips, and the category's own level. The category starts with only fatal
 * messages on, so logging rules must raise it before anything shows. Every method that carries
 * free text passes it through Redact. Redact blanks the values of the secret names, first in JSON
 * and then in line-oriented text, and then stars the middle digits of phone numbers. A Send whose
 * label is itself a secret name drops its value entirely. MaskPhone works apart from all this: it
 * masks one number by counting its digits.
 */
#include "platform/CodeSite.h"

#include <QRegularExpression>

#include <atomic>

// QtFatalMsg is the default threshold, so debug, info, warning and critical messages of this
// category stay off until a rule enables them.
Q_LOGGING_CATEGORY(lcQuillon, "quillon", QtFatalMsg)

namespace {

// Read with relaxed order, because the flag guards no other data; a message racing a switch may go
// either way.
std::atomic<bool> g_enabled{true};

// Both checks come before any message is built, so a disabled log costs no redaction or
// formatting.
bool on(QtMsgType type)
{
    return g_enabled.load(std::memory_order_relaxed) && lcQuillon().isEnabled(type);
}

} // namespace

void CodeSite::SetEnabled(bool enabled) { g_enabled = enabled; }
bool CodeSite::Enabled() { return g_enabled; }

namespace {

// The names as one regular-expression alternative.
QString secretNames() { return QStringLiteral("(?:userpw|sessionid|aeskey|aesiv)"); }

// Matches a label that is nothing but a secret name, optionally quoted, optionally followed by a
// colon or an equals sign, with spaces around it. "sessionid=" and ' "AESKEY": ' match; "sessionid
// count" does not.
bool isSecretLabel(const QString& label)
{
    static const QRegularExpression secret(QStringLiteral("^\\s*\"?") + secretNames() + QStringLiteral("\"?\\s*[:=]?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(label).hasMatch();
}

// Every phone number written with its middle digits starred: "010-****-5678".
QString maskPhoneNumbers(const QString& text)
{
    // Group 1 is 0 plus one or two digits and an optional separator, group 2 is the middle three
    // or four digits, and group 3 is an optional separator plus four digits. The lookarounds keep
    // a match from starting or ending inside a longer run of digits.
    static const QRegularExpression phone(
        QStringLiteral("(?<![0-9])(0[0-9]{1,2}[-. ]?)([0-9]{3,4})([-. ]?[0-9]{4})(?![0-9])"));
    QString out;
    qsizetype done = 0;
    for (auto it = phone.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text from the end of the previous middle to the start of this one, so
        // prefixes and separators stay as written.
        out += QStringView(text).mid(done, m.capturedStart(2) - done);
        out += QString(m.capturedLength(2), QLatin1Char('*'));
        done = m.capturedEnd(2);
    }
    // done stays 0 only when nothing matched, because a middle group always follows at least two
    // digits; the text is then returned untouched.
    if (done == 0)
        return text;
    out += QStringView(text).mid(done);
    return out;
}

} // namespace

QString CodeSite::Redact(const QString& text)
{
    // JSON: "name": "value" (escapes included, also when the text is cut inside the value)
    // or "name": token.
    static const QRegularExpression json(
        QStringLiteral("(\"") + secretNames() + QStringLiteral("\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*(?:\"|\\\\?$)|[^,}\\]\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // Request lines, form bodies and headers: name=value, name%3Dvalue, name: value, also
    // right after a percent-encoded separator. A raw value may hold "&", ";" or anything
    // but a line break, so the rest of the line goes.
    static const QRegularExpression line(
        QStringLiteral("((?:(?<![A-Za-z0-9_])|(?<=%[0-9A-Fa-f]{2}))") + secretNames()
            + QStringLiteral("(?:[ \\t]*[=:]|%3D)[ \\t]*)(?!\"\\*\\*\\*\")[^\\r\\n]+"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    // {"userpw":"a\"b","n":1} becomes {"userpw":"***","n":1}: the quoted value, with its escape,
    // is swallowed up to its closing quote.
    out.replace(json, QStringLiteral("\\1\"***\""));
    // "sessionid=abc&x=1" becomes "sessionid=***": everything after the separator goes, up to the
    // line break. A JSON name followed by its closing quote is not matched here.
    out.replace(line, QStringLiteral("\\1***"));
    // Phones come last. The masks hold no digits, so the masking cannot produce a new phone match.
    return maskPhoneNumbers(out);
}

// "010-1234-5678" has 11 digits, so digit indices 3 through 6 are starred: "010-****-5678".
// "12-3456" has 6 digits and becomes "**-****". Non-digits always stay in place.
QString CodeSite::MaskPhone(const QString& number)
{
    qsizetype digits = 0;
    for (const QChar c : number)
        digits += c.isDigit() ? 1 : 0;
    // The prefix and the last four tell numbers apart; a short fragment shows no digit.
    const qsizetype keepFront = digits >= 9 ? 3 : 0;
    const qsizetype keepBack = digits >= 9 ? 4 : 0;
    QString out = number;
    qsizetype index = 0;
    for (QChar& c : out) {
        if (!c.isDigit())
            continue;
        if (index >= keepFront && index < digits - keepBack)
            c = QLatin1Char('*');
        ++index;
    }
    return out;
}

void CodeSite::Send(const QString& label, const QString& value)
{
    // A label naming a secret hides the whole value, even one that none of Redact's patterns would
    // catch, such as a bare token.
    if (on(QtDebugMsg))
        qCDebug(lcQuillon).noquote() << label << (isSecretLabel(label) ? QStringLiteral("***") : Redact(value));
}

void CodeSite::Send(const QString& label, long long value)
{
    if (on(QtDebugMsg))
        qCDebug(lcQuillon).noquote() << label << value;
}

void CodeSite::SendMsg(const QString& text)
{
    if (on(QtDebugMsg))
        qCDebug(lcQuillon).noquote() << Redact(text);
}

void CodeSite::SendNote(const QString& text)
{
    if (on(QtInfoMsg))
        qCInfo(lcQuillon).noquote() << "[note]" << Redact(text);
}

void CodeSite::SendWarning(const QString& text)
{
    if (on(QtWarningMsg))
        qCWarning(lcQuillon).noquote() << Redact(text);
}

void CodeSite::SendError(const QString& text)
{
    if (on(QtCriticalMsg))
        qCCritical(lcQuillon).noquote() << Redact(text);
}

void CodeSite::SendReminder(const QString& text)
{
    if (on(QtInfoMsg))
        qCInfo(lcQuillon).noquote() << "[reminder]" << Redact(text);
}

void CodeSite::SendException(const QString& where, const std::exception& e)
{
    // what() is decoded as local 8-bit text and redacted like any other message.
    if (on(QtCriticalMsg))
        qCCritical(lcQuillon).noquote() << where << "exception:" << Redact(QString::fromLocal8Bit(e.what()));
}

void CodeSite::EnterMethod(const QString& name)
{
    // Method names are logged as given, without redaction.
    if (on(QtDebugMsg))
        qCDebug(lcQuillon).noquote() << "->" << name;
}

void CodeSite::ExitMethod(const QString& name)
{
    if (on(QtDebugMsg))
        qCDebug(lcQuillon).noquote() << "<-" << name;
}
