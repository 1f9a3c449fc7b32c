/*
 * Builds send files in the program's text layout, encrypts them and posts them as the sendmsg
 * multipart form. It then checks the reply counts, the balance charged and the job the service
 * records. Counting depends on the denyoption and allowphone fields, and the message type sets the
 * price. Refused jobs leave the balance as it was.
 */
#include "tests/devservice/DevServiceFixture.h"

#include "service/Textcipher.h"

#include <QStringList>

namespace {

// The 22 header members in the order the file lists them; the job must report them in this same
// order.
const char* const kHeaderKeys[] = {
    "usercode", "msgtype", "sendernum", "msgtitle", "imgfilename", "reservcheck", "reservdate", "reservhour",
    "reservmin", "sendMsgYN", "reservationYN", "useCallmsgYN", "sendALLYn", "address", "latitude", "longitude",
    "usepush", "msgcontent", "splitcheck", "splitmin", "splitman", "allowphone",
};

// Joins items as quoted strings without escaping: {"a","b"} gives ["a","b"], and an empty list
// gives [].
QByteArray Array(const QStringList& items)
{
    QByteArray text = "[";
    for (int i = 0; i < items.size(); ++i)
        text += (i ? ",\"" : "\"") + items.at(i).toUtf8() + "\"";
    return text + "]";
}

// The send file text in the program's layout: the four arrays, then the 22 header members
// with the TAB-and-blank separators after every third one; message texts carry raw LFs.
QByteArray SendFileText(const QMap<QString, QString>& header, const QStringList& names, const QStringList& phones,
                        const QStringList& musercodes = {})
{
    QByteArray text = "{\"msgcontents\":[],\"name\":" + Array(names) + ",\"musercode\":" + Array(musercodes)
        + ",\"phone\":" + Array(phones) + ",";
    int n = 0;
    for (const char* key : kHeaderKeys) {
        // n counts the members already written. Members at index 3, 6, 9, 12, 15 and 18 get the
        // wide separator; allowphone, at 21, gets a plain comma.
        if (n)
            text += (n % 3 == 0 && n <= 18) ? QByteArray(",\t\t\t\t\t\t   ") : QByteArray(",");
        // Values go in unescaped, so the header map must carry its own backslash escapes and raw
        // line breaks.
        text += "\"" + QByteArray(key) + "\":\"" + header.value(QLatin1String(key)).toUtf8() + "\"";
        ++n;
    }
    return text + "}";
}

class SendTest : public DevServiceFixture
{
protected:
    void SetUp() override
    {
        DevServiceFixture::SetUp();
        LoginDemo();
        // Title and content hold escaped quotes and the content a raw LF; the job must show them
        // decoded.
        header = {{"usercode", demoCode}, {"msgtype", "1"}, {"sendernum", "0212345678"},
                  {"msgtitle", "제목 \\\"따옴\\\""}, {"msgcontent", "첫 줄\n둘째 줄 \\\"인용\\\""}, {"allowphone", "N"}};
    }

    HttpReply Send(const QByteArray& plain, const QString& denyoption, const QString& allowphone,
                   const QByteArray& key = "QuillonDemoKey16") const
    {
        QByteArray file;
        // Encrypts with the given key and a fixed IV; a return of 1 is taken as success.
        EXPECT_EQ(EncryptTextWithKey(key, "QuillonDemoIv016", plain, file), 1);
        // The file part comes first, then the plain fields the job records in this order.
        const QList<HttpPart> parts{
            {"msgfile", file, "sendfile_msg261213_5123.txt", "application/octet-stream"},
            {"mode", "send", QString(), "text/plain; charset=UTF-8"},
            {"usercode", demoCode.toUtf8(), QString(), "text/plain; charset=UTF-8"},
            {"denyoption", denyoption.toUtf8(), QString(), "text/plain; charset=UTF-8"},
            {"allowphone", allowphone.toUtf8(), QString(), "text/plain; charset=UTF-8"},
        };
        return client->PostMultipart("/flatformconn/sendmsg.php", parts);
    }

    QMap<QString, QString> header;
    // A valid number, the same with dashes, a duplicate, a wrong number, an opted-out one.
    const QStringList phones{"01023456789", "010-3456-7890", "01023456789", "12345", "01099990001"};
    const QStringList names{QStringLiteral("이서연"), QStringLiteral("박지훈"), QStringLiteral("이서연"), QStringLiteral("오류"), QStringLiteral("거부")};
};

TEST_F(SendTest, DecryptsTheSendFileRecordsTheJobAndCharges)
{
    const HttpReply reply = Send(SendFileText(header, names, phones), "Y", "N");
    const QJsonObject json = Json(reply);
    ASSERT_EQ(json.value("code").toInt(), 200) << reply.body.toStdString();
    EXPECT_EQ(json.value("mode").toString(), "send");
    // The opted-out number is taken out before counting; the wrong and the duplicate
    // number are counted but not charged.
    EXPECT_EQ(json.value("total").toString(), "4");
    EXPECT_EQ(json.value("fail").toString(), "0");
    EXPECT_EQ(json.value("notnumber").toString(), "1");
    EXPECT_EQ(json.value("denyphone").toString(), "1");
    EXPECT_EQ(json.value("samenumber").toString(), "1");
    EXPECT_TRUE(json.contains("denyword"));
    // Two numbers charged at 20 each: the valid one and the dashed one.
    EXPECT_EQ(service->balance("demo"), 500000 - 2 * 20);

    const QList<devservice::SendJob> jobs = service->sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    const devservice::SendJob& job = jobs.first();
    EXPECT_EQ(job.userid, "demo");
    EXPECT_EQ(job.code, 200);
    EXPECT_EQ(job.charged, 2);
    EXPECT_EQ(job.cost, 40);
    // Delivered numbers are stored without dashes.
    EXPECT_EQ(job.deliveredPhones, QStringList({"01023456789", "01034567890"}));
    EXPECT_EQ(job.phones, phones);
    EXPECT_EQ(job.names, names);
    QStringList keys;
    for (const char* key : kHeaderKeys)
        keys.append(QLatin1String(key));
    EXPECT_EQ(job.headerKeys, keys);
    EXPECT_EQ(job.header.value("msgcontent"), QStringLiteral("첫 줄\n둘째 줄 \"인용\""));
    EXPECT_EQ(job.header.value("msgtitle"), QStringLiteral("제목 \"따옴\""));
    // A member missing from the map was written as an empty string.
    EXPECT_EQ(job.header.value("usepush"), "");
    const QList<QPair<QString, QString>> fields{{"mode", "send"}, {"usercode", demoCode}, {"denyoption", "Y"}, {"allowphone", "N"}};
    EXPECT_EQ(job.fields, fields);

    const devservice::RecordedRequest request = service->requests().last();
    ASSERT_EQ(request.parts.size(), 5);
    EXPECT_EQ(request.parts.at(0).name, "msgfile");
    EXPECT_EQ(request.parts.at(0).fileName, "sendfile_msg261213_5123.txt");
    EXPECT_EQ(request.parts.at(0).contentType, "application/octet-stream");
    EXPECT_EQ(request.parts.at(0).data, job.sendFile);
    // The charset is taken from the part's content type.
    EXPECT_EQ(request.parts.at(1).charset, "UTF-8");
}

TEST_F(SendTest, CountsFollowTheOptionsAndTheMessageType)
{
    struct Case { const char* msgtype; const char* denyoption; const char* allowphone; int total, notnumber, denyphone, samenumber; double cost; };
    // With denyoption N, the valid, dashed and opted-out numbers are charged. With allowphone Y,
    // the duplicate is charged instead of the opted-out one. Prices per number are 20, 50, 150 and
    // 0 by type.
    const Case cases[] = {
        {"1", "N", "N", 5, 1, 0, 1, 3 * 20},  // the opted-out number is sent too
        {"1", "Y", "Y", 4, 1, 1, 0, 3 * 20},  // duplicates allowed
        {"2", "Y", "N", 4, 1, 1, 1, 2 * 50},  // LMS price
        {"3", "Y", "N", 4, 1, 1, 1, 2 * 150}, // MMS price
        {"10", "Y", "N", 4, 1, 1, 1, 0},      // push is free
    };
    // The balance carries over between cases, so each cost is measured as a difference.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.msgtype) + c.denyoption + c.allowphone);
        header["msgtype"] = c.msgtype;
        const double before = service->balance("demo");
        const QJsonObject json = Json(Send(SendFileText(header, names, phones), c.denyoption, c.allowphone));
        ASSERT_EQ(json.value("code").toInt(), 200);
        EXPECT_EQ(json.value("total").toString().toInt(), c.total);
        EXPECT_EQ(json.value("notnumber").toString().toInt(), c.notnumber);
        EXPECT_EQ(json.value("denyphone").toString().toInt(), c.denyphone);
        EXPECT_EQ(json.value("samenumber").toString().toInt(), c.samenumber);
        EXPECT_EQ(before - service->balance("demo"), c.cost);
    }
}

TEST_F(SendTest, RefusedJobsChargeNothing)
{
    struct Case { const char* what; QByteArray key; double balance; const char* sender; int code; };
    // With a wrong key the file cannot be read. 39 is one short of the 40 that two SMS cost. The
    // third sender number is not registered.
    const Case cases[] = {
        {"wrong key", "WrongKeyWrongKey", 500000, "0212345678", 999},
        {"short balance", "QuillonDemoKey16", 39, "0212345678", 300},
        {"unregistered sender", "QuillonDemoKey16", 500000, "0299999999", 310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service->setBalance("demo", c.balance);
        header["sendernum"] = c.sender;
        const QJsonObject json = Json(Send(SendFileText(header, names, phones), "Y", "N", c.key));
        EXPECT_EQ(json.value("code").toInt(), c.code);
        EXPECT_FALSE(json.value("msg").toString().isEmpty());
        EXPECT_FALSE(json.contains("total"));
        EXPECT_EQ(service->balance("demo"), c.balance);
        // A refused job is still recorded, with its code.
        EXPECT_EQ(service->sendJobs().last().code, c.code);
    }
}

TEST_F(SendTest, ExactBalanceIsEnough)
{
    // Two SMS at 20 cost exactly 40.
    service->setBalance("demo", 40);
    EXPECT_EQ(Code(Send(SendFileText(header, names, phones), "Y", "N")), 200);
    EXPECT_EQ(service->balance("demo"), 0);
}

TEST_F(SendTest, PushToAllMembersCountsTheMembers)
{
    header["msgtype"] = "10";
    header["sendALLYn"] = "Y";
    // No numbers are in the file: with sendALLYn Y the total is the app member count, and push
    // costs nothing.
    const QJsonObject json = Json(Send(SendFileText(header, {}, {}), "N", "N"));
    ASSERT_EQ(json.value("code").toInt(), 200);
    EXPECT_EQ(json.value("total").toString(), "2");
    EXPECT_EQ(service->balance("demo"), 500000);
}

} // namespace

namespace {

// A bulk job travels whole (a body of megabytes, sent with "Expect: 100-continue").
TEST_F(SendTest, ABulkJobIsCountedWhole)
{
    QStringList bulkPhones;
    QStringList bulkNames;
    // Numbers 01010000000 to 01010049999, all well formed and distinct.
    for (int i = 0; i < 50000; ++i) {
        bulkPhones.append(QStringLiteral("010%1").arg(10000000 + i));
        bulkNames.append(QStringLiteral("수신자%1").arg(i));
    }
    // Enough for 50000 × 20 = 1000000.
    service->setBalance("demo", 2000000);
    const QJsonObject json = Json(Send(SendFileText(header, bulkNames, bulkPhones), "N", "N"));
    ASSERT_EQ(json.value("code").toInt(), 200);
    EXPECT_EQ(json.value("total").toString(), "50000");
    EXPECT_EQ(json.value("notnumber").toString(), "0");
    EXPECT_EQ(service->balance("demo"), 2000000 - 50000 * 20);
    // Every name reached the recorded job.
    EXPECT_EQ(service->sendJobs().last().names.size(), 50000);
}

} // namespace
