/*
 * Tests how WebEngineDiagnostics quiets the engine. QuietSwitches adds --log-level=3 to Chromium's
 * switches unless the user already chose a log level or logging. KeepOffTerminal is tested inside
 * a fixture that saves the switches and show variables, installs Record as the message handler,
 * and restores everything in TearDown. This lets each test see exactly which messages got through
 * and what the switches became.
 */
#include "platform/WebEngineDiagnostics.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(WebEngineDiagnostics, ChromiumsLogIsLimitedToFatalErrorsUnlessTheSwitchesSayOtherwise)
{
    // Blank input gets only the flag; switches that already set logging or a log level come back
    // unchanged.
    const struct
    {
        const char* given;
        const char* expected;
    } cases[] = {
        {"", "--log-level=3"},
        {"  ", "--log-level=3"},
        {"--ignore-gpu-blocklist", "--ignore-gpu-blocklist --log-level=3"},
        // The user's own choice of logging stands.
        {"--enable-logging --v=1", "--enable-logging --v=1"},
        {"--log-level=0", "--log-level=0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebEngineDiagnostics::QuietSwitches(c.given), QByteArray(c.expected)) << c.given;
}

// Points at the running test's list only between SetUp and TearDown; while it is null, Record
// drops every message.
QStringList* g_reached = nullptr;

void Record(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // Entries read "category: text"; a plain qInfo reports the category "default".
    if (g_reached)
        g_reached->append(QString::fromLatin1(context.category) + QLatin1String(": ") + text);
}

// Sets the environment as the user left it, records what reaches the terminal, and puts the
// process back as it was.
class EngineDiagnostics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_switches = qgetenv(WebEngineDiagnostics::kSwitchesVariable);
        // Kept apart from the value because qgetenv gives an empty array both when the variable is
        // unset and when it is empty; TearDown needs this to unset it rather than leave it empty.
        m_hadShow = qEnvironmentVariableIsSet(WebEngineDiagnostics::kShowVariable);
        m_show = qgetenv(WebEngineDiagnostics::kShowVariable);
        // A user switch to check that KeepOffTerminal appends to it rather than replacing it.
        qputenv(WebEngineDiagnostics::kSwitchesVariable, "--user-switch");
        g_reached = &reached;
        m_previous = qInstallMessageHandler(&Record);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        g_reached = nullptr;
        // Clears any filter rules KeepOffTerminal installed so the next test starts from Qt's
        // defaults.
        QLoggingCategory::setFilterRules(QString());
        qputenv(WebEngineDiagnostics::kSwitchesVariable, m_switches);
        if (m_hadShow)
            qputenv(WebEngineDiagnostics::kShowVariable, m_show);
        else
            qunsetenv(WebEngineDiagnostics::kShowVariable);
    }

    // What the engine and the program say while it runs.
    static void SpeakAsTheEngineAndTheProgram()
    {
        const QLoggingCategory context("qt.webenginecontext");
        const QLoggingCategory console("js");
        const QLoggingCategory program("quillon.test");
        // Seven messages in all; the sandbox line uses the default category yet is expected to be
        // held back when filtering applies.
        qInfo("Sandboxing disabled by user.");
        qCInfo(context) << "GL Type: desktop";
        qCInfo(console) << "crbug/1173575, non-JS module files deprecated.";
        qCWarning(console) << "Uncaught ReferenceError";
        qCWarning(context) << "the engine failed";
        qCWarning(program) << "the program's warning";
        qInfo("the program's line");
    }

    QStringList reached;

private:
    QByteArray m_switches;
    QByteArray m_show;
    bool m_hadShow = false;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(EngineDiagnostics, StayOffTheTerminalWhileTheProgramsLinesAndTheEnginesWarningsReachIt)
{
    // An empty value still counts as not asking to show, so the filtering applies.
    qputenv(WebEngineDiagnostics::kShowVariable, "");
    WebEngineDiagnostics::KeepOffTerminal();
    SpeakAsTheEngineAndTheProgram();
    EXPECT_EQ(reached, QStringList({QStringLiteral("qt.webenginecontext: the engine failed"),
                                    QStringLiteral("quillon.test: the program's warning"),
                                    QStringLiteral("default: the program's line")}));
    EXPECT_EQ(qgetenv(WebEngineDiagnostics::kSwitchesVariable), QByteArray("--user-switch --log-level=3"));
}

TEST_F(EngineDiagnostics, TheVariableLetsThemAllThrough)
{
    qputenv(WebEngineDiagnostics::kShowVariable, "1");
    WebEngineDiagnostics::KeepOffTerminal();
    SpeakAsTheEngineAndTheProgram();
    // All seven get through, and the user's switches stay without the added log level.
    EXPECT_EQ(reached.size(), 7) << reached.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(qgetenv(WebEngineDiagnostics::kSwitchesVariable), QByteArray("--user-switch"));
}

} // namespace
