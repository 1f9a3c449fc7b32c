#include "platform/AnsiCodec.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr char16_t kBad = u'\uFFFD';

// The text of the bytes fed in the parts that the cuts (ascending offsets) make, errors
// replaced, appended to a text that was there before. The decoder's counts must match the
// text: one replaced byte per U+FFFD, one sequence per character beyond ASCII.
QString DecodeInParts(const QByteArray& bytes, const std::vector<qsizetype>& cuts)
{
    Utf8Decoder decoder(Utf8Decoder::Errors::Replace);
    QString text = QStringLiteral("<");
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        EXPECT_TRUE(decoder.Decode(bytes.constData() + from, cut - from, text));
        from = cut;
    }
    EXPECT_TRUE(decoder.Decode(bytes.constData() + from, bytes.size() - from, text));
    EXPECT_TRUE(decoder.Finish(text));
    EXPECT_TRUE(text.startsWith(u'<'));
    qint64 bad = 0;
    qint64 sequences = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == QChar(kBad))
            ++bad;
        else if (text.at(i).unicode() >= 0x80)
            ++sequences;
        i += text.at(i).isHighSurrogate();
    }
    EXPECT_EQ(decoder.Replaced(), bad);
    EXPECT_EQ(decoder.Sequences(), sequences);
    return text.mid(1);
}

// Whether the strict decoder and its check alone take the bytes in those parts, the decoder's
// text being the bytes' own when it does.
bool AcceptsInParts(const QByteArray& bytes, const std::vector<qsizetype>& cuts, QString* text)
{
    Utf8Decoder decoder;
    Utf8Decoder checker;
    text->clear();
    qsizetype from = 0;
    bool ok = true;
    for (qsizetype cut : cuts) {
        ok = decoder.Decode(bytes.constData() + from, cut - from, *text) && ok;
        checker.Check(bytes.constData() + from, cut - from);
        from = cut;
    }
    ok = decoder.Decode(bytes.constData() + from, bytes.size() - from, *text) && ok;
    checker.Check(bytes.constData() + from, bytes.size() - from);
    ok = decoder.Finish(*text) && ok;
    EXPECT_EQ(checker.IsValid(), ok) << bytes.toHex().constData();
    EXPECT_EQ(decoder.Failed(), !ok);
    return ok;
}

QString QtDecoded(const QByteArray& bytes, bool* valid)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    *valid = !decoder.hasError();
    return text;
}

struct DecodeCase
{
    const char* name;
    QByteArray bytes;
    std::u16string text; // errors replaced
    bool valid;
};

const QByteArray kAscii17 = "0123456789abcdef,"; // past one sixteen-byte step

// Every class of sequence and of error, the text the same whether the bytes come whole, in
// two parts cut anywhere or in three, and the strict decoder failing exactly on the errors.
TEST(Utf8Decoder, EveryClassOfSequenceWhereverThePartsAreCut)
{
    const std::vector<DecodeCase> cases = {
        {"empty", "", u"", true},
        {"ascii over the fast steps", kAscii17 + kAscii17, u"0123456789abcdef,0123456789abcdef,", true},
        {"hangul after an ascii run, in the middle of a step", kAscii17 + "\xED\x99\x8D\xEA\xB8\xB8\xEB\x8F\x99\r\n",
         u"0123456789abcdef,홍길동\r\n", true},
        {"two bytes, bounds", "\xC2\x80\xDF\xBF\xC3\xA9", u"\u0080\u07FF\u00E9", true},
        {"three bytes, bounds round the surrogates", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
         u"\u0800\uD7FF\uE000\uFFFF", true},
        {"four bytes to surrogate pairs", "a\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
         u"a\U00010000\U0001F600\U0010FFFF", true},
        {"a mark of U+FEFF is a character", "\xEF\xBB\xBFx", u"\uFEFFx", true},
        {"overlong, two bytes", "\xC0\xAF\xC1\xBF", {kBad, kBad, kBad, kBad}, false},
        {"overlong, three bytes", "\xE0\x80\xAF\xE0\x9F\xBF", {kBad, kBad, kBad, kBad, kBad, kBad}, false},
        {"overlong, four bytes", "\xF0\x80\x80\xAF\xF0\x8F\xBF\xBF", std::u16string(8, kBad), false},
        {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", std::u16string(6, kBad), false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::u16string(4, kBad), false},
        {"bytes that lead nothing", "\xF5\x80\xFF.", {kBad, kBad, kBad, u'.'}, false},
        {"continuation bytes alone", "a\x80\xBF" "b", {u'a', kBad, kBad, u'b'}, false},
        {"cut by the end", "ab\xF0\x9F\x98", {u'a', u'b', kBad, kBad, kBad}, false},
        {"cut by ascii", "\xEA\xB0" "A", {kBad, kBad, u'A'}, false},
        {"cut by another sequence", "\xEA\xC3\xA9\xF0\x9F\xEA\xB0\x80", {kBad, u'\u00E9', kBad, kBad, u'가'}, false},
        {"cp949 after an ascii run", kAscii17 + "\xB0\xA1\xB3\xAA", u"0123456789abcdef," + std::u16string(4, kBad), false},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Not fromStdU16String, which takes a leading U+FEFF for a byte-order mark.
        const QString expected(reinterpret_cast<const QChar*>(c.text.data()), qsizetype(c.text.size()));
        bool qtValid = false;
        ASSERT_EQ(QtDecoded(c.bytes, &qtValid), expected) << "the table disagrees with Qt";
        ASSERT_EQ(qtValid, c.valid);
        const qsizetype n = c.bytes.size();
        for (qsizetype i = 0; i <= n; ++i) {
            for (qsizetype j = i; j <= n; ++j) {
                const std::vector<qsizetype> cuts = {i, j};
                EXPECT_EQ(DecodeInParts(c.bytes, cuts), expected) << "cut at " << i << " and " << j;
                QString strict;
                EXPECT_EQ(AcceptsInParts(c.bytes, cuts, &strict), c.valid) << "cut at " << i << " and " << j;
                if (c.valid)
                    EXPECT_EQ(strict, expected);
            }
        }
        // A byte at a time: every sequence waits for its last byte.
        std::vector<qsizetype> everyByte;
        for (qsizetype i = 1; i < n; ++i)
            everyByte.push_back(i);
        EXPECT_EQ(DecodeInParts(c.bytes, everyByte), expected);
    }
}

// Random bytes, mostly text with errors strewn in, cut at random places: the same text as
// Qt's decoder gives for the whole, and the same judgement.
TEST(Utf8Decoder, AgreesWithQtOnRandomBytes)
{
    std::mt19937 random(20240615);
    const QList<QByteArray> pieces = {
        "a", "0123456789", ",", "\r\n", "\t", "\"", "\xC3\xA9", "\xEA\xB0\x80", "\xED\x9E\xA3", "\xE0\xA0\x80",
        "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xEF\xBB\xBF", QByteArray(40, 'x'),
    };
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes;
        const int count = int(random() % 24);
        for (int k = 0; k < count; ++k) {
            const unsigned kind = random() % 10;
            if (kind < 7) {
                bytes += pieces.at(qsizetype(random() % pieces.size()));
            } else if (kind < 9) {
                bytes += char(random() % 256); // any byte
            } else {
                const QByteArray piece = pieces.at(qsizetype(random() % pieces.size()));
                bytes += piece.left(qsizetype(random() % (piece.size() + 1))); // a piece cut short
            }
        }
        std::vector<qsizetype> cuts;
        for (qsizetype at = 0; at < bytes.size(); at += qsizetype(1 + random() % 7))
            cuts.push_back(at);
        bool valid = false;
        const QString expected = QtDecoded(bytes, &valid);
        SCOPED_TRACE(bytes.toHex().toStdString());
        ASSERT_EQ(DecodeInParts(bytes, cuts), expected);
        ASSERT_EQ(DecodeInParts(bytes, {}), expected);
        QString strict;
        ASSERT_EQ(AcceptsInParts(bytes, cuts, &strict), valid);
        Utf8Decoder whole;
        whole.Check(bytes.constData(), bytes.size());
        ASSERT_EQ(whole.IsValid(), valid);
        if (valid)
            ASSERT_EQ(strict, expected);
    }
}

// Once failed, the strict decoder stays failed, and a sequence cut by the end fails it only at
// the end.
TEST(Utf8Decoder, StrictFailureStaysAndACutWaitsForTheEnd)
{
    Utf8Decoder decoder;
    QString text;
    EXPECT_TRUE(decoder.Decode("ab\xEA\xB0", 4, text));
    EXPECT_EQ(decoder.Pending(), 2);
    EXPECT_FALSE(decoder.Failed());
    EXPECT_FALSE(decoder.Finish(text));
    EXPECT_TRUE(decoder.Failed());
    EXPECT_FALSE(decoder.Decode("cd", 2, text));
    EXPECT_FALSE(decoder.Check("cd", 2));
}

} // namespace
