/*
 * Drives each ProtocolManager request against the in-process devservice and checks what the
 * service recorded: method, path, ordered form fields, headers, percent encoding and multipart
 * parts. Each test starts the plain-http service and mostly logs in through LoginDemo, which also
 * clears the recorded requests and the fake overlay. Later tests cover the wait itself: when the
 * overlay shows and hides, whether the event queue keeps running, refusal of a request while
 * another waits, and what the debug log leaves out.
 */
#include "service/Request.h"
#include "service/Responsegetdenylist.h"
#include "service/Responsegetdiarylist.h"
#include "service/Responsegetgrouplist.h"
#include "service/Responsegetmymsglist.h"
#include "service/Responsegetpushuserlist.h"
#include "service/Responsesenderphonelist.h"
#include "service/Responsesendimg.h"
#include "service/Responsesendmsg.h"
#include "service/Responsetolvologin.h"
#include "service/Responseversion.h"
#include "service/Sendmsgdata.h"
#include "service/Textcipher.h"
#include "tests/service/ProtocolFixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <functional>

namespace {

using Fields = QList<QPair<QString, QString>>;

// Builds the ordered name/value list that the recorded request fields are compared with, so a
// field sent out of order fails the comparison as surely as a wrong value.
Fields F(std::initializer_list<std::pair<const char*, QString>> list)
{
    Fields out;
    for (const auto& [name, value] : list)
        out.append({QString::fromUtf8(name), value});
    return out;
}

// The usercode that the demo login hands back; every later request is expected to carry it.
const QString kUser = QStringLiteral("QU10001");

// One row per ProtocolManager call: how to make it, which path and fields the service must see,
// and how to read the reply's code. The code reader may be empty when there is no reply object
// worth checking.
struct EndpointCase
{
    const char* label;
    std::function<void(QObject*)> call;
    QString path;
    Fields fields;
    std::function<int()> code; // the reply object's code after the call
};

class ProtocolRequests : public ProtocolFixture {};

// The first login runs before any session exists, so it proves the header is sent even when it is
// empty.
TEST_F(ProtocolRequests, FirstLoginSendsAnEmptySessionHeaderAndTheSiteLine)
{
    StartPlain();
    ProtocolManager::login(&form, QStringLiteral("demo"), QStringLiteral("demo1234"));
    ASSERT_EQ(module->login->code, 200);
    EXPECT_FALSE(module->login->sessionid.isEmpty());
    const auto seen = RequestsTo(QStringLiteral("login"));
    ASSERT_EQ(seen.size(), 1);
    const auto& r = seen.first();
    EXPECT_EQ(r.method, QStringLiteral("POST"));
    EXPECT_EQ(r.path, QStringLiteral("/flatformconn/login.php"));
    // The header must be present, with an empty value; the next check shows the value itself is
    // empty.
    EXPECT_TRUE(r.headers.contains(QStringLiteral("sessionid")));
    EXPECT_TRUE(r.headers.value(QStringLiteral("sessionid")).isEmpty());
    EXPECT_EQ(r.headers.value(QStringLiteral("user-agent")), QStringLiteral("Quillon PC"));
    EXPECT_EQ(r.headers.value(QStringLiteral("content-type")),
              QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
    // StartPlain runs the program under the edition whose site line is site=2, which is why the
    // login carries that value.
    EXPECT_EQ(r.fields, F({{"mode", "login"}, {"userid", "demo"}, {"userpw", "demo1234"}, {"site", "2"}}));
    // The login's list arrives in the module's reply object and the request list is empty.
    EXPECT_EQ(module->login->usercode, kUser);
    // The request's field list is emptied after each request, so fields never leak into the next
    // one.
    EXPECT_EQ(module->request->Count(), 0);
}

TEST_F(ProtocolRequests, EveryFormRequestSendsItsFieldsInOrderWithTheSession)
{
    StartPlain();
    LoginDemo();
    // The session returned by the login must appear in the header of every later form request.
    const QString session = module->login->sessionid;
    TProtocolModule* m = module.get();
    // These lines go to DenyNumberEdit and become denycode[n] fields in place of the phone field.
    // The phone argument "ignored" is therefore expected nowhere in the sent fields.
    const QStringList deleteLines{QStringLiteral("denycode[0]=X1"), QStringLiteral("denycode[1]=X2")};
    const EndpointCase cases[] = {
        {"versionCheck", [](QObject* f) { ProtocolManager::versionCheck(f); },
         QStringLiteral("/flatformconn/version.php"), F({{"mode", "version"}, {"site", "2"}}),
         [m] { return m->version->code; }},
        {"getGroupList", [](QObject* f) { ProtocolManager::getGroupList(f, QStringLiteral("1"), QString()); },
         QStringLiteral("/flatformconn/group.php"),
         F({{"mode", "list"}, {"type", "1"}, {"usercode", kUser}, {"groupcode", ""}}),
         [m] { return m->groupList->code; }},
        {"getAddress",
         [](QObject* f) {
             // The arguments are passed in a different order from the fields the service expects;
             // the expected list fixes the order on the wire.
             ProtocolManager::getAddress(f, QStringLiteral("name"), QStringLiteral("이"), QStringLiteral("1"),
                                         QStringLiteral("20"), QStringLiteral("G100"), QStringLiteral("G110"));
         },
         QStringLiteral("/flatformconn/diary.php"),
         F({{"mode", "list"}, {"usercode", kUser}, {"page", "1"}, {"scale", "20"}, {"field", "name"},
            {"keyword", QStringLiteral("이")}, {"toptree", "G100"}, {"midtree", "G110"}}),
         [m] { return m->diaryList->code; }},
        {"GetPushUserList",
         [](QObject* f) {
             ProtocolManager::GetPushUserList(f, QStringLiteral("nickname"), QString(), QStringLiteral("1"),
                                              QStringLiteral("20"));
         },
         QStringLiteral("/flatformconn/mobileuser.php"),
         F({{"mode", "list"}, {"usercode", kUser}, {"page", "1"}, {"scale", "20"}, {"field", "nickname"},
            {"keyword", ""}}),
         [m] { return m->pushUserList->code; }},
        {"myMsgInventoryList",
         [](QObject* f) { ProtocolManager::myMsgInventoryList(f, QStringLiteral("1"), QStringLiteral("9")); },
         QStringLiteral("/flatformconn/mymsg.php"),
         F({{"mode", "list"}, {"usercode", kUser}, {"page", "1"}, {"scale", "9"}}),
         [m] { return m->myMsgList->code; }},
        {"MyMsgControl",
         [](QObject* f) {
             // The leading "mode=add" string becomes the first field. The title is sent before the
             // message, although it is the last argument.
             ProtocolManager::MyMsgControl(f, QStringLiteral("mode=add"), QString(), QStringLiteral("본문 😀\n둘째 줄"),
                                           QStringLiteral("제목 ♥"));
         },
         QStringLiteral("/flatformconn/mymsg.php"),
         F({{"mode", "add"}, {"usercode", kUser}, {"mymsgcode", ""}, {"title", QStringLiteral("제목 ♥")},
            {"msg", QStringLiteral("본문 😀\n둘째 줄")}}),
         [m] { return m->myMsgList->code; }},
        {"DenyNumberList with dates",
         [](QObject* f) {
             // With both dates given, datetype, sdate and edate are inserted before usercode.
             ProtocolManager::DenyNumberList(f, QStringLiteral("1"), QString(), QStringLiteral("1"),
                                             QStringLiteral("500"), QStringLiteral("2026-01-01"),
                                             QStringLiteral("2026-12-31"));
         },
         QStringLiteral("/flatformconn/denyphone.php"),
         F({{"mode", "list"}, {"type", "1"}, {"phone", ""}, {"page", "1"}, {"scale", "500"},
            {"datetype", "regdate"}, {"sdate", "2026-01-01"}, {"edate", "2026-12-31"}, {"usercode", kUser}}),
         [m] { return m->denyList->code; }},
        {"DenyNumberList with one date",
         [](QObject* f) {
             // With the end date empty, no date field is sent at all, not even the start date.
             ProtocolManager::DenyNumberList(f, QStringLiteral("1"), QStringLiteral("010"), QStringLiteral("2"),
                                             QStringLiteral("500"), QStringLiteral("2026-01-01"), QString());
         },
         QStringLiteral("/flatformconn/denyphone.php"),
         F({{"mode", "list"}, {"type", "1"}, {"phone", "010"}, {"page", "2"}, {"scale", "500"}, {"usercode", kUser}}),
         [m] { return m->denyList->code; }},
        {"DenyNumberEdit maxdate",
         [](QObject* f) { ProtocolManager::DenyNumberEdit(f, QStringLiteral("mode=maxdate"), QString()); },
         QStringLiteral("/flatformconn/denyphone.php"),
         F({{"mode", "maxdate"}, {"usercode", kUser}, {"phone", ""}}), [m] { return m->denyList->code; }},
        {"DenyNumberEdit with lines",
         [&deleteLines](QObject* f) {
             // The case carries no code reader, because the loop only checks what was sent for it.
             ProtocolManager::DenyNumberEdit(f, QStringLiteral("mode=delete"), QStringLiteral("ignored"), &deleteLines);
         },
         QStringLiteral("/flatformconn/denyphone.php"),
         F({{"mode", "delete"}, {"usercode", kUser}, {"denycode[0]", "X1"}, {"denycode[1]", "X2"}}), nullptr},
        {"SenderPhoneList", [](QObject* f) { ProtocolManager::SenderPhoneList(f); },
         QStringLiteral("/flatformconn/sendphone.php"), F({{"mode", "list"}, {"usercode", kUser}}),
         [m] { return m->senderPhoneList->code; }},
        {"ManagerLogin",
         [](QObject* f) { ProtocolManager::ManagerLogin(f, QStringLiteral("tolvo"), QStringLiteral("tolvo1234")); },
         QStringLiteral("/tolvo/flatformconn/quillon.php"),
         F({{"mode", "login"}, {"userid", "tolvo"}, {"userpw", "tolvo1234"}, {"usercode", kUser}}),
         [m] { return m->managerLogin->code; }},
    };
    // Clearing the requests first means each case must produce exactly one request of its own.
    for (const EndpointCase& c : cases) {
        SCOPED_TRACE(c.label);
        service->clearRequests();
        c.call(&form);
        const auto seen = service->requests();
        ASSERT_EQ(seen.size(), 1);
        const auto& r = seen.first();
        EXPECT_EQ(r.method, QStringLiteral("POST"));
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.fields, c.fields);
        EXPECT_EQ(r.headers.value(QStringLiteral("sessionid")), session);
        EXPECT_EQ(r.headers.value(QStringLiteral("user-agent")), QStringLiteral("Quillon PC"));
        // Rows without a code reader skip only the reply check; the request-list check still runs.
        if (c.code)
            EXPECT_EQ(c.code(), 200);
        EXPECT_EQ(module->request->Count(), 0);
    }
    // The manager login's own usercode differs from the demo user's. It is read after the loop
    // because that call is the last case.
    EXPECT_EQ(module->managerLogin->usercode, QStringLiteral("TM20001"));
}

// Reserved characters and non-ASCII text in a value are percent-encoded as UTF-8 bytes, and the
// space is expected as %20, not as a plus sign. Otherwise the ampersand and equals sign in the
// message would split it into extra fields.
TEST_F(ProtocolRequests, FormValuesArePercentEncodedUtf8)
{
    StartPlain();
    LoginDemo();
    ProtocolManager::MyMsgControl(&form, QStringLiteral("mode=add"), QString(), QStringLiteral("a&b=c 😀"),
                                  QStringLiteral("가"));
    const auto seen = RequestsTo(QStringLiteral("mymsg"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().body.contains("title=%EA%B0%80&msg=a%26b%3Dc%20%F0%9F%98%80"))
        << seen.first().body.toStdString();
}

// Each reply must be parsed into the module's matching reply object, not into a shared one.
TEST_F(ProtocolRequests, RepliesLandInTheirObjects)
{
    StartPlain();
    LoginDemo();
    ProtocolManager::getGroupList(&form, QStringLiteral("1"), QString());
    EXPECT_EQ(module->groupList->code, 200);
    EXPECT_FALSE(module->groupList->rows.isEmpty());
    ProtocolManager::SenderPhoneList(&form);
    ASSERT_EQ(module->senderPhoneList->code, 200);
    EXPECT_EQ(module->senderPhoneList->rows.size(), 2);
    // A second page of the same list is appended until the screen clears it.
    ProtocolManager::SenderPhoneList(&form);
    EXPECT_EQ(module->senderPhoneList->rows.size(), 4);
}

// A picture upload is multipart. It carries no session header, and it sends the file name twice:
// once as a UTF-8 text part and once as the file part's name.
TEST_F(ProtocolRequests, PictureUploadSendsThePictureParts)
{
    StartPlain();
    LoginDemo();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("사진_1.jpg"));
    // Arbitrary bytes with a non-text head; the last part must carry them byte for byte.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(300, 'j') + QByteArray("\xFF\xD9");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    ProtocolManager::sendMyImg(&form, path);
    ASSERT_EQ(module->sendImg->code, 200) << module->sendImg->msg.toStdString();
    EXPECT_FALSE(module->sendImg->filename.isEmpty());

    const auto seen = RequestsTo(QStringLiteral("imgfile"));
    ASSERT_EQ(seen.size(), 1);
    const auto& r = seen.first();
    EXPECT_EQ(r.path, QStringLiteral("/flatformconn/imgfile.php"));
    EXPECT_FALSE(r.headers.contains(QStringLiteral("sessionid")));
    EXPECT_EQ(r.headers.value(QStringLiteral("user-agent")), QStringLiteral("Quillon PC"));
    ASSERT_EQ(r.parts.size(), 4);
    EXPECT_EQ(r.parts[0].name, QStringLiteral("mode"));
    EXPECT_EQ(r.parts[0].data, QByteArray("img"));
    EXPECT_TRUE(r.parts[0].charset.isEmpty());
    EXPECT_EQ(r.parts[1].name, QStringLiteral("usercode"));
    EXPECT_EQ(r.parts[1].data, kUser.toUtf8());
    EXPECT_TRUE(r.parts[1].charset.isEmpty());
    EXPECT_EQ(r.parts[2].name, QStringLiteral("imgfile"));
    // A null file name marks the third part as a plain field, not a file.
    EXPECT_TRUE(r.parts[2].fileName.isNull());
    EXPECT_EQ(r.parts[2].data, QStringLiteral("사진_1.jpg").toUtf8());
    EXPECT_EQ(r.parts[2].charset.toUpper(), QStringLiteral("UTF-8"));
    EXPECT_EQ(r.parts[2].transferEncoding, QStringLiteral("8bit"));
    EXPECT_EQ(r.parts[3].name, QStringLiteral("imgfile"));
    EXPECT_EQ(r.parts[3].fileName, QStringLiteral("사진_1.jpg"));
    EXPECT_EQ(r.parts[3].contentType, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(r.parts[3].data, jpeg);
}

// Builds the encrypted send file with a fixed demo key and IV. EncryptTextWithKey writes its
// result into out. The two phone numbers are why the reply's total is expected to be "2".
QByteArray SendFile(const QString& usercode)
{
    const QByteArray plain = QStringLiteral(
        R"({"usercode":"%1","msgtype":"1","sendernum":"0212345678","msgtitle":"","imgfilename":"",)"
        R"("msgcontent":"안녕하세요","msgcontents":[],"name":["가","나"],"musercode":[],)"
        R"("phone":["01011112222","01033334444"]})").arg(usercode).toUtf8();
    QByteArray out;
    EncryptTextWithKey("QuillonDemoKey16", "QuillonDemoIv016", plain, out);
    return out;
}

// A send upload carries the session only inside its encrypted file. The header is absent, and the
// multipart body puts the file first, then four text fields that each declare UTF-8.
TEST_F(ProtocolRequests, SendUploadCarriesTheFileAndFourUtf8FieldsWithoutOverlay)
{
    StartPlain();
    LoginDemo();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sendfile_msg20261213.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SendFile(kUser));
    }
    SendMsgData job;
    job.usercode = kUser;
    job.msgfile = path;
    job.denyoption = QStringLiteral("N");
    job.allowphone = QStringLiteral("Y");
    ProtocolManager::SendMsg(&form, job);
    ASSERT_EQ(module->sendMsg->code, 200) << module->sendMsg->msg.toStdString();
    EXPECT_EQ(module->sendMsg->total, QStringLiteral("2"));
    // Both counts stay at 0 for a send upload; the form requests below show hidden rising even
    // when the overlay never showed.
    EXPECT_EQ(overlay.shown, 0);
    EXPECT_EQ(overlay.hidden, 0);

    const auto seen = RequestsTo(QStringLiteral("sendmsg"));
    ASSERT_EQ(seen.size(), 1);
    const auto& r = seen.first();
    EXPECT_FALSE(r.headers.contains(QStringLiteral("sessionid")));
    ASSERT_EQ(r.parts.size(), 5);
    EXPECT_EQ(r.parts[0].name, QStringLiteral("msgfile"));
    EXPECT_EQ(r.parts[0].contentType, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(r.parts[0].data, SendFile(kUser));
    const char* names[] = {"mode", "usercode", "denyoption", "allowphone"};
    const char* values[] = {"send", "QU10001", "N", "Y"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.parts[i + 1].name, QLatin1String(names[i]));
        EXPECT_EQ(r.parts[i + 1].data, QByteArray(values[i]));
        EXPECT_EQ(r.parts[i + 1].charset.toUpper(), QStringLiteral("UTF-8"));
    }
    // The service records one send job, which shows it decrypted and accepted the file, beyond
    // merely receiving a body.
    EXPECT_EQ(service->sendJobs().size(), 1);
}

// The upload goes out under the name deny.csv whatever the user's file is called. The second round
// names the user's own file deny.csv, to show the upload's copy does not overwrite or delete it.
TEST_F(ProtocolRequests, OptOutSpreadsheetUploadUsesAPrivateCopyAndKeepsTheUsersFile)
{
    StartPlain();
    LoginDemo();
    QTemporaryDir dir;
    // A file already named like the upload copy: it must survive the upload.
    for (const QString name : {QStringLiteral("numbers.csv"), QStringLiteral("deny.csv")}) {
        SCOPED_TRACE(name.toStdString());
        service->clearRequests();
        const QString path = dir.filePath(name);
        const QByteArray content("번호\r\n010-1234-0001\r\n010-1234-0002\r\n");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ProtocolManager::DenyNumberExcel(&form, path);
        EXPECT_EQ(module->denyList->code, 200) << module->denyList->msg.toStdString();
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content);
        kept.close();
        // After the first round only numbers.csv exists; after the second it sits beside the
        // user's deny.csv. So in neither round is a copy left in the user's folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), name == QLatin1String("deny.csv") ? 2 : 1);

        const auto seen = RequestsTo(QStringLiteral("denyphone"));
        ASSERT_EQ(seen.size(), 1);
        const auto& parts = seen.first().parts;
        // Seven parts: the same four as a picture upload (mode img, usercode, name, file), then
        // the sheet's content and a second mode and usercode for the sheet.
        ASSERT_EQ(parts.size(), 7);
        EXPECT_EQ(parts[0].name, QStringLiteral("mode"));
        EXPECT_EQ(parts[0].data, QByteArray("img"));
        EXPECT_EQ(parts[2].name, QStringLiteral("imgfile"));
        EXPECT_EQ(parts[2].data, QByteArray("deny.csv"));
        EXPECT_EQ(parts[3].fileName, QStringLiteral("deny.csv"));
        EXPECT_EQ(parts[4].name, QStringLiteral("denyexcel"));
        EXPECT_EQ(parts[4].data, content);
        EXPECT_EQ(parts[5].name, QStringLiteral("mode"));
        EXPECT_EQ(parts[5].data, QByteArray("excel"));
        EXPECT_EQ(parts[6].name, QStringLiteral("usercode"));
    }
    // The directory is removed explicitly because the user's files are kept after the upload.
    dir.remove();
}

TEST_F(ProtocolRequests, OptOutSpreadsheetUploadWaitsLikeEveryRequest)
{
    StartPlain();
    LoginDemo();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("numbers.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("010-1234-0001\r\n010-1234-0002\r\n");
    }
    // Longer than the overlay's delay with short steps (0.2 s); this upload's wait still lasts
    // 30 s then.
    ProtocolManager::SetStepMs(kShortStepMs);
    service->setFault(QStringLiteral("denyphone"), {devservice::FaultKind::Delay, 600});
    // A 20 ms timer ticks only if the wait keeps the event queue running. About 30 ticks fit in
    // 600 ms, so more than 5 leaves wide slack.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    ProtocolManager::DenyNumberExcel(&form, path);
    // The windows kept working while the upload ran, under the overlay.
    EXPECT_GT(ticks, 5);
    EXPECT_EQ(overlay.shown, 1);
    EXPECT_EQ(overlay.lastForm, &form);
    EXPECT_EQ(overlay.hidden, 1);
    EXPECT_EQ(module->denyList->code, 200) << module->denyList->msg.toStdString();
    // Both counts come from the two number lines in the sheet.
    EXPECT_EQ(module->denyList->total, 2);
    EXPECT_EQ(module->denyList->row, 2);

    // Refused while another request waits, like every request.
    ProtocolManager::SetStepMs(ProtocolManager::kStepMs);
    service->setFault(QStringLiteral("group"), {devservice::FaultKind::Delay, 500});
    service->clearRequests();
    QTimer::singleShot(50, [&] {
        ProtocolManager::DenyNumberExcel(&form, path);
        EXPECT_EQ(module->denyList->code, 0);
    });
    ProtocolManager::getGroupList(&form, QStringLiteral("1"), QString());
    // The refused upload reaches the service not at all; only the group request's traffic is
    // recorded.
    EXPECT_TRUE(RequestsTo(QStringLiteral("denyphone")).isEmpty());
}

// With the debug log on, the requests and replies it shows (from the worker too) carry no
// password, session id or key, and no opt-out number in full.
TEST_F(ProtocolRequests, TheDebugLogShowsNoSecretAndNoOptOutNumber)
{
    StartPlain();
    // The password holds &, = and %, characters that percent encoding changes. Both raw fragments
    // of it are searched below.
    devservice::Account demo = *service->account(QStringLiteral("demo"));
    demo.userpw = QStringLiteral("Pa&Secret=42%");
    service->setAccount(demo);
    service->setOptOut(QStringLiteral("demo"), {{QStringLiteral("X1"), QStringLiteral("01098761234"), QStringLiteral("2026-11-05 09:05:00")},
                                               {QStringLiteral("X2"), QStringLiteral("01055554321"), QStringLiteral("2026-11-05 09:06:00")}});
    QString all;
    {
        // The capture is scoped, so the message handler and filter rules are restored before the
        // checks read the text.
        const LogCapture log(QStringLiteral("quillon=true"));
        ProtocolManager::login(&form, QStringLiteral("demo"), demo.userpw);
        // Empty type and dates with a large scale fetch both opt-out rows in one page.
        ProtocolManager::DenyNumberList(&form, QString(), QString(), QStringLiteral("1"), QStringLiteral("500000"),
                                        QString(), QString());
        all = log.Lines().join(QLatin1Char('\n'));
    }
    ASSERT_EQ(module->login->code, 200);
    ASSERT_EQ(module->denyList->rows.size(), 2);
    const QString session = module->login->sessionid;
    const QString key = module->login->aeskey;
    // This check proves logging really happened, so the absence checks below cannot pass on an
    // empty log.
    EXPECT_TRUE(all.contains(QStringLiteral("denyphone"))); // the requests were logged
    for (const QString& secret : {QStringLiteral("Pa&Secret"), QStringLiteral("Secret=42"), session, key,
                                  QStringLiteral("01098761234"), QStringLiteral("01055554321")})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
}

// With the program's own steps, the overlay appears only when a reply takes longer than 2 s.
TEST_F(ProtocolRequests, OverlayShowsOnlyWhenTheReplyTakesLongerThanTwoSeconds)
{
    StartPlain();
    LoginDemo();
    // Real step lengths: a local reply is well inside 2 s.
    ProtocolManager::SetStepMs(ProtocolManager::kStepMs);
    ProtocolManager::SenderPhoneList(&form);
    EXPECT_EQ(overlay.shown, 0);
    // The hide is counted after every wait, even when nothing was shown, so the first call leaves
    // 0 shown and 1 hidden.
    EXPECT_EQ(overlay.hidden, 1);

    // A 2600 ms delay passes the 2 s threshold while staying well inside the 20 s wait.
    service->setFault(QStringLiteral("sendphone"), {devservice::FaultKind::Delay, 2600});
    ProtocolManager::SenderPhoneList(&form);
    EXPECT_EQ(module->senderPhoneList->code, 200);
    EXPECT_EQ(overlay.shown, 1);
    EXPECT_EQ(overlay.lastForm, &form);
    EXPECT_EQ(overlay.hidden, 2);

    // Without a window there is nothing to cover.
    ProtocolManager::SenderPhoneList(nullptr);
    EXPECT_EQ(overlay.shown, 1);
}

TEST_F(ProtocolRequests, ASecondRequestWhileOneWaitsIsRefusedAndSendsNothing)
{
    StartPlain();
    LoginDemo();
    ProtocolManager::SenderPhoneList(&form);
    ASSERT_EQ(module->senderPhoneList->code, 200);
    service->clearRequests();
    ProtocolManager::SetStepMs(ProtocolManager::kStepMs);
    // The group reply is held for 1500 ms, so the single-shot at 50 ms fires inside getGroupList's
    // wait.
    service->setFault(QStringLiteral("group"), {devservice::FaultKind::Delay, 1500});
    bool fired = false;
    QTimer::singleShot(50, [&] {
        fired = true;
        // Refused at once, and told apart from a failed request: it reads as not done, not
        // as the earlier success.
        EXPECT_FALSE(ProtocolManager::SenderPhoneList(&form));
        EXPECT_EQ(module->senderPhoneList->code, 0);
        EXPECT_EQ(module->senderPhoneList->msg, QStringLiteral("통신 오류 발생"));
    });
    EXPECT_TRUE(ProtocolManager::getGroupList(&form, QStringLiteral("1"), QString()));
    // The single-shot fired during the wait, which shows the wait pumps events, and the group
    // request still succeeded.
    EXPECT_TRUE(fired);
    EXPECT_EQ(module->groupList->code, 200);
    EXPECT_TRUE(RequestsTo(QStringLiteral("sendphone")).isEmpty());
    // Once the wait has ended, the same request is accepted again.
    EXPECT_TRUE(ProtocolManager::SenderPhoneList(&form));
    EXPECT_EQ(module->senderPhoneList->code, 200);
}

} // namespace
