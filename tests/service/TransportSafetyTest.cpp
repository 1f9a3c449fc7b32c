// What the transport guarantees whatever the service does: a request goes out once,
// credentials stay with their host, and every reply and download is bounded.
#include "service/HttpTransport.h"
#include "service/Moduleselector.h"
#include "service/Request.h"
#include "service/Responsegetdenylist.h"
#include "service/Responselogin.h"
#include "service/Responsesenderphonelist.h"
#include "service/Responsesendmsg.h"
#include "service/Sendmsgdata.h"
#include "tests/service/ProtocolFixture.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

using devservice::Fault;
using devservice::FaultKind;

class TransportSafety : public ProtocolFixture
{
protected:
    // A spreadsheet for the opt-out upload and a send file for the send upload.
    void MakeFiles()
    {
        sheet = dir.filePath(QStringLiteral("numbers.csv"));
        WriteFile(sheet, "번호\r\n010-1234-0001\r\n");
        sendFile = dir.filePath(QStringLiteral("sendfile_msg.txt"));
        WriteFile(sendFile, "not read: the upload never arrives");
    }

    struct Call
    {
        const char* endpoint;
        std::function<void()> run;
        std::function<int()> code;
    };

    // A form post and the two kinds of upload.
    QList<Call> Calls()
    {
        return {
            {"sendphone", [this] { ProtocolManager::SenderPhoneList(&form); },
             [this] { return module->senderPhoneList->code; }},
            {"denyphone", [this] { ProtocolManager::DenyNumberExcel(&form, sheet); },
             [this] { return module->denyList->code; }},
            {"sendmsg",
             [this] {
                 SendMsgData job;
                 job.usercode = QStringLiteral("QU10001");
                 job.msgfile = sendFile;
                 job.denyoption = QStringLiteral("N");
                 job.allowphone = QStringLiteral("N");
                 ProtocolManager::SendMsg(&form, job);
             },
             [this] { return module->sendMsg->code; }},
        };
    }

    QTemporaryDir dir;
    QString sheet;
    QString sendFile;
};

TEST_F(TransportSafety, ARequestDroppedOnAKeptAliveConnectionGoesOutOnceAndFails)
{
    // The https listener keeps connections alive between requests.
    StartTls();
    LoginDemo();
    MakeFiles();
    for (const Call& call : Calls()) {
        SCOPED_TRACE(call.endpoint);
        // A request just before leaves a connection that could be reused.
        ProtocolManager::SenderPhoneList(&form);
        ASSERT_EQ(module->senderPhoneList->code, 200);
        service->clearRequests();
        service->setFault(QString::fromLatin1(call.endpoint), {FaultKind::Drop, 0});
        call.run();
        EXPECT_EQ(call.code(), 0);
        EXPECT_EQ(RequestsTo(QString::fromLatin1(call.endpoint)).size(), 1);
        service->clearFaults();
    }
    EXPECT_EQ(module->sendMsg->msg, ResponseSendMsg().msg);
}

TEST_F(TransportSafety, ARedirectToAnotherHostEndsTheRequestBeforeAnythingReachesIt)
{
    StartPlain();
    devservice::DevService other;
    ASSERT_TRUE(other.start(0));
    MakeFiles();
    const auto elsewhere = [&other](const char* path) {
        return QStringLiteral("http://%1%2").arg(other.hostPort(), QLatin1String(path));
    };

    // The login must not carry userid and userpw to the other host.
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        Fault redirect{FaultKind::Redirect, 0};
        redirect.status = status;
        redirect.location = elsewhere("/flatformconn/login.php");
        service->setFault(QStringLiteral("login"), redirect);
        ProtocolManager::login(&form, QStringLiteral("demo"), QStringLiteral("demo1234"));
        EXPECT_EQ(module->login->code, 0);
        EXPECT_EQ(module->login->msg, ResponseLogin().msg);
    }
    service->clearFaults();

    // Nor does the session header of a form post or an upload go there.
    LoginDemo();
    for (const Call& call : Calls()) {
        SCOPED_TRACE(call.endpoint);
        Fault redirect{FaultKind::Redirect, 0};
        redirect.status = 307;
        redirect.location = elsewhere("/flatformconn/sendphone.php");
        service->setFault(QString::fromLatin1(call.endpoint), redirect);
        call.run();
        EXPECT_EQ(call.code(), 0);
        service->clearFaults();
    }
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST_F(TransportSafety, ARedirectOnTheSameHostIsFollowedAndA307PostsAgain)
{
    StartPlain();
    Fault redirect{FaultKind::Redirect, 0};
    redirect.status = 307;
    redirect.location = QStringLiteral("/flatformconn/login.php");
    redirect.times = 1;
    service->setFault(QStringLiteral("login"), redirect);
    ProtocolManager::login(&form, QStringLiteral("demo"), QStringLiteral("demo1234"));
    EXPECT_EQ(module->login->code, 200);
    const auto seen = RequestsTo(QStringLiteral("login"));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].method, QStringLiteral("POST"));
    EXPECT_EQ(seen[1].fields, seen[0].fields);
}

TEST_F(TransportSafety, AReplyOverItsCapFailsAndTheOptOutListMayBeLarger)
{
    StartPlain();
    LoginDemo();
    Fault oversized{FaultKind::Oversized, 0};
    oversized.bytes = TransferLimits::kReplyBytes + 1;
    service->setFault(QStringLiteral("sendphone"), oversized);
    ProtocolManager::SenderPhoneList(&form);
    EXPECT_EQ(module->senderPhoneList->code, 0);

    // Without a length and without an end: the transfer stops at the cap (long before its
    // generous time limit).
    oversized.bytes = 0;
    oversized.chunked = true;
    service->setFault(QStringLiteral("sendphone"), oversized);
    HttpTransport transport;
    const HttpResult endless = transport.PostForm(ProtocolManager::EndpointUrl(QStringLiteral("sendphone")),
                                                  {QStringLiteral("mode=list")}, {}, 600);
    EXPECT_FALSE(endless.ok);
    EXPECT_TRUE(endless.body.isEmpty());
    EXPECT_TRUE(endless.error.contains(QStringLiteral("larger than"))) << endless.error.toStdString();
    service->clearFaults();

    // A whole opt-out list of this size is well past the general cap and still arrives.
    QList<devservice::OptOutEntry> entries;
    for (int i = 0; i < 80000; ++i)
        entries.append({QStringLiteral("X%1").arg(i), QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0')),
                        QStringLiteral("2026-11-05 09:05:00")});
    service->setOptOut(QStringLiteral("demo"), entries);
    // The service takes its time to build a reply of this size, most of all in the sanitized
    // build on a busy machine: ten times the real wait (and transfer), 200 s, which ends when
    // the list has come. The cap is what is tested here.
    ProtocolManager::SetStepMs(10 * ProtocolManager::kStepMs);
    ProtocolManager::DenyNumberList(&form, QString(), QString(), QStringLiteral("1"), QStringLiteral("500000"),
                                    QString(), QString());
    EXPECT_EQ(module->denyList->code, 200);
    EXPECT_EQ(module->denyList->rows.size(), 80000);
}

TEST_F(TransportSafety, ADownloadEndsAtItsLimitsAndLeavesNoFile)
{
    StartPlain();
    QTemporaryDir files;
    WriteFile(files.filePath(QStringLiteral("NimbraRes.dll")), QByteArray(200000, 'r'));
    service->setFilesFolder(files.path());
    const QString url = ModuleSelector().GetDownloadBaseUrl() + QStringLiteral("/appfile/NimbraRes.dll");
    const QString path = dir.filePath(QStringLiteral("NimbraRes.dll"));
    HttpTransport transport;

    // Too large for its limit.
    EXPECT_FALSE(transport.GetToFile(url, path, {60, 100000}).ok);
    EXPECT_FALSE(QFile::exists(path));

    // Bytes keep coming, so the stall guard never fires; the total limit does.
    Fault trickle{FaultKind::Trickle, 0};
    trickle.chunkBytes = 1;
    trickle.intervalMs = 200;
    service->setFault(QStringLiteral("appfile"), trickle);
    const HttpResult slow = transport.GetToFile(url, path, {2, 1 << 20});
    EXPECT_FALSE(slow.ok);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("NimbraRes")).isEmpty());

    // Cancelled from another thread: the transfer ends at once.
    std::atomic<bool> cancel{false};
    transport.SetAbortFlag(&cancel);
    transport.SetProgress([&cancel](qint64 received, qint64) {
        if (received > 0)
            cancel = true;
    });
    EXPECT_FALSE(transport.GetToFile(url, path, TransferLimits::kResourceLibrary).ok);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
