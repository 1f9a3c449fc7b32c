/*
 * Tests JsonFields::TextOf and the parsers of replies that carry a single record. TextOf turns a
 * JSON value into text, so a number and a string with the same digits read alike. The parsers read
 * msg and code first and then, mostly only on code 200, their own keys. A missing required key
 * stops the parse there, and keys a reply leaves out keep their earlier values.
 */
#include "service/Jsonfields.h"
#include "service/Responserefreshmyinfo.h"
#include "service/Responsesendimg.h"
#include "service/Responsesendmsg.h"
#include "service/Responsetolvologin.h"
#include "service/Responseversion.h"
#include "tests/service/ResponseTestUtil.h"

#include <QJsonValue>

#include <gtest/gtest.h>

namespace {

TEST(JsonText, NumbersAndStringsWithTheSameDigitsReadTheSame)
{
    struct Case { QJsonValue value; const char* text; };
    const Case cases[] = {
        {QJsonValue(200), "200"},
        {QJsonValue(QStringLiteral("200")), "200"},
        {QJsonValue(-7), "-7"},
        {QJsonValue(12345.5), "12345.5"},
        {QJsonValue(qint64(9007199254740993LL)), "9007199254740993"},
        {QJsonValue(true), "true"},
        {QJsonValue(), ""},
        {QJsonValue(QJsonObject()), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonFields::TextOf(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(ResponseVersion, ReadsOwnKeysOnlyOn200AndStopsAtAMissingOne)
{
    ResponseVersion r;
    EXPECT_EQ(r.msg, QStringLiteral("프로그램 내부오류발생"));
    // The code arrives as a string. msg keeps its spaces here, unlike in the login and Tolvo
    // replies.
    r.parseJson(Json(R"({"msg":" m ","code":"200","mode":"version","currentVersion":"1.0.5.7"})"));
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.msg, QStringLiteral(" m "));
    EXPECT_EQ(r.mode, QStringLiteral("version"));
    EXPECT_EQ(r.currentVersion, QStringLiteral("1.0.5.7"));
    // The reply has no minVersion, so it keeps its empty default.
    EXPECT_TRUE(r.minVersion.isEmpty());

    // Code 500 updates msg and code only; mode and currentVersion keep the values from the 200
    // reply.
    r.parseJson(Json(R"({"msg":"busy","code":500,"mode":"x","currentVersion":"9","minVersion":"9"})"));
    EXPECT_EQ(r.code, 500);
    EXPECT_EQ(r.msg, QStringLiteral("busy"));
    EXPECT_EQ(r.currentVersion, QStringLiteral("1.0.5.7"));
    EXPECT_EQ(r.mode, QStringLiteral("version"));
}

TEST(ResponseSendMsg, DefaultsAndFullReply)
{
    ResponseSendMsg r;
    // Counts are held as text with "0" as the default, and denyword starts with a fixed default
    // text.
    EXPECT_EQ(r.total, QStringLiteral("0"));
    EXPECT_EQ(r.denyword, QStringLiteral("검출안됨"));
    EXPECT_TRUE(r.denyphone.isEmpty());
    r.parseJson(Json(R"({"msg":"발송완료","code":200,"mode":"send","total":120,"fail":"2","notnumber":1,
                        "denyphone":"3","samenumber":"4","denyword":"광고"})"));
    EXPECT_EQ(r.code, 200);
    // The numeric total 120 is stored as the text "120".
    EXPECT_EQ(r.total, QStringLiteral("120"));
    EXPECT_EQ(r.fail, QStringLiteral("2"));
    EXPECT_EQ(r.notnumber, QStringLiteral("1"));
    EXPECT_EQ(r.denyphone, QStringLiteral("3"));
    EXPECT_EQ(r.samenumber, QStringLiteral("4"));
    EXPECT_EQ(r.denyword, QStringLiteral("광고"));
}

TEST(ResponseSendMsg, EmptyCodeEmptyDenywordAndMissingDenyphoneKeepPreviousValues)
{
    ResponseSendMsg r;
    r.parseJson(Json(R"({"code":200,"mode":"send","total":"5","fail":"0","notnumber":"0","denyphone":"1","samenumber":"0","denyword":"X"})"));
    // This reply has no denyphone and an empty denyword, so denyphone keeps "1" and denyword keeps
    // "X", while total moves to 6.
    r.parseJson(Json(R"({"code":200,"mode":"send","total":"6","fail":"0","notnumber":"0","samenumber":"0","denyword":""})"));
    EXPECT_EQ(r.total, QStringLiteral("6"));
    EXPECT_EQ(r.denyphone, QStringLiteral("1"));
    EXPECT_EQ(r.denyword, QStringLiteral("X"));

    r.ResetStatus();
    // An empty code string leaves code at 0 after ResetStatus.
    r.parseJson(Json(R"({"msg":"?","code":""})"));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.msg, QStringLiteral("?"));

    // A refusal keeps the counts of the previous successful send.
    r.parseJson(Json(R"({"msg":"잔액부족","code":300,"total":"99"})"));
    EXPECT_EQ(r.code, 300);
    EXPECT_EQ(r.total, QStringLiteral("6"));
}

TEST(ResponseSendMsg, MissingRequiredCountStopsThere)
{
    ResponseSendMsg r;
    // fail is missing. total, read before it, is set; notnumber and denyword, read after it, keep
    // their defaults.
    r.parseJson(Json(R"({"code":200,"mode":"send","total":"5","notnumber":"1","samenumber":"2","denyword":"w"})"));
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.total, QStringLiteral("5"));
    EXPECT_EQ(r.notnumber, QStringLiteral("0"));
    EXPECT_EQ(r.denyword, QStringLiteral("검출안됨"));
}

TEST(ResponseSendImg, ReadsFileNameAndUrl)
{
    ResponseSendImg r;
    r.parseJson(Json(R"({"msg":"ok","code":200,"mode":"img","filename":"f_1.jpg","url":"http://127.0.0.1/upimg/f_1.jpg"})"));
    EXPECT_EQ(r.filename, QStringLiteral("f_1.jpg"));
    EXPECT_EQ(r.url, QStringLiteral("http://127.0.0.1/upimg/f_1.jpg"));
    // The missing filename stops the parse, so url keeps its old value even though this reply has
    // one.
    r.parseJson(Json(R"({"msg":"ok","code":200,"mode":"img","url":"u2"})"));
    EXPECT_EQ(r.filename, QStringLiteral("f_1.jpg"));
    EXPECT_EQ(r.url, QStringLiteral("http://127.0.0.1/upimg/f_1.jpg"));
}

TEST(ResponseTolvoLogin, OptionalKeysKeepTheirValuesAndMsgIsTrimmed)
{
    ResponseTolvoLogin r;
    r.parseJson(Json(R"({"msg":" ok ","code":200,"usercode":"T1","mode":"login","maincode":"MC","sessionid":"S"})"));
    EXPECT_EQ(r.msg, QStringLiteral("ok"));
    EXPECT_EQ(r.usercode, QStringLiteral("T1"));
    // A blank msg trims to empty. maincode and sessionid are absent and keep their earlier values.
    r.parseJson(Json(R"({"msg":"   ","code":"200","usercode":"T2"})"));
    EXPECT_TRUE(r.msg.isEmpty());
    EXPECT_EQ(r.usercode, QStringLiteral("T2"));
    EXPECT_EQ(r.maincode, QStringLiteral("MC"));
    EXPECT_EQ(r.sessionid, QStringLiteral("S"));
    // usercode is absent here and keeps "T2".
    r.parseJson(Json(R"({"msg":"m","code":200})"));
    EXPECT_EQ(r.usercode, QStringLiteral("T2"));
}

TEST(ResponseRefreshMyinfo, ReadsMsgCodeAndMode)
{
    ResponseRefreshMyinfo r;
    r.parseJson(Json(R"({"msg":"m","code":200,"mode":"refresh"})"));
    EXPECT_EQ(r.mode, QStringLiteral("refresh"));
    // A reply with msg alone updates msg; code keeps 200.
    r.parseJson(Json(R"({"msg":"m2"})"));
    EXPECT_EQ(r.msg, QStringLiteral("m2"));
    EXPECT_EQ(r.code, 200);
}

} // namespace
