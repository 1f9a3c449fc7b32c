/*
 * Tests the parsers of the list replies. Each parseJson reads msg and code first. The deny, diary
 * and my-message lists append their rows page by page, while the group list replaces its rows. A
 * required key missing from the reply or from a row stops the parse at that point, so fields read
 * before it stay set and later ones keep their old values. The deny list also keeps a phones list
 * next to rows, sorted with duplicates dropped.
 */
#include "service/Responsegetdenylist.h"
#include "service/Responsegetdiarylist.h"
#include "service/Responsegetgrouplist.h"
#include "service/Responsegetmymsglist.h"
#include "service/Responsegetpushuserlist.h"
#include "service/Responsesenderphonelist.h"
#include "tests/service/ResponseTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(ResponseGetDenyList, PagesAccumulateAndPhonesStaySortedAndUnique)
{
    ResponseGetDenyList r;
    // A fresh response holds this default message until a reply sets msg.
    EXPECT_EQ(r.msg, QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."));
    // total and row may arrive as strings or as numbers; the next page sends them the other way
    // round and both read alike.
    r.parseJson(Json(R"({"msg":"ok","code":200,"mode":"list","total":"4","row":2,"denycode":"D","maxdenydate":"2026-12-01",
        "info":[{"denycode":"1","phone":"01099990000","regdate":"r1"},
                {"denycode":"2","phone":"01011112222","regdate":"r2"},
                {"denycode":"3","phone":"01099990000","regdate":"r3"}]})"));
    r.parseJson(Json(R"({"msg":"ok","code":200,"mode":"list","total":4,"row":"2",
        "info":[{"denycode":"4","phone":"01055556666","regdate":"r4"},
                {"denycode":5,"phone":"01011112222","regdate":"r5"}]})"));
    // rows keeps every entry, repeated phones included, so 3 + 2 gives five rows, while phones
    // holds only three distinct numbers.
    ASSERT_EQ(r.rows.size(), 5);
    // The deny row's denycode is stored in the diarycode field.
    EXPECT_EQ(r.rows[0].diarycode, QStringLiteral("1"));
    EXPECT_EQ(r.rows[4].diarycode, QStringLiteral("5"));
    EXPECT_EQ(r.rows[1].regdate, QStringLiteral("r2"));
    EXPECT_EQ(r.phones, (QStringList{QStringLiteral("01011112222"), QStringLiteral("01055556666"), QStringLiteral("01099990000")}));
    EXPECT_EQ(r.total, 4);
    EXPECT_EQ(r.row, 2);
    EXPECT_EQ(r.maxdenydate, QStringLiteral("2026-12-01"));
    EXPECT_EQ(r.denycode, QStringLiteral("D"));
    // The index is the position in the sorted phones list, not in rows; a number that is not
    // present gives −1.
    EXPECT_EQ(r.IndexOfPhone(QStringLiteral("01055556666")), 1);
    EXPECT_EQ(r.IndexOfPhone(QStringLiteral("01000000000")), -1);

    // ClearList empties both rows and phones.
    r.ClearList();
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_TRUE(r.phones.isEmpty());
}

TEST(ResponseGetDenyList, PhoneOrderIsTheCaseInsensitiveOrderForEveryPair)
{
    // Numbers as the service lists them, and texts a hand-edited or damaged cache may hold:
    // letters of either case, signs between letters and digits, non-ASCII, prefixes.
    const QStringList texts = {
        QStringLiteral("01012345678"), QStringLiteral("0101234567"), QStringLiteral("010-1234-5678"),
        QStringLiteral("01012345679"), QStringLiteral("0701234567"), QString(), QStringLiteral("0"),
        QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("abd"), QStringLiteral("Ab_"),
        QStringLiteral("ab["), QStringLiteral("ab^"), QStringLiteral("010a"), QStringLiteral("010A"),
        QStringLiteral("010_"), QStringLiteral("010Ä"), QStringLiteral("010ä"), QStringLiteral("010１"),
        QStringLiteral("0K"), QStringLiteral("0\u212A"), QStringLiteral("010\U0001F600"), QStringLiteral("홍길동"),
    };
    // Only signs are compared, since ComparePhone may return any magnitude. Every ordered pair is
    // checked, including the empty string, non-ASCII letters and characters outside the BMP.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const QString& a : texts)
        for (const QString& b : texts)
            EXPECT_EQ(sign(ResponseGetDenyList::ComparePhone(a, b)), sign(QString::compare(a, b, Qt::CaseInsensitive)))
                << a.toStdString() << " / " << b.toStdString();
}

TEST(ResponseGetDenyList, CountsAreReadWhateverTheCodeButRowsOnlyOn200)
{
    ResponseGetDenyList r;
    // The code is 403, yet total is still read. Rows and mode are read only on code 200.
    r.parseJson(Json(R"({"msg":"권한없음","code":403,"total":"7","mode":"list","info":[{"denycode":"1","phone":"010","regdate":"r"}]})"));
    EXPECT_EQ(r.code, 403);
    EXPECT_EQ(r.total, 7);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_TRUE(r.mode.isEmpty());

    // The maxdate reply has no rows at all.
    r.parseJson(Json(R"({"code":200,"mode":"maxdate","maxdenydate":"2026-12-02"})"));
    EXPECT_EQ(r.maxdenydate, QStringLiteral("2026-12-02"));
    EXPECT_TRUE(r.rows.isEmpty());
}

TEST(ResponseGetDenyList, MissingKeyInARowStopsBeforeAppendingIt)
{
    ResponseGetDenyList r;
    // The second row lacks regdate. The parse stops there, so only the first row is appended and
    // the third is never reached.
    r.parseJson(Json(R"({"code":200,"mode":"list","info":[
        {"denycode":"1","phone":"0101","regdate":"r"},
        {"denycode":"2","phone":"0102"},
        {"denycode":"3","phone":"0103","regdate":"r"}]})"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.phones, QStringList{QStringLiteral("0101")});
}

TEST(ResponseGetDiaryList, ReadsEveryContactFieldAndAppends)
{
    ResponseGetDiaryList r;
    const char* page = R"({"msg":"ok","code":200,"mode":"list","total":"3","info":[
        {"diarycode":"d1","parentcode":"p","midcode":"m","name":"홍길동","phone":"01012345678","regdate":"r",
         "memo1":"a","memo2":"b","parentname":"거래처","midname":"서울","musercode":"mu"}]})";
    r.parseJson(Json(page));
    // The same page parsed twice gives two equal rows; the diary list drops no duplicates.
    r.parseJson(Json(page));
    ASSERT_EQ(r.rows.size(), 2);
    const ResAddressData& c = r.rows[0];
    EXPECT_EQ(c.diarycode, QStringLiteral("d1"));
    EXPECT_EQ(c.name, QStringLiteral("홍길동"));
    EXPECT_EQ(c.memo2, QStringLiteral("b"));
    EXPECT_EQ(c.musercode, QStringLiteral("mu"));
    // GetGroupPath joins parentname and midname with ">". With both empty, only ">" is left.
    EXPECT_EQ(c.GetGroupPath(), QStringLiteral("거래처>서울"));
    EXPECT_EQ(ResAddressData().GetGroupPath(), QStringLiteral(">"));
    EXPECT_EQ(r.total, 3);

    // "info" is required here: without it nothing is appended.
    r.parseJson(Json(R"({"code":200,"mode":"list","total":9})"));
    EXPECT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.total, 9);
}

TEST(ResponseGetGroupList, ReplacesRowsOn200AndKeepsThemOtherwise)
{
    ResponseGetGroupList r;
    r.parseJson(Json(R"({"msg":"ok","code":200,"mode":"list","info":[
        {"groupcode":"g1","groupname":"가","subcount":"2","parentcode":"0","usercount":10},
        {"groupcode":"g2","groupname":"나","subcount":"0","parentcode":"g1","usercount":"3"}]})"));
    ASSERT_EQ(r.rows.size(), 2);
    // A numeric usercount of 10 is stored as the text "10".
    EXPECT_EQ(r.rows[0].usercount, QStringLiteral("10"));
    // Code 500 leaves the two earlier rows in place. The next 200 reply replaces them with its
    // single row.
    r.parseJson(Json(R"({"msg":"err","code":500,"mode":"list","info":[]})"));
    EXPECT_EQ(r.rows.size(), 2);
    r.parseJson(Json(R"({"msg":"ok","code":200,"mode":"list","info":[
        {"groupcode":"g3","groupname":"다","subcount":"0","parentcode":"0","usercount":"0"}]})"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].groupcode, QStringLiteral("g3"));
}

TEST(ResponseGetMyMsgList, TotalIsOptionalAndTextsStayUnicode)
{
    ResponseGetMyMsgList r;
    r.parseJson(Json(R"({"code":200,"total":"12","info":[{"mymsgcode":"1","usercode":"U","content":"안녕 😀","regdate":"r","title":"제목 ♥"}]})"));
    r.parseJson(Json(R"({"code":200,"info":[{"mymsgcode":"2","usercode":"U","content":"c","regdate":"r","title":"t"}]})"));
    // total comes from the first page. The second page has no total but still appends, and total
    // keeps 12.
    EXPECT_EQ(r.total, 12);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0].content, QStringLiteral("안녕 😀"));
    EXPECT_EQ(r.rows[0].title, QStringLiteral("제목 ♥"));
    // Neither reply has mode, so it stays empty.
    EXPECT_TRUE(r.mode.isEmpty());
}

TEST(ResponseGetPushUserList, RequiresModeTotalAndInfo)
{
    ResponseGetPushUserList r;
    r.parseJson(Json(R"({"code":200,"mode":"list","total":1,"info":[{"usercode":"m1","nickname":"닉","mdn":"01012341234","regdate":"r"}]})"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].mdn, QStringLiteral("01012341234"));
    // Without total this reply appends nothing; mode, total and info are all required here.
    r.parseJson(Json(R"({"code":200,"mode":"list","info":[{"usercode":"m2","nickname":"n","mdn":"0","regdate":"r"}]})"));
    EXPECT_EQ(r.rows.size(), 1);
}

TEST(ResponseSenderPhoneList, ReadsNumbersAndDefaultFlag)
{
    ResponseSenderPhoneList r;
    // This parser's default msg differs from the deny list's default.
    EXPECT_EQ(r.msg, QStringLiteral("통신 오류 발생"));
    r.parseJson(Json(R"({"msg":"ok","code":200,"mode":"list","info":[{"phone":"0212345678","defaultphone":"N"},{"phone":"01011112222","defaultphone":"y"}]})"));
    ASSERT_EQ(r.rows.size(), 2);
    // defaultphone is stored as sent; a lowercase "y" is not normalized.
    EXPECT_EQ(r.rows[1].defaultphone, QStringLiteral("y"));
    // Without "msg" (required) nothing else is read.
    r.parseJson(Json(R"({"code":200,"mode":"list","info":[{"phone":"1","defaultphone":"n"}]})"));
    EXPECT_EQ(r.rows.size(), 2);
}

} // namespace
