#include "ProtocolFixture.h"
#include "Request.h"
#include "Responsegetgrouplist.h"
#include "Responsesenderphonelist.h"
#include "Responsetolvologin.h"
#include "Responseversion.h"

namespace {

class ProtocolFaults : public ProtocolFixture {};

TEST_F(ProtocolFaults, EachFaultEndsAsFailureWithTheDefaultMessageAndTheNextRequestWorks)
{
    StartPlain();
    LoginDemo();
    const struct { const char* label; devservice::FaultKind kind; } faults[] = {
        {"dropped connection", devservice::FaultKind::Drop},
        {"status 500 with a success body", devservice::FaultKind::Status500},
        {"malformed JSON", devservice::FaultKind::Malformed},
        {"empty body", devservice::FaultKind::EmptyBody},
        {"JSON array", devservice::FaultKind::NonObject},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.label);
        // A success first, so a failure cannot read as the earlier reply.
        ProtocolManager::SenderPhoneList(&form);
        ASSERT_EQ(module->senderPhoneList->code, 200);
        service->setFault(QStringLiteral("sendphone"), {f.kind, 0});
        ProtocolManager::SenderPhoneList(&form);
        EXPECT_EQ(module->senderPhoneList->code, 0);
        EXPECT_EQ(module->senderPhoneList->msg, QStringLiteral("통신 오류 발생"));
        EXPECT_EQ(module->request->Count(), 0);
        service->clearFaults();
    }
    ProtocolManager::SenderPhoneList(&form);
    EXPECT_EQ(module->senderPhoneList->code, 200);
}

TEST_F(ProtocolFaults, AFailedRequestDoesNotReparseTheLastReplyText)
{
    StartPlain();
    LoginDemo();
    ProtocolManager::getGroupList(&form, QStringLiteral("1"), QString());
    ASSERT_EQ(module->groupList->code, 200);
    const auto groups = module->groupList->rows.size();
    service->setFault(QStringLiteral("version"), {devservice::FaultKind::Drop, 0});
    ProtocolManager::versionCheck(&form);
    EXPECT_EQ(module->version->code, 0);
    EXPECT_EQ(module->version->msg, QStringLiteral("프로그램 내부오류발생"));
    EXPECT_EQ(module->groupList->rows.size(), groups);
}

TEST_F(ProtocolFaults, AReplyLaterThanTheWaitIsDroppedAndNeverTakenForTheNextOne)
{
    StartPlain();
    LoginDemo();
    ProtocolManager::versionCheck(&form);
    ASSERT_EQ(module->version->code, 200);
    // The wait lasts 2 s with short steps; the reply comes after 5 s.
    ProtocolManager::SetStepMs(kShortStepMs);
    service->setFault(QStringLiteral("version"), {devservice::FaultKind::Delay, 5000});
    ProtocolManager::versionCheck(&form);
    EXPECT_EQ(module->version->code, 0);
    EXPECT_EQ(module->version->msg, QStringLiteral("프로그램 내부오류발생"));
    service->clearFaults();
    // Queued behind the late request: when it is answered, the late reply has come too. Its
    // wait takes the program's own steps, as it waits out the rest of the late one.
    ProtocolManager::SetStepMs(ProtocolManager::kStepMs);
    ProtocolManager::SenderPhoneList(&form);
    EXPECT_EQ(module->senderPhoneList->code, 200);
    EXPECT_EQ(module->version->code, 0);
    EXPECT_EQ(RequestsTo(QStringLiteral("version")).size(), 2);
}

TEST_F(ProtocolFaults, ACertificateThatDoesNotVerifyFails)
{
    StartTls(false);
    ProtocolManager::login(&form, QStringLiteral("demo"), QStringLiteral("demo1234"));
    EXPECT_EQ(module->login->code, 0);
    EXPECT_EQ(module->login->msg, QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."));
    EXPECT_TRUE(RequestsTo(QStringLiteral("login")).isEmpty());
    ProtocolManager::versionCheck(&form);
    EXPECT_EQ(module->version->code, 0);
}

TEST_F(ProtocolFaults, VerifiedTlsCarriesTheSessionAndTheManagerLogin)
{
    StartTls(true);
    LoginDemo();
    ProtocolManager::SenderPhoneList(&form);
    EXPECT_EQ(module->senderPhoneList->code, 200);
    ProtocolManager::ManagerLogin(&form, QStringLiteral("tolvo"), QStringLiteral("tolvo1234"));
    EXPECT_EQ(module->managerLogin->code, 200);
    EXPECT_EQ(RequestsTo(QStringLiteral("quillon")).value(0).path, QStringLiteral("/tolvo/flatformconn/quillon.php"));
}

TEST_F(ProtocolFaults, TeardownAbortsATransferInProgress)
{
    StartPlain();
    LoginDemo();
    service->setFault(QStringLiteral("sendphone"), {devservice::FaultKind::Delay, 60000});
    ProtocolManager::StartJob();
    module->request->Add(QStringLiteral("mode=list"));
    module->request->Add(QStringLiteral("usercode=QU10001"));
    module->PostRequest(nullptr, ProtocolManager::EndpointUrl(QStringLiteral("sendphone")));
    // Freeing the module stops and joins the worker; the aborted transfer (or the request it
    // had not yet started) still reports, so the wait ends at once instead of running out its
    // steps.
    ProtocolModule = nullptr;
    module.reset();
    const LogCapture log(QStringLiteral("quillon.warning=true"));
    ProtocolManager::FinishJob(nullptr, false);
    EXPECT_FALSE(ProtocolManager::IsJobActive());
    EXPECT_EQ(log.Lines().filter(QStringLiteral("no reply within the wait")), QStringList());
    EXPECT_EQ(log.Lines().filter(QStringLiteral("request failed")).size(), 1) << log.Lines().join(u'\n').toStdString();
}

} // namespace
