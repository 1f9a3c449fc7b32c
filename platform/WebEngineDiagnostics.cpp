#include "platform/WebEngineDiagnostics.h"

#include <QLoggingCategory>
#include <QString>

namespace {

// Qt WebEngine's start-up report and the pages' console ("js"); their own warnings stay.
constexpr char kQuietCategories[] = "qt.webengine*.info=false\njs=false";

// Qt WebEngine says this in the default category, which the program itself never uses;
// only this one text is kept back, whatever else comes that way.
constexpr char kSandboxNotice[] = "Sandboxing disabled by user.";

QtMessageHandler& Next()
{
    static QtMessageHandler next = nullptr;
    return next;
}

void DropSandboxNotice(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtInfoMsg && qstrcmp(context.category, "default") == 0 && text == QLatin1String(kSandboxNotice))
        return;
    Next()(type, context, text);
}

} // namespace

void WebEngineDiagnostics::KeepOffTerminal()
{
    const QByteArray show = qgetenv(kShowVariable);
    if (!show.isEmpty() && show != "0")
        return;
    qputenv(kSwitchesVariable, QuietSwitches(qgetenv(kSwitchesVariable)));
    QLoggingCategory::setFilterRules(QString::fromLatin1(kQuietCategories));
    Next() = qInstallMessageHandler(&DropSandboxNotice);
}

QByteArray WebEngineDiagnostics::QuietSwitches(const QByteArray& given)
{
    if (given.contains("--log-level") || given.contains("--enable-logging"))
        return given;
    const QByteArray quiet = "--log-level=3";
    return given.trimmed().isEmpty() ? quiet : given + ' ' + quiet;
}
