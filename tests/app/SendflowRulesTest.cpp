/*
 * Checks the send flow's rules apart from any window: sender number length, empty-message
 * detection, reservation time, count parsing, the confirmation and report texts, merge field
 * substitution and the recipient pass that fills the send arrays. Each test calls a static
 * function of SendFlowRules and compares its result with literal expected values or text. The
 * merge tests give the rules a cell lookup over a Grid whose row 0 holds the titles. The
 * recipient-pass tests set up a RecipientPass with lambdas, then read the filled
 * SendRecipientArrays back as text through Arrays.
 */
#include "app/Composerules.h"
#include "app/Sendflow.h"
#include "service/Responsesendmsg.h"
#include "service/Sendmsgdata.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// The accepted range shown runs from 8 to 12 bytes after trimming; "번호1234" is two Hangul at two
// bytes each plus four digits, 2×2 + 4 = 8.
TEST(SendFlowRules, SenderLengthCountsAnsiBytesOfTheTrimmedNumber)
{
    struct Case
    {
        QString sender;
        bool ok;
    } cases[] = {
        {QStringLiteral("1234567"), false},        // 7
        {QStringLiteral("12345678"), true},        // 8
        {QStringLiteral("021234567890"), true},    // 12 passes (not only 11)
        {QStringLiteral("0212345678901"), false},  // 13
        {QStringLiteral("  0212345678  "), true},  // blanks do not count
        {QStringLiteral("번호1234"), true},         // 4 Hangul count 2 each: 8 bytes
        {QString(), false},
    };
    // Streaming the sender into the expectation makes a failing case name itself.
    for (const Case& c : cases)
        EXPECT_EQ(SendFlowRules::SenderLengthOk(c.sender), c.ok) << c.sender.toStdString();
}

TEST(SendFlowRules, EmptyMessageIsNothingOrThePlaceholder)
{
    EXPECT_TRUE(SendFlowRules::IsEmptyMessage(QString()));
    // The memo's placeholder counts as no message, and the next check shows blanks and a trailing
    // newline around it change nothing.
    EXPECT_TRUE(SendFlowRules::IsEmptyMessage(ComposeRules::GetMemoPlaceholderText()));
    EXPECT_TRUE(SendFlowRules::IsEmptyMessage(QStringLiteral("  ") + ComposeRules::GetMemoPlaceholderText() + "\n"));
    EXPECT_FALSE(SendFlowRules::IsEmptyMessage(QStringLiteral("안녕")));
}

TEST(SendFlowRules, ReservationComparesDateTimesToTheMinute)
{
    // now carries 45 seconds, yet a reservation at 14:30 is not past: 14:30 against 14:30:45
    // compares equal once seconds are dropped.
    const QDateTime now(QDate(2026, 12, 13), QTime(14, 30, 45));
    struct Case
    {
        QDate date;
        int hour, minute;
        bool past;
    } cases[] = {
        {QDate(2026, 12, 13), 14, 30, false}, // the current minute passes
        {QDate(2026, 12, 13), 14, 29, true},  // one minute earlier
        {QDate(2026, 12, 12), 23, 59, true},
        {QDate(2026, 12, 14), 0, 0, false},
        // A date that a text comparison would order wrongly ("2027-1-2" < "2026-12-13").
        {QDate(2027, 1, 2), 9, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendFlowRules::ReservationInPast(c.date, c.hour, c.minute, now), c.past)
            << c.date.toString(Qt::ISODate).toStdString() << ' ' << c.hour << ':' << c.minute;
}

TEST(SendFlowRules, CountsThatAreEmptyOrNotNumbersCountZero)
{
    // Only text that is a whole number gives a count, so "3.5" falls to zero like words or empty
    // text.
    EXPECT_EQ(SendFlowRules::ToCount(QStringLiteral("12")), 12);
    EXPECT_EQ(SendFlowRules::ToCount(QString()), 0);
    EXPECT_EQ(SendFlowRules::ToCount(QStringLiteral("many")), 0);
    EXPECT_EQ(SendFlowRules::ToCount(QStringLiteral("3.5")), 0);
}

TEST(SendFlowRules, ConfirmationTextWithEveryOption)
{
    // With no reservation, split or opt-out set, only the three header lines appear, followed by
    // the two blank lines before the question.
    SendFlowRules::Confirmation c;
    c.typeName = QStringLiteral("장문메시지");
    c.count = 3;
    c.sender = QStringLiteral("0212345678");
    EXPECT_EQ(SendFlowRules::ConfirmationText(c),
              QStringLiteral("[발송 유형 : 장문메시지]\n[발송 개수 : 3건]\n[보내는 사람 번호 : 0212345678]\n"
                             "\n\n위 내용으로 메시지를 발송하시겠습니까?"));

    // The options add their lines in a fixed order: reservation, split, then opt-out; hour 15
    // prints as 오후 3시, and the minute texts print as given, so "05" keeps its zero.
    c.reserved = true;
    c.reserveDate = QDate(2026, 12, 24);
    c.reserveHour = 15;
    c.reserveMinuteText = QStringLiteral("05");
    c.split = true;
    c.splitMinuteText = QStringLiteral("10");
    c.splitCountText = QStringLiteral("1000");
    c.denyTicked = true;
    EXPECT_EQ(SendFlowRules::ConfirmationText(c),
              QStringLiteral("[발송 유형 : 장문메시지]\n[발송 개수 : 3건]\n[보내는 사람 번호 : 0212345678]\n"
                             "예약발송 설정 : 2026-12-24 오후 3시 05분\n"
                             "분할발송 설정 :  10 분마다 1000명에게 발송함\n"
                             "수신거부 사용함\n\n위 내용으로 메시지를 발송하시겠습니까?"));

    // Noon still reads as the morning, as the service's customers know it.
    c.reserveHour = 12;
    // Hour 12 gets the morning marker and stays 12, while 15 became 오후 3.
    EXPECT_TRUE(SendFlowRules::ConfirmationText(c).contains(QStringLiteral("2026-12-24 오전 12시 05분")));
}

TEST(SendFlowRules, ReportAddsLocallySkippedNumbersToTheOptOutCount)
{
    ResponseSendMsg reply;
    reply.total = QStringLiteral("10");
    reply.fail = QStringLiteral("1");
    reply.notnumber = QStringLiteral("2");
    reply.denyphone = QString(); // optional in the reply
    reply.samenumber = QStringLiteral("3");
    // Sent count is total less failures, 10 − 1 = 9; the opt-out count adds the 4 locally skipped
    // numbers to the reply's empty denyphone, read as zero; the duplicate count prints without 건.
    EXPECT_EQ(SendFlowRules::ReportText(reply, 4),
              QStringLiteral("메시지 전송에 성공하였습니다.\n\n[발송건수 : 9건] [실패건수 : 1건]\n"
                             "[잘못된번호 건수 : 2건] [수신거부된 건수 : 4건]\n[중복번호 건수: 3] [금칙어 내용:검출안됨]"));
    // The expected 4 equals total less the fail, invalid and duplicate counts: 10 − 1 − 2 − 3.
    EXPECT_EQ(SendFlowRules::SentCount(reply), 4);
}

// A merge grid as the merge frame holds it: row 0 the column titles.
struct Grid
{
    QList<QStringList> rows;
    QString Cell(int column, int row) const
    {
        // A row or column outside the grid reads as an empty string instead of failing on the
        // index.
        return row < rows.size() && column < rows.at(row).size() ? rows.at(row).at(column) : QString();
    }
};

TEST(SendFlowRules, MergeFieldsReplaceTokensFromTheRecipientsRow)
{
    const Grid grid{{
        {QStringLiteral("이름"), QStringLiteral("휴대폰"), QStringLiteral("금액")},
        {QStringLiteral("김철수"), QStringLiteral("01012345678"), QStringLiteral("5\"000")},
        {QStringLiteral("이영희"), QStringLiteral("01098765432"), QString()},
    }};
    // ApplyMergeFields is handed this lookup and passes the column first, then the row.
    const auto cell = [&grid](int column, int row) { return grid.Cell(column, row); };
    // Each entry is "column=token"; column 3 lies past the three-column grid, so <없음> never gets a
    // value.
    const QStringList columns{QStringLiteral("0=<이름>"), QStringLiteral("2=<금액>"), QStringLiteral("3=<없음>")};
    const QString text = QStringLiteral("<이름>님 <금액>원 <없음>");

    // The values come from the recipient's own grid row; a double quote arrives as U+2033.
    EXPECT_EQ(SendFlowRules::ApplyMergeFields(text, columns, 3, cell, 1), QStringLiteral("김철수님 5″000원 <없음>"));
    // An empty cell leaves its token; a token without a column stays too.
    EXPECT_EQ(SendFlowRules::ApplyMergeFields(text, columns, 3, cell, 2), QStringLiteral("이영희님 <금액>원 <없음>"));
    // No merge columns: the text is unchanged.
    EXPECT_EQ(SendFlowRules::ApplyMergeFields(text, {}, 3, cell, 0), text);

    // Tokens are found whatever their letter case.
    const Grid latin{{{QStringLiteral("Name")}, {QStringLiteral("Kim")}}};
    // The column is declared as <Name>, yet both <NAME> and <name> are replaced.
    EXPECT_EQ(SendFlowRules::ApplyMergeFields(QStringLiteral("Hi <NAME>, <name>"), {QStringLiteral("0=<Name>")}, 1,
                                              [&latin](int c, int r) { return latin.Cell(c, r); }, 1),
              QStringLiteral("Hi Kim, Kim"));
}

TEST(SendFlowRules, MergeFieldsAreFoundAsTheMergeReplacesThem)
{
    // The list repeats <이름> and holds the empty token <>.
    const QStringList tokens{QStringLiteral("<이름>"), QStringLiteral("<Amount>"), QStringLiteral("<>"),
                             QStringLiteral("<이름>")};
    // Each found token is reported once, in the list's order and with its declared spelling even
    // though the text writes <AMOUNT>; <> is not reported though present in the text.
    EXPECT_EQ(SendFlowRules::MergeFieldsIn(QStringLiteral("<이름>님 <AMOUNT>원 <>"), tokens),
              (QStringList{QStringLiteral("<이름>"), QStringLiteral("<Amount>")}));
    // Plain words and a token with an inner blank match nothing.
    EXPECT_TRUE(SendFlowRules::MergeFieldsIn(QStringLiteral("이름 <이 름>"), tokens).isEmpty());
}

// The arrays of a pass, decoded from the send file's JSON text.
QString Arrays(const SendRecipientArrays& arrays)
{
    // AppendArrays writes into a byte buffer, read back as UTF-8 so that it compares with Korean
    // literals.
    QByteArray out;
    arrays.AppendArrays(out);
    return QString::fromUtf8(out);
}

TEST(SendFlowRules, RecipientPassSkipsOptOutNumbersFromEveryArray)
{
    const QStringList lines{QStringLiteral("김철수=010-1234-5678"), QStringLiteral("Lee=010-9999-0001"),
                            QStringLiteral("박=01055556666")};
    const QStringList musercodes{QStringLiteral("musercode[0]=M1"), QStringLiteral("musercode[1]=M2"),
                                 QStringLiteral("musercode[2]=M3")};
    QStringList asked;
    SendFlowRules::RecipientPass pass;
    // Recording each asked number shows the dashes are removed before the opt-out check.
    pass.isDenied = [&asked](const QString& number) {
        asked.append(number);
        return number == QLatin1String("01099990001");
    };
    // The \r\n in each merged text arrives as \n in the msgcontents array.
    pass.mergedText = [](int i) { return QStringLiteral("text%1\r\nend").arg(i); };
    pass.withMusercodes = true;
    SendRecipientArrays arrays;
    // The return value counts the skipped opt-out lines; the skipped line loses its entry in every
    // array, musercode M2 included.
    EXPECT_EQ(SendFlowRules::FillRecipients(arrays, lines, musercodes, pass), 1);
    EXPECT_EQ(asked, (QStringList{"01012345678", "01099990001", "01055556666"}));
    EXPECT_EQ(arrays.RecipientCount(), 2);
    EXPECT_EQ(Arrays(arrays), QStringLiteral("\"msgcontents\":[\"text0\nend\",\"text2\nend\"],"
                                             "\"name\":[\"김철수\",\"박\"],\"musercode\":[\"M1\",\"M3\"],"
                                             "\"phone\":[\"01012345678\",\"01055556666\"]"));
}

TEST(SendFlowRules, RecipientPassTestsTheGridNumberOfAMergeSendAndPumpsEvery25Lines)
{
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.append(QStringLiteral("n%1=0101234%2").arg(i).arg(i, 4, 10, QLatin1Char('0')));
    int pumps = 0;
    SendFlowRules::RecipientPass pass;
    pass.pump = [&pumps] { ++pumps; };
    // For a merge send the number checked comes from denyNumberOf for the line's index rather than
    // from the line's phone; every other line gets "x", which never matches.
    pass.denyNumberOf = [](int i) { return i == 7 ? QStringLiteral("010-0000-0007") : QStringLiteral("x"); };
    pass.isDenied = [](const QString& number) { return number == QLatin1String("01000000007"); };
    SendRecipientArrays arrays;
    // One of the 60 lines is skipped, leaving 59 recipients.
    EXPECT_EQ(SendFlowRules::FillRecipients(arrays, lines, {}, pass), 1);
    EXPECT_EQ(arrays.RecipientCount(), 59);
    EXPECT_EQ(pumps, 3); // lines 0, 25 and 50
    // Without mergedText or musercodes, those arrays are still written, only empty.
    EXPECT_TRUE(Arrays(arrays).startsWith(QStringLiteral("\"msgcontents\":[],")));
    EXPECT_TRUE(Arrays(arrays).contains(QStringLiteral("\"musercode\":[],")));
}

} // namespace
