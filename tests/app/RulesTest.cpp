/*
 * Table-driven unit tests for the pure rule helpers behind updating and logging in. They cover
 * numeric version comparison, the update decision from own, current and minimum versions, and the
 * rewrite of installer addresses to https. They also cover the login input and refusal messages,
 * the same-user check and the update window's progress texts. Each row is passed through its
 * helper and the result compared, with the row's inputs streamed into the failure message so a
 * failing case names itself. The tests share no state.
 */
#include "app/Frmupdate.h"
#include "app/Loginrules.h"
#include "app/Updaterules.h"
#include "app/Versionnumber.h"
#include "tests/app/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One comparison row: expected holds only the sign of the result (-1, 0 or 1), or nullopt when
// either side must fail to parse.
struct VersionCase
{
    const char* a;
    const char* b;
    std::optional<int> expected;
};

TEST(VersionNumber, ComparesPartByPartAsNumbers)
{
    const VersionCase cases[] = {
        {"1.0.0.10", "1.0.0.9", 1},     // text order would say the opposite
        {"1.0.0.9", "1.0.0.10", -1},
        {"1.0.5.6", "1.0.5.6", 0},
        {"1.0.10.0", "1.0.9.99", 1},
        {"2.0", "1.9.9.9", 1},
        {"1.0", "1.0.0.0", 0},          // missing parts count as 0
        {"1.0.0.1", "1.0", 1},
        {" 1.0.0.1 ", "1.0.0.1", 0},
        {"1.0.0.01", "1.0.0.1", 0},
        {"", "1.0.0.1", std::nullopt},
        {"1.0.0.1", "abc", std::nullopt},
        {"1..0.1", "1.0.0.1", std::nullopt},
        {"1.0.0.", "1.0.0.1", std::nullopt},
        {"1.0.0.-1", "1.0.0.1", std::nullopt},
        {"1.0.0.1b", "1.0.0.1", std::nullopt},
        {"99999999999.0", "1.0", std::nullopt}, // would overflow a part
    };
    for (const VersionCase& c : cases) {
        const auto result = VersionNumber::Compare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Parse success must match first, because the sign check below dereferences c.expected,
        // which a nullopt row cannot allow.
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.a << " vs " << c.b;
        if (result)
            EXPECT_EQ(*result < 0 ? -1 : (*result > 0 ? 1 : 0), *c.expected) << c.a << " vs " << c.b;
    }
}

// One decision row: the running version, the server's current version, the server's minimum
// version and the action expected.
struct DecideCase
{
    const char* own;
    const char* current;
    const char* min;
    UpdateAction expected;
};

TEST(UpdateRules, DecidesByNumericVersions)
{
    // The rows give the precedence expected. An unparsable own version gives None whatever the
    // server says. Being below a parsable minimum gives Force, even when own equals current.
    // Otherwise a numerically newer current gives Ask, and an unparsable current gives None.
    const DecideCase cases[] = {
        {"1.0.0.9", "1.0.0.10", "1.0.0.0", UpdateAction::Ask},
        {"1.0.0.10", "1.0.0.9", "1.0.0.0", UpdateAction::None},
        {"1.0.5.6", "1.0.5.6", "1.0.0.0", UpdateAction::None},
        {"1.0.5.6", "1.0.5.7", "1.0.5.7", UpdateAction::Force},
        {"1.0.5.6", "1.0.5.6", "1.0.5.10", UpdateAction::Force}, // below the minimum, even if current
        {"1.0.5.6", "1.0.6.0", "", UpdateAction::Ask},            // unparsable minimum: only the question
        {"1.0.5.6", "garbage", "also", UpdateAction::None},       // nothing parses: no update
        {"1.0.5.6", "", "", UpdateAction::None},
        {"", "9.9.9.9", "9.9.9.9", UpdateAction::None},           // own version unknown
    };
    for (const DecideCase& c : cases)
        EXPECT_EQ(UpdateRules::Decide(QString::fromLatin1(c.own), QString::fromLatin1(c.current),
                                      QString::fromLatin1(c.min)),
                  c.expected)
            << c.own << " / " << c.current << " / " << c.min;
}

TEST(UpdateRules, InstallerAlwaysComesOverHttpsFromTheSameAddress)
{
    // http and https addresses become https, with scheme and host lowercased and port, path and
    // query kept; any other scheme, a missing host or an empty input yields an empty URL.
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com/filedown.php?f=1", "https://www.example.com/filedown.php?f=1"},
        {"http://127.0.0.1:8443/filedown.php?f=2", "https://127.0.0.1:8443/filedown.php?f=2"},
        {"https://zepra.example.com/filedown.php?f=4", "https://zepra.example.com/filedown.php?f=4"},
        {"HTTP://Example.com/filedown.php?f=3", "https://example.com/filedown.php?f=3"},
        {"ftp://example.com/filedown.php?f=1", ""},
        {"file:///tmp/setup.exe", ""},
        {"http:///filedown.php?f=1", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UpdateRules::InstallerUrl(QString::fromLatin1(in)).toString(), QString::fromLatin1(out)) << in;
}

TEST(UpdateRules, AnAddressOnTheMainHostsPlainPortMovesToItsHttpsHost)
{
    // The deployment serves the main host over http on 18080 and over https on 18443.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:18080/filedown.php?f=1", "https://127.0.0.1:18443/filedown.php?f=1"},
        {"http://127.0.0.1:18081/filedown.php?f=4", "https://127.0.0.1:18081/filedown.php?f=4"}, // another host
        {"http://localhost:18080/filedown.php?f=1", "https://localhost:18080/filedown.php?f=1"},
        {"https://127.0.0.1:18080/filedown.php?f=1", "https://127.0.0.1:18080/filedown.php?f=1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UpdateRules::InstallerUrl(QString::fromLatin1(in), QStringLiteral("127.0.0.1:18080"),
                                            QStringLiteral("127.0.0.1:18443"))
                      .toString(),
                  QString::fromLatin1(out))
            << in;
    // Hosts without ports, as a deployment without a separate plain port gives them.
    EXPECT_EQ(UpdateRules::InstallerUrl(QStringLiteral("http://www.example.com/filedown.php?f=1"),
                                        QStringLiteral("www.example.com"), QStringLiteral("www.example.com"))
                  .toString(),
              QStringLiteral("https://www.example.com/filedown.php?f=1"));
}

TEST(LoginRules, InputChecksTrimBlanksAndCountThePassword)
{
    const QString empty = QStringLiteral("아이디 또는 비밀번호를 입력해 주세요.");
    const QString shortPw = QStringLiteral("비밀번호는 4자리이상 입력해 주세요.");
    // Either field blank after trimming gives the empty-input message. A trimmed password under
    // four characters gives the short message: " a b" trims to "a b", which is three characters,
    // since the inner blank counts. Passing input gives an empty string.
    const struct
    {
        QString id, pw, expected;
    } cases[] = {
        {QString(), QStringLiteral("abcd"), empty},
        {QStringLiteral("  \t"), QStringLiteral("abcd"), empty},
        {QStringLiteral("demo"), QString(), empty},
        {QStringLiteral("demo"), QStringLiteral("    "), empty},
        {QStringLiteral("demo"), QStringLiteral("abc   "), shortPw}, // three characters plus blanks
        {QStringLiteral("demo"), QStringLiteral(" a b"), shortPw},
        {QStringLiteral("demo"), QStringLiteral("abcd"), QString()},
        {QStringLiteral(" demo "), QStringLiteral(" abcd "), QString()},
        {QStringLiteral("데모"), QStringLiteral("비밀번호"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginRules::InputMessage(c.id, c.pw), c.expected) << c.id.toStdString() << "/" << c.pw.toStdString();
}

TEST(LoginRules, RefusalQuestionsOnlyInTheDefaultEdition)
{
    const QString q111 = QStringLiteral("서비스 이용이 만료되었습니다.\n\n홈페이지로 이동 하시겠습니까?\"");
    const QString q112 = QStringLiteral("이메일 미인증상태입니다.\n\n홈페이지로  이동 하시겠습니까?\n");
    const QString q130 = QStringLiteral(
        "지금 로그인한 계정은 마스터 계정입니다. 상담원계정으로 로그인해주세요.\n\n홈페이지에서 확인 하시겠습니까?\n");
    // Texts are matched character for character, including the trailing quote in q111 and the
    // double space in q112; with brand set, or for codes 0, 100 and 200, no question is expected.
    const struct
    {
        int code;
        bool brand;
        QString expected;
    } cases[] = {
        {111, false, q111}, {112, false, q112}, {130, false, q130}, {111, true, QString()},
        {112, true, QString()}, {130, true, QString()}, {0, false, QString()}, {100, false, QString()},
        {200, false, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginRules::RefusalQuestion(c.code, c.brand), c.expected) << c.code << " brand " << c.brand;
}

TEST(LoginRules, AnotherUserIsAnExactComparison)
{
    // The comparison is exact: a change of case or a trailing blank makes another user, and an
    // empty current id differs from a set one.
    EXPECT_FALSE(LoginRules::IsAnotherUser(QStringLiteral("demo"), QStringLiteral("demo")));
    EXPECT_TRUE(LoginRules::IsAnotherUser(QStringLiteral("Demo"), QStringLiteral("demo")));
    EXPECT_TRUE(LoginRules::IsAnotherUser(QStringLiteral("demo "), QStringLiteral("demo")));
    EXPECT_TRUE(LoginRules::IsAnotherUser(QStringLiteral("demo"), QString()));
}

TEST(UpdateWindow, ProgressTexts)
{
    // Bytes are divided by 1024 and printed with two decimals, thousands separators and a leading
    // blank; zero prints as " .00" with no digit before the point, and 1536 bytes gives 1.50.
    EXPECT_EQ(TFrm_Update::FormatReceived(0), QStringLiteral(" .00 (KB/S)"));
    EXPECT_EQ(TFrm_Update::FormatReceived(1536), QStringLiteral(" 1.50 (KB/S)"));
    EXPECT_EQ(TFrm_Update::FormatReceived(1024LL * 1234567), QStringLiteral(" 1,234,567.00 (KB/S)"));
    // Milliseconds are truncated to whole seconds: 3725999 ms is 3725 s, printed as 01:02:05.
    EXPECT_EQ(TFrm_Update::FormatElapsed(0), QStringLiteral(" 00:00:00"));
    EXPECT_EQ(TFrm_Update::FormatElapsed((3600 + 2 * 60 + 5) * 1000 + 999), QStringLiteral(" 01:02:05"));
    // Percent is received*100/total rounded down (199 of 200 gives 99), capped at 100 (300 of
    // 200), and 0 when the total is zero or negative.
    EXPECT_EQ(TFrm_Update::Percent(50, 200), 25);
    EXPECT_EQ(TFrm_Update::Percent(199, 200), 99);
    EXPECT_EQ(TFrm_Update::Percent(300, 200), 100);
    EXPECT_EQ(TFrm_Update::Percent(300, 0), 0);  // the HEAD named no length
    EXPECT_EQ(TFrm_Update::Percent(300, -1), 0);
}

} // namespace
