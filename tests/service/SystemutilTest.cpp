#include "Systemutil.h"

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

// Runs the body with HOME and the XDG folders pointing into a scratch home.
class ScratchHome : public ::testing::Test
{
protected:
    QTemporaryDir home;
    QByteArray savedHome = qgetenv("HOME");
    QByteArray savedData = qgetenv("XDG_DATA_HOME");
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");

    void SetUp() override
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        savedData.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedData);
        savedConfig.isEmpty() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
    }
};

TEST_F(ScratchHome, DocumentsFolderRule)
{
    // Neither Documents nor an application-data folder: beside the executable.
    EXPECT_EQ(GetMyDocumentsPath(QStringLiteral("Quilpost.ini")), GetProgramFolder() + QStringLiteral("Quilpost.ini"));
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral("Documents"))).exists()) << "creates nothing";

    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    EXPECT_EQ(GetMyDocumentsPath(QStringLiteral("Quilpost.ini")),
              home.filePath(QStringLiteral("Documents/Quilpost.ini")));
}

TEST(Systemutil, FileVersion)
{
    EXPECT_EQ(GetFileVersionString(QStringLiteral("/no/such/file")), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(GetFileVersionString(QStringLiteral("/bin/sh")), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(GetFileVersionString().count(QLatin1Char('.')), 3);
    EXPECT_NE(GetFileVersionString(), QStringLiteral("0.0.0.0"));
}

TEST(Systemutil, RunProcess)
{
    EXPECT_EQ(RunProcess(QStringLiteral("/no/such/program"), {}), -1);
    EXPECT_EQ(RunProcess(QString(), {}), -1);
    EXPECT_GT(RunProcess(QStringLiteral("/bin/true"), {QStringLiteral("; rm -rf /tmp/x")}), 0);
}

TEST(Systemutil, LastErrorText)
{
    errno = 0;
    EXPECT_EQ(GetLastErrorText(), QStringLiteral("No error message has been recorded"));
    errno = ENOENT;
    EXPECT_FALSE(GetLastErrorText().isEmpty());
}

} // namespace
