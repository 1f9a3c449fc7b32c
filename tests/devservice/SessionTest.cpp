/*
 * Exercises the dev service's login and session rules through the fixture's HTTP client. Each test
 * sends requests to the running service, then checks both the JSON answer and what the service
 * recorded or kept, through requests(), sessionId(), account() and uploadedImages(). A login opens
 * one session per account, and later form posts must present exactly that session. Multipart
 * uploads carry no session and are judged only by whether the account is logged in. Tests that
 * need extra accounts copy the demo account and change its identity fields, so every other field
 * matches an account known to work.
 */
#include "tests/devservice/DevServiceFixture.h"

#include <QJsonArray>
#include <QUrl>

namespace {

using Fields = QList<QPair<QString, QString>>;

// Empty: it only gives the tests a suite name on top of the fixture's service and client.
class SessionTest : public DevServiceFixture
{
};

TEST_F(SessionTest, LoginAnswersTheAccountAndRecordsTheRequestAsSent)
{
    const HttpReply reply = Login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    // Transport comes first: after a curl error the status and body mean nothing, so ASSERT stops
    // the test here.
    ASSERT_EQ(reply.error, CURLE_OK);
    ASSERT_EQ(reply.status, 200);
    const QJsonObject json = Json(reply);
    // The JSON carries its own code beside the HTTP status; on success both read 200.
    EXPECT_EQ(json.value("code").toInt(), 200);
    EXPECT_FALSE(json.value("currentdate").toString().isEmpty());
    // The answered session must be the one the service now holds for the account, which is what
    // later form posts are checked against.
    EXPECT_EQ(json.value("sessionid").toString(), service->sessionId("demo"));
    // Without this, an empty answer and an empty stored session would pass the equality above.
    EXPECT_FALSE(service->sessionId("demo").isEmpty());
    const QJsonObject info = json.value("myinfo").toObject();
    EXPECT_EQ(info.value("usercode").toString(), demoCode);
    EXPECT_EQ(info.value("userid").toString(), "demo");
    EXPECT_EQ(info.value("aeskey").toString(), "QuillonDemoKey16");
    EXPECT_EQ(info.value("aesiv").toString(), "QuillonDemoIv016");
    // JSON numbers are read as doubles, so the amounts are compared as numbers, not strings.
    EXPECT_EQ(info.value("money").toDouble(), 500000);
    EXPECT_EQ(info.value("pay_sms").toDouble(), 20);
    EXPECT_EQ(info.value("company").toString(), QStringLiteral("하늘꽃집"));
    EXPECT_EQ(json.value("dealerinfo").toObject().value("view_push").toString(), "N");

    const QList<devservice::RecordedRequest> requests = service->requests();
    // Exactly one recorded request: the login is the first thing this test sends.
    ASSERT_EQ(requests.size(), 1);
    const devservice::RecordedRequest& r = requests.first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/flatformconn/login.php");
    EXPECT_EQ(r.endpoint, "login");
    EXPECT_EQ(r.headers.value("user-agent"), "Quillon PC");
    EXPECT_TRUE(r.headers.contains("sessionid")); // present, though empty
    EXPECT_EQ(r.headers.value("sessionid"), "");
    EXPECT_TRUE(r.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
    // The fields compare as an ordered list, so their order is part of the check; the raw body
    // below shows the same order encoded.
    const Fields expected{{"mode", "login"}, {"userid", "demo"}, {"userpw", "demo1234"}, {"site", "1"}};
    EXPECT_EQ(r.fields, expected);
    // None of these values needs percent-escaping, so the body is just the fields joined by '&' in
    // order.
    EXPECT_EQ(r.body, QByteArray("mode=login&userid=demo&userpw=demo1234&site=1"));
}

TEST_F(SessionTest, LoginRefusalsCarryTheirCodeAndOpenNoSession)
{
    // Each copy differs from the demo account only in userid, usercode and status, so the status
    // alone decides its refusal.
    devservice::Account unverified = *service->account("demo");
    unverified.userid = "unverified";
    unverified.usercode = "QU20001";
    unverified.status = "unverified";
    service->setAccount(unverified);
    devservice::Account master = unverified;
    master.userid = "master";
    master.usercode = "QU20002";
    master.status = "master";
    // Both accounts are later looked up by their userid, through Login and sessionId.
    service->setAccount(master);

    // Expected codes: 100 for a wrong or empty password and for an unknown or empty userid, 111
    // for the expired account, 112 for the unverified status and 130 for the master status.
    struct Case { const char* userid; const char* userpw; int code; };
    const Case cases[] = {
        {"demo", "demo12345", 100},
        {"demo", "", 100},
        {"nobody", "demo1234", 100},
        {"", "", 100},
        {"expired", "expired1234", 111},
        {"unverified", "demo1234", 112},
        {"master", "demo1234", 130},
    };
    for (const Case& c : cases) {
        // The trace shows only the userid, so the two "demo" cases share one label.
        SCOPED_TRACE(c.userid);
        const QJsonObject json = Json(Login(c.userid, c.userpw));
        EXPECT_EQ(json.value("code").toInt(), c.code);
        EXPECT_FALSE(json.value("msg").toString().isEmpty());
        EXPECT_FALSE(json.value("currentdate").toString().isEmpty());
        // A refusal carries no session and no account data, only a code, a message and the date.
        EXPECT_FALSE(json.contains("sessionid"));
        EXPECT_FALSE(json.contains("myinfo"));
        // Checked on the service side too; for "demo" this holds because no login has succeeded
        // earlier in this test.
        EXPECT_TRUE(service->sessionId(c.userid).isEmpty());
    }
}

// Every form post after login must carry the session of that login.
TEST_F(SessionTest, FormPostsNeedTheSessionOfTheirAccount)
{
    const QString session = LoginDemo();
    ASSERT_FALSE(session.isEmpty());
    struct Request { const char* path; Fields fields; };
    const QList<Request> requests{
        {"/flatformconn/group.php", {{"mode", "list"}, {"type", "1"}, {"usercode", demoCode}, {"groupcode", ""}}},
        {"/flatformconn/diary.php", {{"mode", "list"}, {"usercode", demoCode}, {"page", "1"}, {"scale", "20"}, {"field", "name"}, {"keyword", ""}, {"toptree", ""}, {"midtree", ""}}},
        {"/flatformconn/mymsg.php", {{"mode", "list"}, {"usercode", demoCode}, {"page", "1"}, {"scale", "9"}}},
        {"/flatformconn/mobileuser.php", {{"mode", "list"}, {"usercode", demoCode}, {"page", "1"}, {"scale", "20"}, {"field", "nickname"}, {"keyword", ""}}},
        {"/flatformconn/denyphone.php", {{"mode", "list"}, {"type", ""}, {"phone", ""}, {"page", "1"}, {"scale", "500"}, {"usercode", demoCode}}},
        {"/flatformconn/denyphone.php", {{"mode", "maxdate"}, {"usercode", demoCode}, {"phone", ""}}},
        {"/flatformconn/sendphone.php", {{"mode", "list"}, {"usercode", demoCode}}},
    };
    // Each path is tried three ways in order: with no session, with the session plus one extra
    // character, then with the exact session. Only the last may answer 200.
    for (const Request& r : requests) {
        SCOPED_TRACE(r.path);
        // Code reads the JSON code of the reply; a refused session gives 401 there.
        EXPECT_EQ(Code(client->PostForm(r.path, r.fields, QString())), 401);
        EXPECT_EQ(Code(client->PostForm(r.path, r.fields, session + "x")), 401);
        EXPECT_EQ(Code(client->PostForm(r.path, r.fields, session)), 200);
    }
    // The session of one account opens no other account.
    devservice::Account other = *service->account("demo");
    // A second account with a session of its own, so the demo session is refused even though this
    // account exists and has one.
    other.userid = "other";
    other.usercode = "QU30001";
    other.sessionid = "another-session";
    service->setAccount(other);
    EXPECT_EQ(Code(client->PostForm("/flatformconn/sendphone.php", {{"mode", "list"}, {"usercode", "QU30001"}}, session)), 401);
    // A new login ends the previous session.
    const QString second = LoginDemo();
    // Each login issues a new session id.
    EXPECT_NE(second, session);
    // The old session now fails even for the demo account's own usercode.
    EXPECT_EQ(Code(client->PostForm("/flatformconn/sendphone.php", {{"mode", "list"}, {"usercode", demoCode}}, session)), 401);
    // Only the session of the latest login is accepted.
    EXPECT_EQ(Code(client->PostForm("/flatformconn/sendphone.php", {{"mode", "list"}, {"usercode", demoCode}}, second)), 200);
}

// The program's uploads carry no session header: the account must be logged in, and a
// header that is sent must still match.
TEST_F(SessionTest, UploadsNeedALoggedInAccount)
{
    // Two text fields, then the name "photo.jpg" as a text part under the name imgfile, then the
    // picture's bytes as a file part under the same name.
    const QList<HttpPart> parts{
        {"mode", "img"}, {"usercode", demoCode.toUtf8()},
        {"imgfile", "photo.jpg", QString(), "text/plain; charset=UTF-8"},
        {"imgfile", QByteArray("\xFF\xD8\xFF\xE0jpeg", 8), "photo.jpg", "application/octet-stream"},
    };
    // Before any login the upload is refused with 401.
    EXPECT_EQ(Code(client->PostMultipart("/flatformconn/imgfile.php", parts)), 401);
    // The returned session is not used: the multipart post sends none, so being logged in is all
    // that counts here.
    LoginDemo();
    const QJsonObject json = Json(client->PostMultipart("/flatformconn/imgfile.php", parts));
    ASSERT_EQ(json.value("code").toInt(), 200);
    const QString name = json.value("filename").toString();
    EXPECT_EQ(json.value("mode").toString(), "img");
    // The upload is the last request, since nothing is sent between it and this read.
    const devservice::RecordedRequest upload = service->requests().last();
    EXPECT_FALSE(upload.headers.contains("sessionid"));
    ASSERT_EQ(upload.parts.size(), 4);
    // The third part was sent with a null file name and must arrive with none, its charset taken
    // from its content type.
    EXPECT_TRUE(upload.parts.at(2).fileName.isNull());
    EXPECT_EQ(upload.parts.at(2).data, "photo.jpg");
    EXPECT_EQ(upload.parts.at(2).charset, "UTF-8");
    EXPECT_EQ(upload.parts.at(3).fileName, "photo.jpg");
    // The stored image is found under the filename the reply returned.
    EXPECT_EQ(service->uploadedImages().value(name), QByteArray("\xFF\xD8\xFF\xE0jpeg", 8));
    // Only the path of the returned url is used, so the picture is fetched from this service
    // whatever host the url names.
    const HttpReply picture = client->Get(QUrl(json.value("url").toString()).path());
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body, QByteArray("\xFF\xD8\xFF\xE0jpeg", 8));
}

// The service judges the picture itself: anything but a JPEG is refused and not kept.
TEST_F(SessionTest, PictureUploadTakesOnlyAJpeg)
{
    LoginDemo();
    const QList<HttpPart> parts{
        {"mode", "img"}, {"usercode", demoCode.toUtf8()},
        {"imgfile", "photo.jpg", QString(), "text/plain; charset=UTF-8"},
        {"imgfile", QByteArray("\x89PNG\r\n\x1a\n", 8), "photo.jpg", "application/octet-stream"},
    };
    const QJsonObject json = Json(client->PostMultipart("/flatformconn/imgfile.php", parts));
    // A file part whose bytes are not a JPEG is refused with 415, even though its name ends in
    // .jpg.
    EXPECT_EQ(json.value("code").toInt(), 415);
    EXPECT_FALSE(json.value("msg").toString().isEmpty());
    EXPECT_FALSE(json.contains("filename"));
    // The refused picture is not stored under any name.
    EXPECT_TRUE(service->uploadedImages().isEmpty());
}

TEST_F(SessionTest, VersionAndManagerLogin)
{
    // The current and the minimum version, which the version endpoint then answers.
    service->setVersion("1.0.7.4", "1.0.6.0");
    // The version check is posted without any session.
    const QJsonObject version = Json(client->PostForm("/flatformconn/version.php", {{"mode", "version"}, {"site", "1"}}, QString()));
    EXPECT_EQ(version.value("code").toInt(), 200);
    EXPECT_EQ(version.value("currentVersion").toString(), "1.0.7.4");
    EXPECT_EQ(version.value("minVersion").toString(), "1.0.6.0");

    const QString session = LoginDemo();
    // The manager login has its own path and credentials and is sent with the demo account's
    // usercode.
    const Fields wrong{{"mode", "login"}, {"userid", "tolvo"}, {"userpw", "nope"}, {"usercode", demoCode}};
    // A wrong password gives 100 even when a valid session is sent.
    EXPECT_EQ(Code(client->PostForm("/tolvo/flatformconn/quillon.php", wrong, session)), 100);
    const Fields right{{"mode", "login"}, {"userid", "tolvo"}, {"userpw", "tolvo1234"}, {"usercode", demoCode}};
    // The right credentials without a session give 401, so a failed session check comes before the
    // password check.
    EXPECT_EQ(Code(client->PostForm("/tolvo/flatformconn/quillon.php", right, QString())), 401);
    const QJsonObject json = Json(client->PostForm("/tolvo/flatformconn/quillon.php", right, session));
    EXPECT_EQ(json.value("code").toInt(), 200);
    EXPECT_EQ(json.value("usercode").toString(), "TM20001");
    // A successful manager login also stores the manager code on the demo account.
    EXPECT_EQ(service->account("demo")->managercode, "TM20001");
    // The endpoint is recorded under the name of the php file, as login.php was recorded as
    // "login".
    EXPECT_EQ(service->requests().last().endpoint, "quillon");
}

} // namespace
