#include "AnsiCodec.h"

#include <gtest/gtest.h>

namespace {

struct ByteCase
{
    const char16_t* text;
    int bytes;
    const char* hex; // CP949 bytes
};

class AnsiCodecBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(AnsiCodecBytes, EncodesByCodePoint)
{
    const ByteCase c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(AnsiCodec::ByteCount(text), c.bytes);
    EXPECT_EQ(AnsiCodec::ToAnsi(text).toHex(), QByteArray(c.hex));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiCodecBytes,
    ::testing::Values(ByteCase{u"", 0, ""},
                      ByteCase{u"abc", 3, "616263"},
                      ByteCase{u"가", 2, "b0a1"},
                      ByteCase{u"안녕a", 5, "bec8b3e761"},
                      ByteCase{u"\r\n", 2, "0d0a"},
                      // The won sign U+20A9 has no CP949 form: one '?'.
                      ByteCase{u"\u20A9", 1, "3f"},
                      // A character outside the BMP is one code point, so one '?'.
                      ByteCase{u"a\U0001F600b", 3, "613f62"},
                      // The fullwidth won sign is in CP949.
                      ByteCase{u"\uFFE6", 2, "a3dc"}));

TEST(AnsiCodec, UnpairedSurrogateBecomesOneQuestionMark)
{
    QString text = QStringLiteral("x");
    text.append(QChar(0xD800));
    text.append(QLatin1Char('y'));
    EXPECT_EQ(AnsiCodec::ToAnsi(text), QByteArray("x?y"));
}

TEST(AnsiCodec, RoundTripKeepsWhatTheCodePageHolds)
{
    const QString text = QStringLiteral("홍길동 010-1234-5678 ㈜퀼론");
    EXPECT_EQ(AnsiCodec::FromAnsi(AnsiCodec::ToAnsi(text)), text);
    EXPECT_EQ(AnsiCodec::ThroughAnsi(QStringLiteral("a😀b")), QStringLiteral("a?b"));
}

TEST(AnsiCodec, EveryHangulSyllableAndAsciiCharacterSurvivesTheCodePage)
{
    // What lets ThroughAnsi hand such text back without converting it.
    QString text;
    for (char16_t c = 0xAC00; c <= 0xD7A3; ++c)
        text.append(QChar(c));
    for (char16_t c = 1; c < 0x80; ++c)
        text.append(QChar(c));
    EXPECT_EQ(AnsiCodec::FromAnsi(AnsiCodec::ToAnsi(text)), text);
    EXPECT_EQ(AnsiCodec::ThroughAnsi(text), text);
    // Next to them, what the code page lacks still reads "?".
    EXPECT_EQ(AnsiCodec::ThroughAnsi(QStringLiteral("홍\u0E01길😀동")), QStringLiteral("홍?길?동"));
}

TEST(AnsiCodec, InvalidAnsiBytesReadAsQuestionMarks)
{
    // 0xFF is no lead byte in CP949; a lone lead byte at the end is incomplete.
    EXPECT_EQ(AnsiCodec::FromAnsi(QByteArray("a\xff" "b")), QStringLiteral("a?b"));
    EXPECT_EQ(AnsiCodec::FromAnsi(QByteArray("a\xb0")), QStringLiteral("a?"));
}

TEST(AnsiCodec, DecodeTextPicksTheEncoding)
{
    const QString hangul = QStringLiteral("이름,전화");
    EXPECT_EQ(AnsiCodec::DecodeText(hangul.toUtf8()), hangul);
    EXPECT_EQ(AnsiCodec::DecodeText("\xEF\xBB\xBF" + hangul.toUtf8()), hangul);
    EXPECT_EQ(AnsiCodec::DecodeText(AnsiCodec::ToAnsi(hangul)), hangul);
    QByteArray utf16le("\xFF\xFE", 2);
    for (QChar c : hangul) {
        utf16le.append(char(c.unicode() & 0xFF));
        utf16le.append(char(c.unicode() >> 8));
    }
    EXPECT_EQ(AnsiCodec::DecodeText(utf16le), hangul);
}

} // namespace
