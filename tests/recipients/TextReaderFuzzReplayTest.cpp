// Replays the text reader's fuzz entry under ctest: the regression corpus, and a sweep of
// damaged variants of small lists in every encoding the reader recognises. The sanitizer
// build of this test (recipients_text_asan_tests) reports any read out of bounds.
#include "AnsiCodec.h"
#include "FuzzReplay.h"

#include <QList>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Replay(const QByteArray& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
}

TEST(TextReaderFuzzReplay, CorpusFiles)
{
    EXPECT_GT(FuzzReplay::Corpus(QUILLON_TEXT_FUZZ_CORPUS, LLVMFuzzerTestOneInput), 0) << "no corpus in " << QUILLON_TEXT_FUZZ_CORPUS;
}

// Bytes of each list set to 0x00, 0xFF and flipped, and the list cut off there: every byte in
// the sanitized pass, a fixed sample in the normal one. The entry traps on a reading that
// differs with the size of the parts or from Qt's judgement of the UTF-8.
TEST(TextReaderFuzzReplay, SingleByteDamageAndTruncation)
{
    const QString list = QStringLiteral("이름,휴대폰\r\n\"홍, 길동\",010-1234-5678\r\n김\t철수,01098765432\n");
    QByteArray utf16le;
    for (QChar c : list) {
        utf16le.append(char(c.unicode() & 0xFF));
        utf16le.append(char(c.unicode() >> 8));
    }
    const QList<QByteArray> seeds = {list.toUtf8(), "\xEF\xBB\xBF" + list.toUtf8(), AnsiCodec::ToAnsi(list), utf16le,
                                     "\xFF\xFE" + utf16le};
    for (const QByteArray& seed : seeds)
        FuzzReplay::DamageSweep(seed, char(0), FuzzReplay::Cut::Too, Replay);
}

} // namespace
