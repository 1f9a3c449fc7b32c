/*
 * Tests SingleInstance, which takes a name key and reports through IsFirst whether the process
 * holds it. A later instance with the same key can call AskFirstToRaise, and the first one emits
 * RaiseRequested. Before each test, RuntimeFolder points XDG_RUNTIME_DIR at a fresh temporary
 * folder and restores the old value afterwards. This keeps each test's lock and socket apart from
 * the other tests and from a running program.
 */
#include "SingleInstance.h"

#include "EventWait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The lock and the socket live in the runtime folder: a private one per test.
class RuntimeFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        // The folder is given owner-only read, write and execute rights before it becomes the
        // runtime folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // A saved value that was empty is treated like an unset variable, so the variable is
        // removed instead of being set to empty.
        m_saved.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", m_saved);
    }
    QTemporaryDir dir;

private:
    QByteArray m_saved;
};

TEST_F(RuntimeFolder, SecondInstanceAsksTheFirstToRaise)
{
    SingleInstance first(QStringLiteral("Quillon_Test"));
    ASSERT_TRUE(first.IsFirst());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
    SingleInstance second(QStringLiteral("Quillon_Test"));
    EXPECT_FALSE(second.IsFirst());
    EXPECT_TRUE(second.AskFirstToRaise());
    EXPECT_TRUE(raised.wait(kEventWaitMs));
}

// Runs the real quillon program built next to the test, offscreen, with a config path that does
// not exist. The test holds the key the program is expected to find taken. The program must raise
// this instance, then end normally with exit code 0.
TEST_F(RuntimeFolder, TheProgramStartedTwiceEndsAndRaisesTheFirst)
{
    SingleInstance first(QStringLiteral("Quillon_Brixel"));
    ASSERT_TRUE(first.IsFirst());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/quillon"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLON_CONFIG"), dir.filePath(QStringLiteral("none.conf")));
    program.setProcessEnvironment(env);
    program.start();
    ASSERT_TRUE(program.waitForStarted(kEventWaitMs));
    EXPECT_TRUE(raised.wait(kEventWaitMs));
    ASSERT_TRUE(program.waitForFinished(kEventWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The raised window may be out of sight: the terminal is told, in one line.
    const QStringList told = QString::fromUtf8(program.readAllStandardError())
                                 .split(u'\n', Qt::SkipEmptyParts)
                                 .filter(QStringLiteral("이미 실행 중"));
    EXPECT_EQ(told, QStringList{QStringLiteral("퀼론 프로그램이 이미 실행 중입니다. 실행 중인 창을 앞으로 가져왔습니다.")});
}

// The first instance is destroyed at the end of the inner block, so the next one with the same key
// must become first again.
TEST_F(RuntimeFolder, ALockLeftByAnEndedInstanceIsTakenOver)
{
    {
        SingleInstance gone(QStringLiteral("Quillon_Test"));
        ASSERT_TRUE(gone.IsFirst());
    }
    SingleInstance next(QStringLiteral("Quillon_Test"));
    EXPECT_TRUE(next.IsFirst());
}

} // namespace
