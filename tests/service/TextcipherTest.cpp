#include "service/Textcipher.h"

#include <QString>

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include <algorithm>
#include <random>
#include <string>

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

// The cipher as one Crypto++ filter chain per text: what a keyed-once context must match
// byte for byte, the Base64 decoder's skipping of foreign characters included.
QByteArray ChainEncrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& plain)
{
    const auto* k = reinterpret_cast<const CryptoPP::byte*>(key.constData());
    const auto* v = reinterpret_cast<const CryptoPP::byte*>(iv.constData());
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher(k, 16, v);
    std::string base64;
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(plain.constData()), plain.size(), true,
                           new CryptoPP::StreamTransformationFilter(
                               cipher, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(base64), false)));
    return QByteArray::fromStdString(base64);
}

// The plaintext, or "<fail>" where the chain raises.
QByteArray ChainDecrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& base64)
{
    try {
        std::string raw;
        CryptoPP::StringSource(base64.toStdString(), true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(raw)));
        if (raw.empty() || raw.size() % 16 != 0)
            return "<fail>";
        const auto* k = reinterpret_cast<const CryptoPP::byte*>(key.constData());
        const auto* v = reinterpret_cast<const CryptoPP::byte*>(iv.constData());
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher(k, 16, v);
        std::string plain;
        CryptoPP::StringSource(raw, true, new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(plain)));
        return QByteArray::fromStdString(plain);
    } catch (const CryptoPP::Exception&) {
        return "<fail>";
    }
}

TEST(TextCipherContext, ManyTextsUnderOneKeyMatchAFreshChainEach)
{
    const QByteArray key = "abcdefghijklmnop";
    const QByteArray iv = "0123456789abcdef";
    TextCipher cipher(key, iv);
    ASSERT_TRUE(cipher.IsValid());
    std::mt19937 random(20240301);
    for (int length = 0; length < 70; ++length) {
        QByteArray plain;
        for (int i = 0; i < length; ++i)
            plain.append(static_cast<char>(1 + random() % 255)); // no zero byte
        QByteArray out("keep:");
        ASSERT_EQ(cipher.Encrypt(plain, out), 1);
        const QByteArray expected = ChainEncrypt(key, iv, plain);
        EXPECT_EQ(out, "keep:" + expected) << length;
        QByteArray back;
        ASSERT_EQ(cipher.Decrypt(expected, back), 1);
        EXPECT_EQ(back, plain) << length;
    }
}

TEST(TextCipherContext, DecodingOddBase64AgreesWithTheChain)
{
    const QByteArray key = "abcdefghijklmnop";
    const QByteArray iv = "0123456789abcdef";
    const QByteArray good = ChainEncrypt(key, iv, "01012345678");            // one block
    const QByteArray two = ChainEncrypt(key, iv, "0101234567801012345678"); // two blocks
    const QByteArray inputs[] = {
        good,
        good.left(good.size() - 2),             // without its "=" padding
        good.left(10) + " \t\r\n" + good.mid(10), // blanks and breaks inside
        good.left(12) + "==" + good.mid(12),      // padding characters in the middle
        good + "A",                              // six stray bits at the end
        good + "AAAAAAAAAAAAAAAAAAAAAA==",       // a further block of zero bytes
        "*" + two + "*",
        two.left(24),                            // the first block alone: padding fails
        QByteArray("%%%%"),
        QByteArray(),
    };
    TextCipher cipher(key, iv);
    for (const QByteArray& input : inputs) {
        QByteArray out;
        const int done = cipher.Decrypt(input, out);
        EXPECT_EQ(done ? out : QByteArray("<fail>"), ChainDecrypt(key, iv, input)) << input.constData();
    }
}

TEST(TextCipherContext, PiecesAreEncipheredAsTheJoinedText)
{
    const QByteArray key = "0123456789abcdefXYZ";
    const QByteArray iv = "fedcba9876543210";
    TextCipher cipher(key, iv);
    std::mt19937 random(7);
    // Totals around the part size (48 KiB) and its block and Base64 group boundaries, cut
    // into pieces of every size, empty ones included.
    for (const qsizetype total : {0, 1, 15, 16, 49151, 49152, 49153, 3 * 49152 + 7}) {
        QByteArray text(total, Qt::Uninitialized);
        for (qsizetype i = 0; i < total; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        QList<QByteArrayView> pieces;
        for (qsizetype at = 0; at < total;) {
            const qsizetype n = std::min<qsizetype>(total - at, random() % 70000);
            pieces << QByteArrayView(text).sliced(at, n);
            at += n;
        }
        QByteArray joined;
        ASSERT_EQ(cipher.EncryptToBase64(pieces, [&](const char* data, qsizetype n) {
            EXPECT_GT(n, 0);
            joined.append(data, n);
            return true;
        }), 1);
        QByteArray expected;
        ASSERT_EQ(EncryptTextWithKey(key, iv, text, expected), 1);
        EXPECT_EQ(joined, expected) << total;
    }
    // The text ends at its first zero byte, in whichever piece it lies.
    QByteArray cut;
    cipher.EncryptToBase64({"0101234", QByteArrayView("5678\0tail", 9), "more"}, [&](const char* data, qsizetype n) {
        cut.append(data, n);
        return true;
    });
    QByteArray whole;
    EncryptTextWithKey(key, iv, "01012345678", whole);
    EXPECT_EQ(cut, whole);
    // A writer that gives up ends the run as a failure.
    const QByteArray text(200000, 'x');
    EXPECT_EQ(cipher.EncryptToBase64({text}, [](const char*, qsizetype) { return false; }), 0);
    EXPECT_FALSE(TextCipher("short", iv).IsValid());
}

} // namespace
