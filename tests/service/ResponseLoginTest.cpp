/*
 * Tests ResponseLogin::parseJson. It reads msg, code and currentdate first. On code 200 it goes on
 * to the myinfo fields, then the dealerinfo menu flags, sessionid and the eventPage fields. A
 * missing required key, or a number that does not convert, stops the parse, so earlier fields keep
 * what was read and later ones keep their previous values. A reply for a different user first
 * resets the object to its constructor defaults. For the same user, fields the reply leaves out
 * keep their values.
 */
#include "service/Responselogin.h"
#include "tests/service/ResponseTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Holds every key the parser reads. Numbers come both as JSON numbers and as digit strings, and
// msg carries surrounding spaces and a CRLF so that trimming is tested.
const char* const kFullLogin = R"({
  "msg": "  로그인 성공\r\n", "code": 200, "currentdate": "2026-12-13 10:20:30",
  "mode": "login", "maincode": "M1", "sessionid": "S-111",
  "myinfo": {"usercode": "U1", "userid": "alice", "name": "앨리스", "email": "a@example.com",
             "money": 12345.5, "pay_sms": "20", "pay_lms": 30, "pay_mms": "200",
             "phone_default": "010-1111-2222", "mobile": "010-3333-4444", "managercode": "MC",
             "aeskey": "0123456789abcdef", "aesiv": "fedcba9876543210", "company": "앨리스상사",
             "passwd_status": "Y", "passwd_url": "http://127.0.0.1/pw", "denytype": "Y"},
  "dealerinfo": {"sitename": "딜러", "view_sms": "N", "view_lms": "Y", "view_mms": "N",
                 "view_push": "Y", "view_sitelink": "N", "view_setting": "N", "view_charge": "N"},
  "eventPage": {"eventurl": "http://127.0.0.1/ev", "expiredEvent": "2026-12-31 00:00:00",
                "eventHeight": "400", "eventWidth": 300}
})";

TEST(ResponseLogin, ConstructorDefaults)
{
    const ResponseLogin r;
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.msg, QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."));
    // All menu flags default to "Y" except view_push, which starts empty; sitename starts with a
    // non-empty default.
    for (const QString* flag : {&r.view_sms, &r.view_lms, &r.view_mms, &r.view_sitelink, &r.view_charge, &r.view_setting})
        EXPECT_EQ(*flag, QStringLiteral("Y"));
    EXPECT_TRUE(r.view_push.isEmpty());
    EXPECT_FALSE(r.sitename.isEmpty());
    EXPECT_EQ(r.money, 0);
}

TEST(ResponseLogin, FullReplyFillsEveryField)
{
    ResponseLogin r;
    r.parseJson(Json(kFullLogin));
    EXPECT_EQ(r.code, 200);
    // Surrounding spaces and the trailing CR/LF are trimmed from msg.
    EXPECT_EQ(r.msg, QStringLiteral("로그인 성공"));
    EXPECT_EQ(r.currentdate, QStringLiteral("2026-12-13 10:20:30"));
    EXPECT_EQ(r.mode, QStringLiteral("login"));
    EXPECT_EQ(r.maincode, QStringLiteral("M1"));
    EXPECT_EQ(r.sessionid, QStringLiteral("S-111"));
    EXPECT_EQ(r.usercode, QStringLiteral("U1"));
    EXPECT_EQ(r.userid, QStringLiteral("alice"));
    EXPECT_EQ(r.name, QStringLiteral("앨리스"));
    EXPECT_EQ(r.email, QStringLiteral("a@example.com"));
    EXPECT_DOUBLE_EQ(r.money, 12345.5);
    EXPECT_DOUBLE_EQ(r.pay_sms, 20);
    EXPECT_DOUBLE_EQ(r.pay_lms, 30);
    EXPECT_DOUBLE_EQ(r.pay_mms, 200);
    EXPECT_EQ(r.phone_default, QStringLiteral("010-1111-2222"));
    EXPECT_EQ(r.mobile, QStringLiteral("010-3333-4444"));
    EXPECT_EQ(r.managercode, QStringLiteral("MC"));
    EXPECT_EQ(r.aeskey, QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(r.aesiv, QStringLiteral("fedcba9876543210"));
    EXPECT_EQ(r.company, QStringLiteral("앨리스상사"));
    EXPECT_EQ(r.passwd_status, QStringLiteral("Y"));
    EXPECT_EQ(r.passwd_url, QStringLiteral("http://127.0.0.1/pw"));
    EXPECT_EQ(r.denytype, QStringLiteral("Y"));
    EXPECT_EQ(r.sitename, QStringLiteral("딜러"));
    EXPECT_EQ(r.view_sms, QStringLiteral("N"));
    EXPECT_EQ(r.view_lms, QStringLiteral("Y"));
    EXPECT_EQ(r.view_mms, QStringLiteral("N"));
    EXPECT_EQ(r.view_push, QStringLiteral("Y"));
    EXPECT_EQ(r.view_sitelink, QStringLiteral("N"));
    EXPECT_EQ(r.view_setting, QStringLiteral("N"));
    EXPECT_EQ(r.view_charge, QStringLiteral("N"));
    EXPECT_EQ(r.eventurl, QStringLiteral("http://127.0.0.1/ev"));
    EXPECT_EQ(r.expiredEvent, QStringLiteral("2026-12-31 00:00:00"));
    // eventHeight arrives as the string "400" and eventWidth as a number; both end up as integers.
    EXPECT_EQ(r.eventHeight, 400);
    EXPECT_EQ(r.eventWidth, 300);
}

TEST(ResponseLogin, NumbersAsStringsOrNumbersReadTheSame)
{
    ResponseLogin a;
    ResponseLogin b;
    // Code "200" and a numeric usercode of 1 read the same as 200 and "1" do in the other reply.
    a.parseJson(Json(R"({"msg":"","code":"200","currentdate":"d","myinfo":{"usercode":1,"userid":"u","name":"n","email":"e","money":"5000"}})"));
    b.parseJson(Json(R"({"msg":"","code":200,"currentdate":"d","myinfo":{"usercode":"1","userid":"u","name":"n","email":"e","money":5000}})"));
    EXPECT_EQ(a.code, 200);
    EXPECT_EQ(b.code, 200);
    EXPECT_EQ(a.usercode, b.usercode);
    EXPECT_DOUBLE_EQ(a.money, 5000);
    EXPECT_DOUBLE_EQ(b.money, 5000);
}

TEST(ResponseLogin, OnlyMyinfoKeepsConstructorMenuFlags)
{
    ResponseLogin r;
    // Without dealerinfo the constructor's menu flags stay as they were, and without sessionid it
    // stays empty.
    r.parseJson(Json(R"({"msg":"ok","code":200,"currentdate":"d","myinfo":{"usercode":"U","userid":"u","name":"n","email":"e"}})"));
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.view_sms, QStringLiteral("Y"));
    EXPECT_EQ(r.view_charge, QStringLiteral("Y"));
    EXPECT_TRUE(r.view_push.isEmpty());
    EXPECT_TRUE(r.sessionid.isEmpty());
}

TEST(ResponseLogin, RefusalChangesOnlyMsgCodeAndDate)
{
    ResponseLogin r;
    r.parseJson(Json(kFullLogin));
    // Code 111 is not 200, so only msg, code and currentdate change. The myinfo and sessionid in
    // this reply are ignored.
    r.parseJson(Json(R"({"msg":"비밀번호 오류","code":111,"currentdate":"2026-12-14","myinfo":{"usercode":"X","userid":"x","name":"x","email":"x"},"sessionid":"S-2"})"));
    EXPECT_EQ(r.code, 111);
    EXPECT_EQ(r.msg, QStringLiteral("비밀번호 오류"));
    EXPECT_EQ(r.currentdate, QStringLiteral("2026-12-14"));
    EXPECT_EQ(r.usercode, QStringLiteral("U1"));
    EXPECT_EQ(r.sessionid, QStringLiteral("S-111"));
}

TEST(ResponseLogin, MissingRequiredKeyKeepsWhatWasRead)
{
    ResponseLogin r;
    // "email" is missing: the keys before it are read, dealerinfo and sessionid are not.
    r.parseJson(Json(R"({"msg":"m","code":200,"currentdate":"d","sessionid":"S","dealerinfo":{"view_sms":"N"},
                        "myinfo":{"usercode":"U","userid":"u","name":"n","money":10}})"));
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.usercode, QStringLiteral("U"));
    EXPECT_EQ(r.name, QStringLiteral("n"));
    // money comes after email, so the missing email stops the parse first: money stays 0 though
    // the reply gives 10, and dealerinfo and sessionid are never reached.
    EXPECT_EQ(r.money, 0);
    EXPECT_EQ(r.view_sms, QStringLiteral("Y"));
    EXPECT_TRUE(r.sessionid.isEmpty());

    ResponseLogin noCurrentDate;
    // Without currentdate the code is still read, but myinfo is never reached.
    noCurrentDate.parseJson(Json(R"({"msg":"m","code":200,"myinfo":{"usercode":"U","userid":"u","name":"n","email":"e"}})"));
    EXPECT_EQ(noCurrentDate.code, 200);
    EXPECT_TRUE(noCurrentDate.usercode.isEmpty());
}

TEST(ResponseLogin, NonNumericCodeOrNumberStopsTheParse)
{
    ResponseLogin r;
    // "abc" does not convert, so code stays 0. msg, read before it, is set; currentdate, read
    // after it, is not.
    r.parseJson(Json(R"({"msg":"m","code":"abc","currentdate":"d"})"));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.msg, QStringLiteral("m"));
    EXPECT_TRUE(r.currentdate.isEmpty());

    // "lots" stops the parse at money, after usercode has been read, so company and sessionid stay
    // empty.
    r.parseJson(Json(R"({"msg":"m","code":200,"currentdate":"d","sessionid":"S",
                        "myinfo":{"usercode":"U","userid":"u","name":"n","email":"e","money":"lots","company":"C"}})"));
    EXPECT_EQ(r.usercode, QStringLiteral("U"));
    EXPECT_TRUE(r.company.isEmpty());
    EXPECT_TRUE(r.sessionid.isEmpty());
}

TEST(ResponseLogin, NullReplyChangesNothing)
{
    ResponseLogin r;
    r.parseJson(Json(kFullLogin));
    // A null object leaves every field as it was.
    r.parseJson(nullptr);
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.sessionid, QStringLiteral("S-111"));
}

TEST(ResponseLogin, SameUserKeepsWhatTheNewReplyLeavesOut)
{
    ResponseLogin r;
    r.parseJson(Json(kFullLogin));
    // userpw never comes from a reply; the caller sets it.
    r.userpw = QStringLiteral("secret");
    // Same usercode and userid: money updates to 100, while sessionid, aeskey, the dealer flags
    // and userpw are kept.
    r.parseJson(Json(R"({"msg":"ok","code":200,"currentdate":"d2","myinfo":{"usercode":"U1","userid":"alice","name":"n","email":"e","money":100}})"));
    EXPECT_DOUBLE_EQ(r.money, 100);
    EXPECT_EQ(r.sessionid, QStringLiteral("S-111"));
    EXPECT_EQ(r.aeskey, QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(r.view_sms, QStringLiteral("N"));
    EXPECT_EQ(r.userpw, QStringLiteral("secret"));
}

TEST(ResponseLogin, AnotherUserStartsFromTheDefaults)
{
    ResponseLogin r;
    r.parseJson(Json(kFullLogin));
    r.userpw = QStringLiteral("secret");
    // A different user drops everything back to the defaults, userpw included, before this reply's
    // fields are read.
    r.parseJson(Json(R"({"msg":"ok","code":200,"currentdate":"d2","myinfo":{"usercode":"U2","userid":"bob","name":"b","email":"b@e"}})"));
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.msg, QStringLiteral("ok"));
    EXPECT_EQ(r.currentdate, QStringLiteral("d2"));
    EXPECT_EQ(r.userid, QStringLiteral("bob"));
    EXPECT_TRUE(r.sessionid.isEmpty());
    EXPECT_TRUE(r.aeskey.isEmpty());
    EXPECT_TRUE(r.aesiv.isEmpty());
    EXPECT_TRUE(r.userpw.isEmpty());
    EXPECT_TRUE(r.company.isEmpty());
    EXPECT_EQ(r.money, 0);
    EXPECT_EQ(r.view_sms, QStringLiteral("Y"));
    EXPECT_TRUE(r.view_push.isEmpty());
}

TEST(ResponseLogin, ResetStatusTouchesOnlyCodeAndMsg)
{
    ResponseLogin r;
    r.parseJson(Json(kFullLogin));
    // ResetStatus restores code 0 and DefaultMsg and leaves every other field untouched.
    r.ResetStatus();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.msg, r.DefaultMsg());
    EXPECT_EQ(r.sessionid, QStringLiteral("S-111"));
    EXPECT_EQ(r.usercode, QStringLiteral("U1"));
}

} // namespace
