/*
 * Checks that CodeSite::Redact masks the values of secret-named keys and phone numbers in
 * line-based, URL-encoded and JSON text, and that MaskPhone keeps only a number's prefix and last
 * four digits. A final test puts a capturing message handler in front of Qt's logging and turns on
 * the "quillon" category. It then drives CodeSite::Send and SendWarning, restores the previous
 * handler and filter rules, and scans every captured line for fragments of the secrets. The
 * handler and the test share the global list pointer, which is set only while that test runs.
 */
#include "platform/CodeSite.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One Redact expectation: input text and exact expected output, as UTF-8 so the cases can hold
// non-Latin text.
struct RedactCase
{
    const char* in;
    const char* out;
};

// Parameterised fixture shared by the Secrets and PhoneNumbers instantiations below.
class CodeSiteRedact : public ::testing::TestWithParam<RedactCase> {};

// The whole output must match, so text after a masked value matters too.
TEST_P(CodeSiteRedact, MasksSecretValuesAndPhoneNumbers)
{
    EXPECT_EQ(CodeSite::Redact(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// Rules these cases pin down: an empty value stays empty, and JSON values become a quoted "***"
// even when they were numbers or held an escaped quote. A JSON value cut off inside its quotes
// gets a closing quote. After "name: " the rest of the text is masked. Key matching ignores case.
// In an "&"-joined query everything after the masked value is dropped, so "&site=1" disappears.
INSTANTIATE_TEST_SUITE_P(
    Secrets, CodeSiteRedact,
    ::testing::Values(
        RedactCase{"userpw=secret", "userpw=***"},
        RedactCase{"mode=login\r\nuserid=kim\r\nuserpw=p@ss=1\r\nsite=1",
                   "mode=login\r\nuserid=kim\r\nuserpw=***\r\nsite=1"},
        // A raw value may hold "&": the whole rest of its line is the value.
        RedactCase{"userpw=Pa&Secret=42%\r\nsite=1", "userpw=***\r\nsite=1"},
        RedactCase{"mode=login&userpw=x%3D1&site=1", "mode=login&userpw=***"},
        RedactCase{"next=login.php%3Fuserpw%3DPa%26Secret", "next=login.php%3Fuserpw%3D***"},
        RedactCase{"userpw=\r\nsite=1", "userpw=\r\nsite=1"},
        RedactCase{"{\"code\":200,\"sessionid\":\"abc\\\"def\",\"aeskey\":\"K\",\"aesiv\":12345}",
                   "{\"code\":200,\"sessionid\":\"***\",\"aeskey\":\"***\",\"aesiv\":\"***\"}"},
        RedactCase{"{\"aeskey\" : \"cut off inside the val", "{\"aeskey\" : \"***\""},
        RedactCase{"sessionid: 0123abcd", "sessionid: ***"},
        RedactCase{"sessionid: \"quoted\"; more", "sessionid: ***"},
        RedactCase{"SessionId=XYZ", "SessionId=***"},
        // Names that only contain a secret's name are left alone.
        RedactCase{"usercode=77&userid=kim", "usercode=77&userid=kim"}));

// Eleven digits keep 3 + last 4 with 4 stars ("01012345678" -> "010" + "****" + "5678"); ten
// digits keep 3 + last 4 with 3 stars. Separators stay where they were.
INSTANTIATE_TEST_SUITE_P(
    PhoneNumbers, CodeSiteRedact,
    ::testing::Values(
        RedactCase{"phone=01012345678", "phone=010****5678"},
        RedactCase{"010-1234-5678, 011 234 5678", "010-****-5678, 011 *** 5678"},
        RedactCase{"{\"phone\":\"0212345678\",\"mdn\":\"07012345678\"}",
                   "{\"phone\":\"021***5678\",\"mdn\":\"070****5678\"}"},
        // Not numbers of a person: codes, dates, amounts and longer digit runs stay.
        RedactCase{"usercode=QU10001 money=500000 regdate=2026-11-05 09:05:00 seq=010123456789012",
                   "usercode=QU10001 money=500000 regdate=2026-11-05 09:05:00 seq=010123456789012"}));

// MaskPhone on its own: text with no digits comes back unchanged. A seven-digit run is starred in
// full, because no middle remains once a prefix and four digits are kept. Empty input gives empty
// output.
TEST(CodeSite, MaskPhoneKeepsOnlyThePrefixAndTheLastFourDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"01012345678", "010****5678"},
        {"010-1234-5678", "010-****-5678"},
        {"김철수", "김철수"},
        {"0101234", "*******"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CodeSite::MaskPhone(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Non-null only between the two assignments in the logging test, so messages logged by other tests
// are dropped.
QStringList* g_captured = nullptr;

// Records the formatted text only; message type and context are ignored.
void Capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_captured)
        g_captured->append(text);
}

// What actually reaches the log with debug logging on.
TEST(CodeSite, TheLogShowsNoSecretAndNoNumberInFull)
{
    QStringList captured;
    g_captured = &captured;
    // The previous handler is kept so it can be reinstalled and later tests log normally.
    const QtMessageHandler previous = qInstallMessageHandler(&Capture);
    // Turns on every message of the quillon category, debug included, so the four calls below
    // reach Capture.
    QLoggingCategory::setFilterRules(QStringLiteral("quillon=true"));

    // The name itself is a secret key, so the value passed beside it must not appear.
    CodeSite::Send(QStringLiteral("sessionid"), QStringLiteral("S3ss10n"));
    CodeSite::Send(QStringLiteral("aeskey:"), QStringLiteral("KeyKeyKeyKey1234"));
    // A raw line value holding "&" and "=" together with a phone number, all in one request text.
    CodeSite::Send(QStringLiteral("Request"), QStringLiteral("mode=login\r\nuserpw=Pa&Secret=42%\r\nphone=01098765432"));
    CodeSite::SendWarning(QStringLiteral("{\"sessionid\":\"S3ss10n\",\"phone\":\"010-9876-5432\"}"));

    // Clearing the rules before restoring the handler leaves Qt's default filtering as it was.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    g_captured = nullptr;
    const QString all = captured.join(QLatin1Char('\n'));
    // The message count is checked first, so a message that never arrived fails here instead of
    // passing the scan below for lack of text.
    ASSERT_EQ(captured.size(), 4) << all.toStdString();
    // "Pa&" and "Secret=42" catch a value cut at "&" or "="; "98765432" and "9876-5432" catch any
    // middle digits left unmasked.
    for (const char* secret : {"S3ss10n", "KeyKeyKeyKey1234", "Pa&", "Secret=42", "98765432", "9876-5432"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret << "\n" << all.toStdString();
}

} // namespace
