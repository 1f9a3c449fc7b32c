#include "Textcipher.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Expected ciphertexts computed independently (openssl enc -aes-128-cbc) with the built-in
// key "Qu1ll0nTxtKey#16" and the first 16 bytes of the IV "Br1xelInitVect17!". A change of
// either would make every saved id and opt-out cache unreadable.
struct KnownAnswer
{
    QByteArray plain;
    QByteArray base64;
};

TEST(Textcipher, KnownAnswersWithTheBuiltInKey)
{
    const KnownAnswer cases[] = {
        {"", "+CgDxkSCxeGsoL+rlZF80w=="},
        {"123456789012345", "O00ZlwHPXsNNr/SgEUwVUQ=="},
        {"1234567890123456", "/55xNtIvRHbgZD3ebI84k5+O/XzHLBC9n3bgHvyFyN0="},
        {"01012345678", "/7r5fwgRRk1AWIENzcSkIQ=="},
    };
    for (const KnownAnswer& c : cases) {
        QByteArray out;
        EXPECT_EQ(EncryptText(c.plain, out), 1);
        EXPECT_EQ(out, c.base64) << c.plain.constData();
        QByteArray back;
        EXPECT_EQ(DecryptText(c.base64, back), 1);
        EXPECT_EQ(back, c.plain);
    }
}

TEST(Textcipher, StopsAtTheFirstZeroByte)
{
    QByteArray out;
    EncryptText(QByteArray("01012345678\0tail", 16), out);
    EXPECT_EQ(out, QByteArray("/7r5fwgRRk1AWIENzcSkIQ=="));
}

TEST(Textcipher, AppendsToTheOutput)
{
    QByteArray out("prefix:");
    EncryptText("", out);
    EXPECT_EQ(out, QByteArray("prefix:+CgDxkSCxeGsoL+rlZF80w=="));
}

TEST(Textcipher, DecryptSkipsLineBreaksInsideBase64)
{
    QByteArray back;
    EXPECT_EQ(DecryptText("/55xNtIvRHbgZD3e\r\nbI84k5+O/XzH\nLBC9n3bgHvyFyN0=", back), 1);
    EXPECT_EQ(back, QByteArray("1234567890123456"));
}

TEST(Textcipher, DecryptFailuresLeaveTheOutputAlone)
{
    QByteArray otherKey;
    EncryptTextWithKey("abcdefghijklmnop", "0123456789abcdef", "some opt-out number", otherKey);
    const QByteArray bad[] = {
        "",                 // nothing to decode
        "AAAA",             // 3 bytes: not a multiple of the block
        "+CgDxkSCxeGsoL+rlZF8",  // truncated block
        otherKey,           // another key: the padding check fails
    };
    for (const QByteArray& input : bad) {
        QByteArray out("keep");
        EXPECT_EQ(DecryptText(input, out), 0) << input.constData();
        EXPECT_EQ(out, QByteArray("keep"));
    }
}

TEST(Textcipher, CallerGivenKeyUsesItsFirst16Bytes)
{
    QByteArray out;
    EXPECT_EQ(EncryptTextWithKey("abcdefghijklmnopXYZ", "0123456789abcdef+", QByteArray("{\"a\":\"안녕\"}"), out), 1);
    EXPECT_EQ(out, QByteArray("ZI8mi0V4kFqNgQngSy6m3A=="));
    QByteArray back;
    EXPECT_EQ(DecryptTextWithKey("abcdefghijklmnop", "0123456789abcdef", out, back), 1);
    EXPECT_EQ(QString::fromUtf8(back), QStringLiteral("{\"a\":\"안녕\"}"));
}

TEST(Textcipher, ShortKeyOrIvFailsWithoutOverRead)
{
    QByteArray out;
    EXPECT_EQ(EncryptTextWithKey("short", "0123456789abcdef", "x", out), 0);
    EXPECT_EQ(EncryptTextWithKey("abcdefghijklmnop", "0123456789abcde", "x", out), 0);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
