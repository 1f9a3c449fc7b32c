/*
 * Drives the list endpoints with a logged-in demo session: saved messages, address book groups and
 * contacts, the opt-out list and its spreadsheet upload, sender numbers, app members, and the
 * served files and web pages. Each test posts through the client, then checks the reply and the
 * service's stored data or request log.
 */
#include "tests/devservice/DevServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

using Fields = QList<QPair<QString, QString>>;

class ListsTest : public DevServiceFixture
{
protected:
    // Every Post reuses this session id as its "sessionid" header.
    void SetUp() override
    {
        DevServiceFixture::SetUp();
        session = LoginDemo();
    }

    QJsonObject Post(const QString& endpoint, const Fields& fields) const
    {
        return Json(client->PostForm("/flatformconn/" + endpoint + ".php", fields, session));
    }

    QString session;
};

TEST_F(ListsTest, FormFieldsAreDecodedInOrderWhateverTheirSize)
{
    // Longer than the 8 KiB a form body may have in the HTTP library's own parser.
    const QString text = QString(QStringLiteral("가나다 &=+%\n")).repeated(1200);
    // Each repeat encodes to 45 bytes, 27 for the three Hangul syllables and 18 for the six ASCII
    // characters, so the msg value alone is 54000 bytes.
    const QJsonObject added = Post("mymsg", {{"mode", "add"}, {"usercode", demoCode}, {"mymsgcode", ""}, {"title", "긴 문자"}, {"msg", text}});
    ASSERT_EQ(added.value("code").toInt(), 200);
    const QList<devservice::SavedMessage> saved = service->savedMessages("demo");
    // The demo data's three saved messages plus this one; the new message comes first.
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(saved.first().content, text);
    EXPECT_EQ(saved.first().title, QStringLiteral("긴 문자"));
    const devservice::RecordedRequest r = service->requests().last();
    // Fields keep their sent order, msg fifth, and its value arrives unchanged.
    ASSERT_EQ(r.fields.size(), 5);
    EXPECT_EQ(r.fields.at(4), qMakePair(QStringLiteral("msg"), text));
    EXPECT_EQ(r.headers.value("sessionid"), session);
}

TEST_F(ListsTest, SavedMessagesPageEditAndDelete)
{
    // Three messages at two per page leave one on page 2.
    const QJsonObject page2 = Post("mymsg", {{"mode", "list"}, {"usercode", demoCode}, {"page", "2"}, {"scale", "2"}});
    EXPECT_EQ(page2.value("total").toString(), "3");
    ASSERT_EQ(page2.value("info").toArray().size(), 1);
    EXPECT_EQ(page2.value("info").toArray().at(0).toObject().value("mymsgcode").toString(), "M503");

    EXPECT_EQ(Post("mymsg", {{"mode", "edit"}, {"usercode", demoCode}, {"mymsgcode", "M502"}, {"title", "t"}, {"msg", "새 내용"}}).value("code").toInt(), 200);
    // M502 is the second saved message.
    EXPECT_EQ(service->savedMessages("demo").at(1).content, QStringLiteral("새 내용"));
    EXPECT_EQ(Post("mymsg", {{"mode", "delete"}, {"usercode", demoCode}, {"mymsgcode", "M502"}, {"title", ""}, {"msg", ""}}).value("code").toInt(), 200);
    EXPECT_EQ(service->savedMessages("demo").size(), 2);
    // Deleting the same code again is refused.
    EXPECT_NE(Post("mymsg", {{"mode", "delete"}, {"usercode", demoCode}, {"mymsgcode", "M502"}, {"title", ""}, {"msg", ""}}).value("code").toInt(), 200);
}

TEST_F(ListsTest, AddressBookGroupsAndContacts)
{
    // Type 1 lists the top groups; type 2 lists the subgroups of the given group code.
    const QJsonArray top = Post("group", {{"mode", "list"}, {"type", "1"}, {"usercode", demoCode}, {"groupcode", ""}}).value("info").toArray();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top.at(0).toObject().value("groupname").toString(), QStringLiteral("고객"));
    EXPECT_EQ(top.at(0).toObject().value("usercount").toString(), "4");
    EXPECT_EQ(top.at(0).toObject().value("subcount").toString(), "2");
    const QJsonArray mid = Post("group", {{"mode", "list"}, {"type", "2"}, {"usercode", demoCode}, {"groupcode", "G100"}}).value("info").toArray();
    ASSERT_EQ(mid.size(), 2);
    EXPECT_EQ(mid.at(1).toObject().value("usercount").toString(), "2");

    // The keyword is matched with dashes ignored: 2345-6789 only holds 3456 once the dash is gone.
    const QJsonObject found = Post("diary", {{"mode", "list"}, {"usercode", demoCode}, {"page", "1"}, {"scale", "20"},
                                             {"field", "phone"}, {"keyword", "3456"}, {"toptree", "G100"}, {"midtree", ""}});
    EXPECT_EQ(found.value("total").toString(), "2"); // 010-2345-6789 and 010-3456-7890
    const QJsonObject row = found.value("info").toArray().at(0).toObject();
    EXPECT_EQ(row.value("parentname").toString(), QStringLiteral("고객"));
    EXPECT_EQ(row.value("midname").toString(), QStringLiteral("단골고객"));
}

TEST_F(ListsTest, OptOutListAddDeleteAndDates)
{
    const QString before = service->account("demo")->maxdenydate;
    const QJsonObject maxdate = Post("denyphone", {{"mode", "maxdate"}, {"usercode", demoCode}, {"phone", ""}});
    EXPECT_EQ(maxdate.value("maxdenydate").toString(), before);

    const QJsonObject bad = Post("denyphone", {{"mode", "add"}, {"usercode", demoCode}, {"phone", "0201234567"}});
    EXPECT_NE(bad.value("code").toInt(), 200);
    const QJsonObject added = Post("denyphone", {{"mode", "add"}, {"usercode", demoCode}, {"phone", "01055556666"}});
    ASSERT_EQ(added.value("code").toInt(), 200);
    const QString code = added.value("denycode").toString();
    EXPECT_FALSE(code.isEmpty());
    // The add moves the account's latest opt-out date forward.
    EXPECT_GT(service->account("demo")->maxdenydate, before);
    // The dashed form of the number just added is refused, so numbers are compared without dashes.
    EXPECT_NE(Post("denyphone", {{"mode", "add"}, {"usercode", demoCode}, {"phone", "010-5555-6666"}}).value("code").toInt(), 200);

    const QJsonObject page = Post("denyphone", {{"mode", "list"}, {"type", ""}, {"phone", "5555"}, {"page", "1"}, {"scale", "500"}, {"usercode", demoCode}});
    EXPECT_EQ(page.value("total").toString(), "1");
    EXPECT_EQ(page.value("row").toString(), "1");

    const QJsonObject dated = Post("denyphone", {{"mode", "list"}, {"type", ""}, {"phone", ""}, {"page", "1"}, {"scale", "500"},
                                                 {"datetype", "regdate"}, {"sdate", "2026-09-01"}, {"edate", "2026-11-05"}, {"usercode", demoCode}});
    EXPECT_EQ(dated.value("total").toString(), "3"); // X9002, X9003, X9004

    // Codes to delete go as indexed denycode[n] fields, here the new entry and X9001.
    const QJsonObject deleted = Post("denyphone", {{"mode", "delete"}, {"usercode", demoCode}, {"denycode[0]", code}, {"denycode[1]", "X9001"}});
    EXPECT_EQ(deleted.value("code").toInt(), 200);
    // Removing the two entries leaves four.
    EXPECT_EQ(service->optOut("demo").size(), 4);
}

TEST_F(ListsTest, OptOutSpreadsheetUploadCountsEntries)
{
    // The program's body: the picture parts of the copied file, the file as "denyexcel",
    // then its lines, so "mode" comes twice and the last one counts.
    const QByteArray csv = "전화번호,이름\r\n010-1111-2222,가\r\n01099990001,나\r\n12345,다\r\n";
    const QList<HttpPart> parts{
        {"mode", "img"}, {"usercode", demoCode.toUtf8()},
        {"imgfile", "deny.csv", QString(), "text/plain; charset=UTF-8"},
        {"imgfile", csv, "deny.csv", "application/octet-stream"},
        {"denyexcel", csv, "deny.csv", "application/octet-stream"},
        {"mode", "excel", QString(), "text/plain; charset=UTF-8"},
        {"usercode", demoCode.toUtf8(), QString(), "text/plain; charset=UTF-8"},
    };
    const QJsonObject json = Json(client->PostMultipart("/flatformconn/denyphone.php", parts));
    ASSERT_EQ(json.value("code").toInt(), 200);
    // Three data lines; the header line is not counted.
    EXPECT_EQ(json.value("total").toString(), "3");
    EXPECT_EQ(json.value("row").toString(), "1"); // one new; one already listed; one wrong
    const devservice::RecordedRequest r = service->requests().last();
    // All seven parts are logged, both imgfile parts included.
    ASSERT_EQ(r.parts.size(), 7);
    EXPECT_EQ(r.parts.at(4).name, "denyexcel");
    EXPECT_EQ(r.parts.at(4).data, csv);
    // Plain parts also land in fields in their sent order, so the first mode and the last usercode
    // are both kept.
    EXPECT_EQ(r.fields.first(), qMakePair(QStringLiteral("mode"), QStringLiteral("img")));
    EXPECT_EQ(r.fields.last(), qMakePair(QStringLiteral("usercode"), demoCode));
}

TEST_F(ListsTest, SenderNumbersAndAppMembers)
{
    const QJsonArray senders = Post("sendphone", {{"mode", "list"}, {"usercode", demoCode}}).value("info").toArray();
    ASSERT_EQ(senders.size(), 2);
    // The first sender number is the default.
    EXPECT_EQ(senders.at(0).toObject().value("defaultphone").toString(), "Y");
    EXPECT_EQ(senders.at(1).toObject().value("defaultphone").toString(), "N");
    const QJsonObject members = Post("mobileuser", {{"mode", "list"}, {"usercode", demoCode}, {"page", "1"}, {"scale", "20"}, {"field", "nickname"}, {"keyword", QStringLiteral("지훈")}});
    EXPECT_EQ(members.value("total").toString(), "1");
    EXPECT_EQ(members.value("info").toArray().at(0).toObject().value("mdn").toString(), "01034567890");
}

TEST_F(ListsTest, FilesAndPages)
{
    QTemporaryDir dir;
    QFile lib(dir.filePath("QuillonRes.dll"));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write("MZ-resources");
    lib.close();
    QFile setup(dir.filePath("setup-1.exe"));
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
    setup.write("installer");
    setup.close();
    // Files are served from this folder for the rest of the test.
    service->setFilesFolder(dir.path());

    EXPECT_EQ(client->Get("/appfile/QuillonRes.dll").body, QByteArray("MZ-resources"));
    // A name not in the folder is not found.
    EXPECT_EQ(client->Get("/appfile/NimbraRes.dll").status, 404);
    // A name that decodes to "../" is refused with 404.
    EXPECT_EQ(client->Get("/appfile/..%2Fsetup-1.exe").status, 404);
    // f=1 serves setup-1.exe; f=2 has no matching file.
    EXPECT_EQ(client->Get("/filedown.php?f=1").body, QByteArray("installer"));
    const HttpReply head = client->Head("/filedown.php?f=1");
    EXPECT_EQ(head.status, 200);
    // HEAD gives the status with no body.
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(client->Get("/filedown.php?f=2").status, 404);
    // The query is logged without its '?'.
    EXPECT_EQ(service->requests().last().query, "f=2");

    // The web windows post "usercode=..&userid=.." followed by two zero bytes.
    const HttpReply page = client->PostRaw("/appweb/phonelist.html", QByteArray("usercode=QU10001&userid=<demo>\0\0", 33),
                                           "application/x-www-form-urlencoded");
    // The service drops the trailing zero bytes and writes the posted userid into the page
    // HTML-escaped.
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("&lt;demo&gt;"));
    EXPECT_EQ(service->requests().last().fields.last(), qMakePair(QStringLiteral("userid"), QStringLiteral("<demo>")));
    // A path under no known prefix gets 404.
    EXPECT_EQ(client->Get("/nothing/here").status, 404);
}

} // namespace
