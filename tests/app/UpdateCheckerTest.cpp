/*
 * Tests the update check made at start. UpdateChecker asks the service's version endpoint and
 * compares the answer with the program's version. For a newer version it asks the user, or goes
 * straight to the download when the minimum version is newer too. A download fetches filedown with
 * HEAD then GET, writes the installer at TFrm_Update::InstallerPath and runs it with /VERYSILENT
 * through the recording starter. A failure is told in one message box, after which the download
 * page opens through the recording opener. CheckVersion returns true when the start may go on, and
 * false once an installer is started or a forced update cannot be done.
 */
#include "tests/app/LoginFixture.h"

#include "app/Frmlogin.h"
#include "app/Frmupdate.h"
#include "app/Quilpostmain.h"
#include "app/Updatechecker.h"
#include "service/Moduleselector.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Over 200000 bytes, so a download trickled at one byte per 50 ms is still running when the cancel
// click comes.
const QByteArray kInstaller = QByteArray("MZ installer bytes ") + QByteArray(200000, 'x');

class UpdateCheck : public LoginFixture
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // A leftover installer from an earlier test would otherwise upset the file-existence
        // checks.
        QFile::remove(TFrm_Update::InstallerPath());
    }
    void TearDown() override
    {
        QFile::remove(TFrm_Update::InstallerPath());
        LoginFixture::TearDown();
    }

    // The installer the service hands out for a "/filedown.php?f=N" number.
    void ServeInstaller(int number)
    {
        // Named setup-N.exe in the served folder, so each edition's installer number picks its own
        // file.
        QFile file(filesDir.filePath(QStringLiteral("setup-%1.exe").arg(number)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kInstaller);
    }

    // The program's own version with its last part raised: a newer version.
    static QString Newer()
    {
        QStringList parts = GetFileVersionString().split(QLatin1Char('.'));
        parts.last() = QString::number(parts.last().toInt() + 1);
        return parts.join(QLatin1Char('.'));
    }

    QStringList Methods(const QString& endpoint) const
    {
        QStringList out;
        // Methods are listed in the order the requests reached the service.
        for (const auto& r : RequestsTo(endpoint))
            out.append(r.method);
        return out;
    }

    // The Tovik edition, whose service and downloads are on its own host (plain http).
    void UseTovik(const QString& tovikHost)
    {
        server.UseEdition(QStringLiteral("tovik"));
        // Points the main host at the https port, main_http at the plain port and tovik at the
        // given host, and names the test certificate's CA file.
        server.UseDeployment(QStringLiteral("[hosts]\nmain=%1\nmain_http=127.0.0.1:%2\ntovik=%3\n[tls]\nca_file=%4\n")
                                 .arg(Service().hostPort())
                                 .arg(Service().plainPort())
                                 .arg(tovikHost, server.Certificate().caFile));
    }

    QWidget mainForm;
    UpdateChecker checker;
    QTimer clicker;
};

TEST_F(UpdateCheck, NoUpdateWhenTheServiceHasNothingNewer)
{
    const struct
    {
        QString current, min;
    } cases[] = {
        {GetFileVersionString(), QStringLiteral("1.0.0.0")},
        {QStringLiteral("1.0.0.1"), QStringLiteral("1.0.0.0")},
        {QStringLiteral("not a version"), QStringLiteral("1.0.0.0")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    // Own version, an older one, an unparsable one and an empty pair: none of them asks anything.
    // Four checks give four version requests and no download.
    for (const auto& c : cases) {
        service->setVersion(c.current, c.min);
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        EXPECT_TRUE(checker.CheckVersion(&mainForm)) << c.current.toStdString();
        EXPECT_TRUE(answerer.texts.isEmpty()) << c.current.toStdString();
    }
    EXPECT_EQ(RequestsTo(QStringLiteral("version")).size(), 4);
    EXPECT_TRUE(RequestsTo(QStringLiteral("filedown")).isEmpty());
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_TRUE(opener.urls.isEmpty());
}

TEST_F(UpdateCheck, NoReplyStartsWithoutUpdate)
{
    service->setVersion(Newer(), Newer());
    // A newer version is set, but the endpoint answers 500, so the check lets the start go on
    // without fetching.
    service->setFault(QStringLiteral("version"), {devservice::FaultKind::Status500, 0});
    EXPECT_TRUE(checker.CheckVersion(&mainForm));
    EXPECT_TRUE(RequestsTo(QStringLiteral("filedown")).isEmpty());
}

// The start sends the request before the main window builds its frames and acts on the
// answer where the check stands: one request, and the same outcome as a check made there.
TEST_F(UpdateCheck, ACheckSentAheadIsAnsweredWhereItStands)
{
    const struct
    {
        const char* name;
        QString current;
        devservice::FaultKind fault;
        QMessageBox::StandardButton answer;
        int questions;
    } cases[] = {
        {"nothing newer", GetFileVersionString(), devservice::FaultKind::None, QMessageBox::Yes, 0},
        {"newer, declined", Newer(), devservice::FaultKind::None, QMessageBox::No, 1},
        {"no reply", Newer(), devservice::FaultKind::Status500, QMessageBox::Yes, 0},
    };
    // Requests are cleared per case, so a count of 1 shows StartCheck and CheckVersion share one
    // request. Any question appears only during CheckVersion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->clearRequests();
        service->setVersion(c.current, QStringLiteral("1.0.0.0"));
        service->setFault(QStringLiteral("version"), {c.fault, 0});
        MessageBoxAnswerer answerer(c.answer);
        checker.StartCheck(&mainForm);
        // Nothing is asked before the check's own step.
        EXPECT_TRUE(answerer.texts.isEmpty());
        EXPECT_TRUE(checker.CheckVersion(&mainForm));
        EXPECT_EQ(answerer.texts.size(), c.questions);
        EXPECT_EQ(RequestsTo(QStringLiteral("version")).size(), 1);
        EXPECT_TRUE(RequestsTo(QStringLiteral("filedown")).isEmpty());
    }
    // A later check asks again rather than reading the answer of the one sent ahead.
    service->clearRequests();
    service->setFault(QStringLiteral("version"), {devservice::FaultKind::None, 0});
    service->setVersion(GetFileVersionString(), QStringLiteral("1.0.0.0"));
    EXPECT_TRUE(checker.CheckVersion(&mainForm));
    EXPECT_EQ(RequestsTo(QStringLiteral("version")).size(), 1);
}

// The whole start: the login window, made while the version answer travels, is shown after
// the check and only when the check lets the start go on.
TEST_F(UpdateCheck, StartShowsTheLoginWindowOnlyWhenTheCheckLetsItGoOn)
{
    UseEdition(QStringLiteral("quillon"), true);
    ServeInstaller(1);
    service->setAccount(QuietDemo());
    const struct
    {
        const char* name;
        QString current, min;
        QMessageBox::StandardButton answer;
        bool started;
        int questions, logins, installers;
    } cases[] = {
        {"nothing newer", GetFileVersionString(), QStringLiteral("1.0.0.0"), QMessageBox::Yes, true, 0, 1, 0},
        {"newer, declined", Newer(), QStringLiteral("1.0.0.0"), QMessageBox::No, true, 1, 1, 0},
        {"newer, forced", Newer(), Newer(), QMessageBox::Yes, false, 0, 0, 1},
    };
    // Counters and the answer are reset per case, and the installer file is removed so each forced
    // case downloads afresh. Only the forced case skips the login and runs the installer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->setVersion(c.current, c.min);
        messageBoxAnswer = c.answer;
        messageBoxes.clear();
        logins = 0;
        starter.calls.clear();
        QFile::remove(TFrm_Update::InstallerPath());

        EXPECT_EQ(StartMainWindow(), c.started);

        EXPECT_EQ(messageBoxes.size(), c.questions);
        EXPECT_EQ(logins, c.logins);
        EXPECT_EQ(starter.calls.size(), c.installers);
        if (c.started)
            EXPECT_EQ(ProtocolModule->login->code, 200);
        EXPECT_TRUE(main->findChildren<TFrm_Login*>().isEmpty()) << "the login window is freed either way";
        CloseMainWindow();
        QFile::remove(TFrm_Update::InstallerPath());
    }
}

TEST_F(UpdateCheck, DeclinedUpdateGoesOn)
{
    ServeInstaller(1);
    service->setVersion(Newer(), QStringLiteral("1.0.0.0"));
    MessageBoxAnswerer answerer(QMessageBox::No);
    EXPECT_TRUE(checker.CheckVersion(&mainForm));
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts[0], QStringLiteral("새로운 버전이 있습니다.\n\n업데이트 하시겠습니까?"));
    EXPECT_EQ(answerer.titles[0], QStringLiteral("업데이트 알림"));
    EXPECT_EQ(answerer.icons[0], QMessageBox::Question);
    EXPECT_EQ(answerer.owners[0], &mainForm);
    EXPECT_EQ(answerer.buttons[0], (QStringList{QStringLiteral("예(Y)"), QStringLiteral("아니요(N)")}));
    EXPECT_TRUE(RequestsTo(QStringLiteral("filedown")).isEmpty());
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_TRUE(opener.urls.isEmpty());
    EXPECT_FALSE(QFile::exists(TFrm_Update::InstallerPath()));
}

TEST_F(UpdateCheck, AcceptedOrForcedUpdateFetchesOverHttpsAndStartsTheInstaller)
{
    // As the demo runs: the main host serves https on one port and plain http (the
    // download address) on another; the installer comes from the https port.
    const struct
    {
        QString program, min;
        int installer;
        bool asked;
    } cases[] = {
        {QStringLiteral("quillon"), QStringLiteral("1.0.0.0"), 1, true},
        {QStringLiteral("quillon"), Newer(), 1, false},
        {QStringLiteral("nimbra"), Newer(), 2, false},
    };
    // Optional-and-accepted, forced for quillon and forced for nimbra; the third case shows each
    // edition fetching its own installer number.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.program + QLatin1Char(' ') + c.min).toStdString());
        UseEdition(c.program, true);
        ServeInstaller(c.installer);
        QFile::remove(TFrm_Update::InstallerPath());
        service->clearRequests();
        starter.calls.clear();
        service->setVersion(Newer(), c.min);
        MessageBoxAnswerer answerer(QMessageBox::Yes);

        // Returns false because the installer was started, so the start stops here.
        EXPECT_FALSE(checker.CheckVersion(&mainForm));

        EXPECT_EQ(answerer.texts.size(), c.asked ? 1 : 0);
        const auto fetched = RequestsTo(QStringLiteral("filedown"));
        // HEAD comes before GET, and both carry f=N and the fixed user agent.
        ASSERT_EQ(Methods(QStringLiteral("filedown")), (QStringList{QStringLiteral("HEAD"), QStringLiteral("GET")}));
        for (const auto& r : fetched) {
            EXPECT_EQ(r.query, QStringLiteral("f=%1").arg(c.installer));
            EXPECT_EQ(r.headers.value(QStringLiteral("user-agent")), QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
        }
        ASSERT_EQ(starter.calls.size(), 1);
        EXPECT_EQ(starter.calls[0].program, TFrm_Update::InstallerPath());
        EXPECT_EQ(starter.calls[0].arguments, QStringList{QStringLiteral("/VERYSILENT")});
        EXPECT_TRUE(opener.urls.isEmpty());

        QFile file(TFrm_Update::InstallerPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), kInstaller);
        // The written installer keeps no group or other permission bits but is executable by its
        // owner. The update window is freed afterwards, leaving Frm_Update null.
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::WriteOther | QFile::ExeOther),
                  QFileDevice::Permissions());
        EXPECT_TRUE(file.permissions() & QFile::ExeOwner);
        EXPECT_EQ(Frm_Update, nullptr);
        QFile::remove(TFrm_Update::InstallerPath());
    }
}

TEST_F(UpdateCheck, EveryFailureIsToldBeforeTheBrowserOpensTheDownloadPage)
{
    // Tovik downloads from its own host. First a plain-http server of its own that does hold
    // the installer: the https fetch of that address fails, and a program that did not come
    // over verified https is never run. Then, as in the demo, the main host's plain port,
    // whose https side serves the installer.
    devservice::DevService plainOnly;
    // A second service that serves the same installer folder on plain http only, started on any
    // free port.
    plainOnly.setFilesFolder(filesDir.path());
    plainOnly.setVersion(Newer(), Newer()); // it answers the version check too
    ASSERT_TRUE(plainOnly.start(0));
    const struct
    {
        const char* label;
        std::function<void()> arrange;
        QString told;
        bool started;
    } cases[] = {
        {"no https", [&] { UseTovik(plainOnly.hostPort()); }, QStringLiteral("업데이트 파일을 내려받지 못했습니다."), false},
        {"installer does not start",
         [this] {
             // Tovik points at the main service's plain port, whose https side serves the
             // installer. starts = false makes running the installer fail after a good download.
             UseTovik(QStringLiteral("127.0.0.1:%1").arg(service->plainPort()));
             starter.starts = false;
         },
         QStringLiteral("업데이트 프로그램을 실행하지 못했습니다."), true},
        {"cancelled",
         [this] {
             UseTovik(QStringLiteral("127.0.0.1:%1").arg(service->plainPort()));
             // One byte every 50 ms keeps the download running; the timer clicks btnCancel each 50
             // ms while the update window is visible.
             devservice::Fault trickle{devservice::FaultKind::Trickle, 0};
             trickle.chunkBytes = 1;
             trickle.intervalMs = 50;
             service->setFault(QStringLiteral("filedown"), trickle);
             QObject::connect(&clicker, &QTimer::timeout, [] {
                 if (Frm_Update && Frm_Update->isVisible())
                     QTest::mouseClick(Frm_Update->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
             });
             clicker.start(50);
         },
         QStringLiteral("업데이트를 취소했습니다."), false},
    };
    ServeInstaller(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The starter is replaced whole, so the starts flag of an earlier case does not carry
        // over.
        starter = RecordingStarter();
        opener.urls.clear();
        service->setVersion(Newer(), Newer());
        c.arrange();
        // Read after arrange, since the edition and hosts chosen there decide the address.
        const QString download = ModuleSelector().GetUpdateDownLoadUrl();
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        qsizetype openedWhileTold = -1;
        // Records how many pages were open when the message appeared. 0 proves the user is told
        // before the browser opens.
        answerer.onAsked = [&] { openedWhileTold = opener.urls.size(); };

        EXPECT_FALSE(checker.CheckVersion(&mainForm));

        // The clicker is stopped and disconnected, and faults cleared, so the cancel lambda and
        // the trickle do not reach later cases.
        clicker.stop();
        clicker.disconnect();
        service->clearFaults();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_EQ(answerer.texts[0], c.told + QStringLiteral("\n다운로드 페이지를 브라우저로 엽니다.\n\n") + download);
        EXPECT_EQ(answerer.titles[0], QStringLiteral("업데이트 알림"));
        EXPECT_EQ(answerer.buttons[0], QStringList{QStringLiteral("확인")});
        EXPECT_EQ(openedWhileTold, 0);
        EXPECT_EQ(opener.urls, QStringList{download});
        EXPECT_EQ(starter.calls.size(), c.started ? 1 : 0);
        EXPECT_EQ(QFile::exists(TFrm_Update::InstallerPath()), c.started);
        QFile::remove(TFrm_Update::InstallerPath());
    }
}

TEST_F(UpdateCheck, FailedDownloadLeavesNoFileAndOpensTheBrowser)
{
    // No installer on the service: the GET answers 404.
    service->setVersion(Newer(), Newer());
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    EXPECT_FALSE(checker.CheckVersion(&mainForm));
    EXPECT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_EQ(opener.urls, QStringList{ModuleSelector().GetUpdateDownLoadUrl()});
    EXPECT_FALSE(QFile::exists(TFrm_Update::InstallerPath()));
    // Any file named quillon.exe followed by anything, hidden ones included, in the installer's
    // folder would be a partial download left behind.
    const QFileInfoList left = QDir(QFileInfo(TFrm_Update::InstallerPath()).absolutePath())
                                   .entryInfoList({QStringLiteral("quillon.exe*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty());
}

} // namespace
