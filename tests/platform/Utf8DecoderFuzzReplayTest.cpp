// Replays the UTF-8 decoder's fuzz entry under ctest: the regression corpus, and a sweep of
// damaged and shortened variants of a small list. The sanitizer build of this test
// (utf8_decoder_asan_tests) reports any read or write out of bounds.
#include "FuzzReplay.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Replay(const QByteArray& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
}

TEST(Utf8DecoderFuzzReplay, CorpusFiles)
{
    EXPECT_GT(FuzzReplay::Corpus(QUILLON_UTF8_FUZZ_CORPUS, LLVMFuzzerTestOneInput), 0) << "no corpus in " << QUILLON_UTF8_FUZZ_CORPUS;
}

// Bytes set to a continuation byte, to 0xFF and flipped, and the text cut off there: every byte
// in the sanitized pass, a fixed sample in the normal one. The entry traps on a text or a
// judgement other than Qt's decoder's.
TEST(Utf8DecoderFuzzReplay, SingleByteDamageAndTruncation)
{
    const QByteArray seed = QStringLiteral("이름,휴대폰\r\n홍길동 😀,010-1234-5678 é\r\nabcdefghijklmnopqrstuvwxyz\n").toUtf8();
    FuzzReplay::DamageSweep(seed, char(0x80), FuzzReplay::Cut::Too, Replay);
}

} // namespace
