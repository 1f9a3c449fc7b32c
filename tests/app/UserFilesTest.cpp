#include "tests/app/SendWindowFixture.h"

#include "service/Systemutil.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "app/Mainmenuselector.h"
#include "service/Inimodule.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QTest>

#include <sys/stat.h>

namespace {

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

// The files the program writes for the user, as they would lie in a folder.
QStringList UserFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("Quilpost.ini"), QStringLiteral("qldenylist.txt"),
                                   QStringLiteral("sendfile_msg*"), QStringLiteral("QuillonLog_*")},
                                  QDir::Files | QDir::Hidden);
}

// A user account as a fresh minimal system has it: no Documents folder and no
// application-data folder. The main window starts there for real and logs in.
class FreshAccountTest : public SendWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(freshHome.isValid());
        qputenv("HOME", freshHome.path().toLocal8Bit());
        programFilesBefore = UserFilesIn(GetProgramFolder());
        SendWindowFixture::SetUp();
    }

    void TearDown() override
    {
        SendWindowFixture::TearDown();
        EXPECT_EQ(UserFilesIn(GetProgramFolder()), programFilesBefore) << "nothing is written beside the program";
        qputenv("HOME", savedHome);
    }

    // Closes the main window and starts it again, as the next run of the program does.
    void Restart()
    {
        CloseMainWindow();
        ASSERT_TRUE(StartMainWindow());
        recipients = AddressFrame();
        ASSERT_NE(recipients, nullptr);
    }

    void SetAutoLogout(const QString& minutes)
    {
        Control<QLineEdit>("EditAutoLogoutMin")->setText(minutes);
        QTest::keyClick(Control<QLineEdit>("EditAutoLogoutMin"), Qt::Key_Return);
    }

    QString AppData() const { return freshHome.filePath(QStringLiteral(".local/share/quillon")); }
    QString InAppData(const QString& name) const { return AppData() + QLatin1Char('/') + name; }
    QString InDocuments(const QString& name) const { return freshHome.filePath(QStringLiteral("Documents/") + name); }

    QTemporaryDir freshHome;
    QByteArray savedHome = qgetenv("HOME");
    QStringList programFilesBefore;
};

TEST_F(FreshAccountTest, SettingsCacheAndSendFileLandInTheApplicationDataFolderForTheUserAlone)
{
    EXPECT_EQ(QFileInfo(DocumentsPath(QStringLiteral("probe"))).absolutePath(), QDir(AppData()).absolutePath());
    EXPECT_EQ(Mode(AppData()), 0700);
    EXPECT_FALSE(QFileInfo::exists(freshHome.filePath(QStringLiteral("Documents"))));

    SetAutoLogout(QStringLiteral("25"));
    EXPECT_TRUE(Read(InAppData(QStringLiteral("Quilpost.ini"))).contains("autologout=25"));
    EXPECT_EQ(Mode(InAppData(QStringLiteral("Quilpost.ini"))), 0600);

    // A filtered send: the opt-out list is fetched and cached, the send file written and
    // uploaded. The upload is held a moment so that the send file can be seen where it lies.
    const QString date = QStringLiteral("2026-11-01 09:00:00");
    Service().setOptOut(QStringLiteral("demo"), {{QStringLiteral("D1"), QStringLiteral("01099990001"), date}}, date);
    Service().setFault(QStringLiteral("sendmsg"), devservice::Fault{devservice::FaultKind::Delay, 400});
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    Control<QCheckBox>("CheckBoxDenyNumber")->click();
    SetRecipients({QStringLiteral("김=010-9999-0001"), QStringLiteral("이=01012345678")});
    QMap<QString, int> sendFiles; // name -> mode, as seen during the upload
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QString& name : QDir(AppData()).entryList({QStringLiteral("sendfile_msg*")}, QDir::Files))
            sendFiles.insert(name, Mode(InAppData(name)));
    });
    watch.start(10);
    QTest::mouseClick(Control<PictureButton>("btnSendMsg"), Qt::LeftButton);
    watch.stop();

    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().phones, QStringList{QStringLiteral("01012345678")});
    ASSERT_EQ(sendFiles.size(), 1);
    EXPECT_EQ(sendFiles.first(), 0600);
    EXPECT_TRUE(SendFilesLeft().isEmpty());
    EXPECT_EQ(main->m_denyUtil.GetDenyListPath(), InAppData(QStringLiteral("qldenylist.txt")));
    EXPECT_EQ(Mode(InAppData(QStringLiteral("qldenylist.txt"))), 0600);
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("maxdentdate"), QString()), date);
}

TEST_F(FreshAccountTest, NextStartReadsTheSettingsAndADocumentsFolderMadeLaterKeepsThem)
{
    SetAutoLogout(QStringLiteral("25"));
    Restart();
    EXPECT_EQ(Control<QLineEdit>("EditAutoLogoutMin")->text(), QStringLiteral("25"));

    // The user makes a Documents folder: from the next start on it holds the settings,
    // those of the earlier runs included.
    ASSERT_TRUE(QDir(freshHome.path()).mkdir(QStringLiteral("Documents")));
    Restart();
    EXPECT_EQ(Control<QLineEdit>("EditAutoLogoutMin")->text(), QStringLiteral("25"));
    EXPECT_EQ(Mode(InDocuments(QStringLiteral("Quilpost.ini"))), 0600);
    EXPECT_FALSE(QFileInfo::exists(InAppData(QStringLiteral("Quilpost.ini"))));

    SetAutoLogout(QStringLiteral("40"));
    EXPECT_TRUE(Read(InDocuments(QStringLiteral("Quilpost.ini"))).contains("autologout=40"));
    Restart();
    EXPECT_EQ(Control<QLineEdit>("EditAutoLogoutMin")->text(), QStringLiteral("40"));
}

} // namespace
