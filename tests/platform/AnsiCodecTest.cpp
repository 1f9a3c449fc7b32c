#include "platform/AnsiCodec.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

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

QByteArray Utf16(const QString& text, bool little)
{
    QByteArray bytes;
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(little ? low : high);
        bytes.append(little ? high : low);
    }
    return bytes;
}

bool DecoderAccepts(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

// The check that settles a text file's encoding agrees with Qt's decoder on every case,
// whether the bytes come in one part or split anywhere.
TEST(Utf8Check, AgreesWithTheDecoderWhereverTheBytesAreSplit)
{
    const QList<QByteArray> cases = {
        "", "plain ascii, long enough for the eight-byte steps",
        QStringLiteral("홍길동,010-1234-5678\r\n😀 é").toUtf8(),
        "\xC0\xAF",             // overlong "/"
        "\xE0\x80\xAF",         // overlong, three bytes
        "\xF0\x80\x80\xAF",     // overlong, four bytes
        "\xED\xA0\x80",         // a surrogate
        "\xF4\x90\x80\x80",     // above U+10FFFF
        "\xF5\x80\x80\x80",     // no lead byte
        "abc\x80" "def",         // a continuation byte alone
        "abc\xEA\xB0",           // cut at the end
        "\xEA\xB0\x41",         // cut by an ASCII byte
        "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", // the last code points of the planes
        QByteArray("0123456789abcdef\xB0\xA1", 18), // CP949 after an ASCII run
    };
    for (const QByteArray& bytes : cases) {
        const bool expected = DecoderAccepts(bytes);
        for (qsizetype split = 0; split <= bytes.size(); ++split) {
            Utf8Decoder checker;
            checker.Check(bytes.constData(), split);
            checker.Check(bytes.constData() + split, bytes.size() - split);
            EXPECT_EQ(checker.IsValid(), expected) << bytes.toHex().constData() << " split at " << split;
        }
        Utf8Decoder whole;
        whole.Check(bytes.constData(), bytes.size());
        EXPECT_EQ(whole.IsValid(), expected) << bytes.toHex().constData();
    }
}

// UTF-16 without a byte-order mark is taken only when its zero bytes leave no doubt; text in
// UTF-8 or CP949 has none, and bytes that are no text are refused.
TEST(AnsiCodec, Utf16WithoutBomByItsBytePattern)
{
    using E = AnsiCodec::TextEncoding;
    const QString list = QStringLiteral("이름,휴대폰\r\n홍길동,010-1111-2222\r\n");
    // "가", "대" and "저" have a zero low byte: zeros on the other side, but few of them.
    const QString zeroLow = QStringLiteral("가나\t01012345678\r\n대저\t01087654321\r\n");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::optional<E> expected;
    };
    QByteArray pairCut = Utf16(QStringLiteral("ab😀"), true);
    pairCut.chop(2); // a high surrogate without its low one at the end of the file
    const std::vector<Case> cases = {
        {"little-endian list", Utf16(list, true), E::Utf16LE},
        {"big-endian list", Utf16(list, false), E::Utf16BE},
        {"zero low bytes, little-endian", Utf16(zeroLow, true), E::Utf16LE},
        {"zero low bytes, big-endian", Utf16(zeroLow, false), E::Utf16BE},
        {"utf-8", list.toUtf8(), std::nullopt},
        {"cp949", AnsiCodec::ToAnsi(list), std::nullopt},
        {"odd length", Utf16(list, true) + "x", std::nullopt},
        {"a control character", Utf16(QStringLiteral("a\x01b\nc"), true), std::nullopt},
        {"a NUL character", Utf16(QString(QChar(0)) + QStringLiteral("ab"), true), std::nullopt},
        {"lone surrogate", pairCut, std::nullopt},
        {"zeros on both sides", QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int bom = -1;
        EXPECT_EQ(AnsiCodec::SniffEncoding(c.bytes, c.bytes.size(), &bom), c.expected);
        EXPECT_EQ(bom, 0);
    }
    EXPECT_EQ(AnsiCodec::DecodeText(Utf16(list, true)), list);
    EXPECT_EQ(AnsiCodec::DecodeText(Utf16(zeroLow, false)), zeroLow);
    int bom = 0;
    EXPECT_EQ(AnsiCodec::SniffEncoding("\xFE\xFF\x00\x61", 4, &bom), E::Utf16BE);
    EXPECT_EQ(bom, 2);
}

// Text decoded part by part reads the same wherever a two-byte character is cut.
TEST(AnsiCodec, AnsiPartsKeepACharacterCutBetweenThem)
{
    const QByteArray bytes = AnsiCodec::ToAnsi(QStringLiteral("홍길동,010\r\n김철수 ㈜퀼론")) + "\xFF";
    const QString whole = AnsiCodec::FromAnsi(bytes);
    for (qsizetype split = 0; split <= bytes.size(); ++split) {
        QByteArray tail;
        QString text = AnsiCodec::FromAnsiPart(bytes.left(split), &tail);
        text += AnsiCodec::FromAnsi(tail + bytes.mid(split));
        EXPECT_EQ(text, whole) << "split at " << split;
    }
}

} // namespace
