/*
 * Drives UpdateChecker::CheckVersion against the devservice for several version answers. It
 * records the message boxes shown, the requests that reached the "version" and "filedown"
 * endpoints, what the process starter was asked to run, and which addresses went to the opener.
 * The tests expect true where nothing is fetched or run, and false once an installer is downloaded
 * or the download fails. The fixture removes the file at TFrm_Update::InstallerPath() before and
 * after each test, so an installer left by one case cannot pass for the next case's download.
 */
#include "LoginFixture.h"

#include "Frmupdate.h"
#include "Moduleselector.h"
#include "Updatechecker.h"

#include <QFileInfo>
#include <QWidget>

namespace {

// The bytes served as the installer: "MZ installer bytes " followed by 200000 'x' bytes, 200019 in
// all. The downloaded file is later compared with these byte for byte.
const QByteArray kInstaller = QByteArray("MZ installer bytes ") + QByteArray(200000, 'x');

class UpdateCheck : public LoginFixture
{
protected:
    // The base SetUp runs first so the service and paths exist before the leftover installer is
    // removed.
    void SetUp() override
    {
        LoginFixture::SetUp();
        QFile::remove(TFrm_Update::InstallerPath());
    }
    // The installer is removed while the base fixture's paths are still in place, before
    // LoginFixture::TearDown runs.
    void TearDown() override
    {
        QFile::remove(TFrm_Update::InstallerPath());
        LoginFixture::TearDown();
    }

    // The installer the service hands out for a "/filedown.php?f=N" number.
    void ServeInstaller(int number)
    {
        // The installer for number N is stored as setup-N.exe in the service's files folder; the
        // ASSERT ends only this helper when the file cannot be opened.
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

    // HTTP methods of the recorded requests to one endpoint, in the order RequestsTo returns them,
    // so the test can check HEAD came before GET.
    QStringList Methods(const QString& endpoint) const
    {
        QStringList out;
        for (const auto& r : RequestsTo(endpoint))
            out.append(r.method);
        return out;
    }

    // Owner passed to CheckVersion; the declined-update test checks that the question box was
    // given this widget as its owner.
    QWidget mainForm;
    // One checker is kept for the whole test, so the loops below call CheckVersion on the same
    // object several times.
    UpdateChecker checker;
};

// Covers four cases: a current version equal to the program's own, one lower, one that cannot be
// read as a version, and an empty pair. Each must give true without any question.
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
    for (const auto& c : cases) {
        service->setVersion(c.current, c.min);
        // The answerer says Yes, so any question would lead on to a download; an empty texts list
        // therefore shows that no question was asked. It is made inside the loop so each case
        // starts with empty lists.
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        EXPECT_TRUE(checker.CheckVersion(&mainForm)) << c.current.toStdString();
        EXPECT_TRUE(answerer.texts.isEmpty()) << c.current.toStdString();
    }
    // One version request per case, four cases.
    EXPECT_EQ(RequestsTo(QStringLiteral("version")).size(), 4);
    EXPECT_TRUE(RequestsTo(QStringLiteral("filedown")).isEmpty());
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_TRUE(opener.urls.isEmpty());
}

// The service would force an update (min is newer too), but a 500 on "version" means no answer, so
// start-up goes on and nothing is downloaded.
TEST_F(UpdateCheck, NoReplyStartsWithoutUpdate)
{
    service->setVersion(Newer(), Newer());
    service->setFault(QStringLiteral("version"), {devservice::FaultKind::Status500, 0});
    EXPECT_TRUE(checker.CheckVersion(&mainForm));
    EXPECT_TRUE(RequestsTo(QStringLiteral("filedown")).isEmpty());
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
    EXPECT_TRUE(RequestsTo(QStringLiteral("filedown")).isEmpty());
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_TRUE(opener.urls.isEmpty());
    EXPECT_FALSE(QFile::exists(TFrm_Update::InstallerPath()));
}

// Two cases: an old minimum means the user is asked and says Yes; a minimum equal to the newer
// version forces the update with no question. Both must HEAD then GET the installer, write it with
// its exact bytes, and start it once with /VERYSILENT.
TEST_F(UpdateCheck, AcceptedOrForcedUpdateFetchesOverHttpsAndStartsTheInstaller)
{
    ServeInstaller(1);
    const struct
    {
        QString min;
        bool asked;
    } cases[] = {{QStringLiteral("1.0.0.0"), true}, {Newer(), false}};
    for (const auto& c : cases) {
        // Per-case state is reset so the second case's request list, starter calls and installer
        // file are its own.
        QFile::remove(TFrm_Update::InstallerPath());
        service->clearRequests();
        starter.calls.clear();
        service->setVersion(Newer(), c.min);
        MessageBoxAnswerer answerer(QMessageBox::Yes);

        EXPECT_FALSE(checker.CheckVersion(&mainForm)) << c.min.toStdString();

        EXPECT_EQ(answerer.texts.size(), c.asked ? 1 : 0);
        EXPECT_EQ(Methods(QStringLiteral("filedown")), (QStringList{QStringLiteral("HEAD"), QStringLiteral("GET")}));
        ASSERT_EQ(starter.calls.size(), 1);
        EXPECT_EQ(starter.calls[0].program, TFrm_Update::InstallerPath());
        EXPECT_EQ(starter.calls[0].arguments, QStringList{QStringLiteral("/VERYSILENT")});
        EXPECT_TRUE(opener.urls.isEmpty());

        QFile file(TFrm_Update::InstallerPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), kInstaller);
        // No group or other permission bit may be set on the written installer: the masked value
        // must equal empty permissions, while the owner may execute it.
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::WriteOther | QFile::ExeOther),
                  QFileDevice::Permissions());
        EXPECT_TRUE(file.permissions() & QFile::ExeOwner);
        // After the run no update form is left behind.
        EXPECT_EQ(Frm_Update, nullptr);
    }
}

TEST_F(UpdateCheck, InstallerOverPlainHttpIsNeverRunTheBrowserGetsTheAddress)
{
    // Nimbra downloads from the main host over plain http; the https fetch of the same
    // address fails, so nothing is run and the download page opens instead.
    ServeInstaller(2);
    // The second argument turns on plain-http downloads for this edition, giving the address on
    // service->plainPort() checked below.
    UseEdition(QStringLiteral("nimbra"), true);
    service->setVersion(Newer(), QStringLiteral("1.0.0.0"));
    MessageBoxAnswerer answerer(QMessageBox::Yes);

    EXPECT_FALSE(checker.CheckVersion(&mainForm));

    EXPECT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_EQ(opener.urls,
              QStringList{QStringLiteral("http://127.0.0.1:%1/filedown.php?f=2").arg(service->plainPort())});
    EXPECT_FALSE(QFile::exists(TFrm_Update::InstallerPath()));
    // The installer path takes its file name from the edition, here nimbra.exe in the documents
    // folder.
    EXPECT_EQ(TFrm_Update::InstallerPath(), GetMyDocumentsPath(QStringLiteral("nimbra.exe")));
}

// The minimum is newer, so no question is asked. The GET fails and the program's download page
// address goes to the opener instead of running anything.
TEST_F(UpdateCheck, FailedDownloadLeavesNoFileAndOpensTheBrowser)
{
    // No installer on the service: the GET answers 404.
    service->setVersion(Newer(), Newer());
    EXPECT_FALSE(checker.CheckVersion(&mainForm));
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_EQ(opener.urls, QStringList{ModuleSelector().GetUpdateDownLoadUrl()});
    EXPECT_FALSE(QFile::exists(TFrm_Update::InstallerPath()));
    // Lists every file, hidden ones included, whose name starts with "quillon.exe" next to the
    // installer path, so a partly written download under another name also counts as left over.
    const QFileInfoList left = QDir(QFileInfo(TFrm_Update::InstallerPath()).absolutePath())
                                   .entryInfoList({QStringLiteral("quillon.exe*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty());
}

} // namespace
