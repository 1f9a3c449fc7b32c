#include "CodeSite.h"

#include <QRegularExpression>

#include <atomic>

Q_LOGGING_CATEGORY(lcQuillon, "quillon", QtFatalMsg)

namespace {

std::atomic<bool> g_enabled{true};

bool on(QtMsgType type)
{
    return g_enabled.load(std::memory_order_relaxed) && lcQuillon().isEnabled(type);
}

} // namespace

void CodeSite::SetEnabled(bool enabled) { g_enabled = enabled; }
bool CodeSite::Enabled() { return g_enabled; }

QString CodeSite::Redact(const QString& text)
{
    // name=value (request lines, form bodies), "name":"value" or "name":123 (JSON), and
    // "name: value" (headers). The value runs to the next separator of its form.
    static const QRegularExpression form(
        QStringLiteral("(\\b(?:userpw|sessionid|aeskey|aesiv)\\s*=)[^&\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression json(
        QStringLiteral("(\"(?:userpw|sessionid|aeskey|aesiv)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression header(
        QStringLiteral("(\\b(?:userpw|sessionid|aeskey|aesiv)\\s*:\\s*)(?!\")[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(json, QStringLiteral("\\1\"***\""));
    out.replace(form, QStringLiteral("\\1***"));
    out.replace(header, QStringLiteral("\\1***"));
    return out;
}

void CodeSite::Send(const QString& label, const QString& value)
{
    if (on(QtDebugMsg))
        qCDebug(lcQuillon).noquote() << label << Redact(value);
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
    if (on(QtCriticalMsg))
        qCCritical(lcQuillon).noquote() << where << "exception:" << Redact(QString::fromLocal8Bit(e.what()));
}

void CodeSite::EnterMethod(const QString& name)
{
    if (on(QtDebugMsg))
        qCDebug(lcQuillon).noquote() << "->" << name;
}

void CodeSite::ExitMethod(const QString& name)
{
    if (on(QtDebugMsg))
        qCDebug(lcQuillon).noquote() << "<-" << name;
}
