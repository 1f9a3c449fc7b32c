#include "service/Systemutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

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

int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST_F(ScratchHome, DocumentsFolderRule)
{
    // Neither Documents nor an application-data folder: the latter is made, for the user
    // alone, with its missing parents. Never the executable's folder.
    const QString appData = home.filePath(QStringLiteral(".local/share/quillon"));
    EXPECT_EQ(GetMyDocumentsPath(QStringLiteral("Quilpost.ini")), appData + QStringLiteral("/Quilpost.ini"));
    EXPECT_TRUE(QFileInfo(appData).isDir());
    EXPECT_EQ(Mode(appData), 0700);
    EXPECT_EQ(Mode(home.filePath(QStringLiteral(".local"))), 0700);
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral("Documents"))).exists()) << "Documents is the user's to make";

    // A Documents folder that appears later is used from then on.
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    EXPECT_EQ(GetMyDocumentsPath(QStringLiteral("Quilpost.ini")),
              home.filePath(QStringLiteral("Documents/Quilpost.ini")));
    EXPECT_EQ(GetEarlierDocumentsFolders(), (QStringList{appData, GetProgramFolder()}));

    // The Documents folder that the XDG user folders name, wherever it is.
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QDir(home.path()).mkpath(QStringLiteral("Papers"));
    ASSERT_TRUE(Write(home.filePath(QStringLiteral(".config/user-dirs.dirs")),
                      "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));
    EXPECT_EQ(GetMyDocumentsPath(QStringLiteral("x")), home.filePath(QStringLiteral("Papers/x")));
}

TEST_F(ScratchHome, AppDataFolderFollowsXdgDataHomeAndKeepsAnExistingFoldersMode)
{
    const QString data = home.filePath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/quillon")));
    ASSERT_TRUE(QFile::setPermissions(data + QStringLiteral("/quillon"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup));
    EXPECT_EQ(GetMyDocumentsPath(QStringLiteral("a.txt")), data + QStringLiteral("/quillon/a.txt"));
    EXPECT_EQ(Mode(data + QStringLiteral("/quillon")), 0750);
}

TEST_F(ScratchHome, EarlierFileMovesOnceAndNeverOverAnExistingOne)
{
    // A folder that stands in for the executable's folder of an earlier build.
    const QString earlier = home.filePath(QStringLiteral("opt"));
    const QString other = home.filePath(QStringLiteral("other"));
    QDir().mkpath(earlier);
    QDir().mkpath(other);
    const QString target = home.filePath(QStringLiteral("new/Quilpost.ini"));
    QDir().mkpath(home.filePath(QStringLiteral("new")));
    ASSERT_TRUE(Write(earlier + QStringLiteral("/Quilpost.ini"), "[account]\nsaved_id=abc=\n"));
    ASSERT_TRUE(Write(other + QStringLiteral("/Quilpost.ini"), "second"));

    EXPECT_FALSE(MoveEarlierFile(target, {home.filePath(QStringLiteral("none"))}));
    EXPECT_FALSE(QFile::exists(target));

    // The first folder holding one wins; it is written at the new place for the user alone
    // and gone from the old one.
    EXPECT_TRUE(MoveEarlierFile(target, {home.filePath(QStringLiteral("none")), earlier, other}));
    EXPECT_EQ(Read(target), QByteArray("[account]\nsaved_id=abc=\n"));
    EXPECT_EQ(Mode(target), 0600);
    EXPECT_FALSE(QFile::exists(earlier + QStringLiteral("/Quilpost.ini")));

    // Once the new file exists nothing is taken over again.
    EXPECT_FALSE(MoveEarlierFile(target, {other}));
    EXPECT_EQ(Read(target), QByteArray("[account]\nsaved_id=abc=\n"));
    EXPECT_EQ(Read(other + QStringLiteral("/Quilpost.ini")), QByteArray("second"));
}

TEST_F(ScratchHome, OnlyTheDocumentsFoldersOwnFileTakesOverAnEarlierOne)
{
    // Settings kept in the application-data folder before a Documents folder appeared.
    const QString earlierPath = GetMyDocumentsPath(QStringLiteral("Quilpost.ini"));
    ASSERT_TRUE(Write(earlierPath, "[Preference]\nautologout=15\n"));
    QDir(home.path()).mkpath(QStringLiteral("Documents"));

    // A file elsewhere (a path of the caller's own) takes nothing over.
    EXPECT_FALSE(MoveEarlierDocumentsFile(home.filePath(QStringLiteral("Quilpost.ini"))));
    EXPECT_TRUE(QFile::exists(earlierPath));

    const QString now = GetMyDocumentsPath(QStringLiteral("Quilpost.ini"));
    EXPECT_TRUE(MoveEarlierDocumentsFile(now));
    EXPECT_EQ(Read(now), QByteArray("[Preference]\nautologout=15\n"));
    EXPECT_FALSE(QFile::exists(earlierPath));
}

TEST_F(ScratchHome, OwnerOnlyModeForNewAndEarlierFiles)
{
    const QString path = home.filePath(QStringLiteral("file.txt"));
    ASSERT_TRUE(Write(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // Through a temporary file renamed into place, as every settings and cache write goes.
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(MakeOwnerOnly(file));
    file.write("new");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(Mode(path), 0600);
    EXPECT_EQ(Read(path), QByteArray("new"));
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
