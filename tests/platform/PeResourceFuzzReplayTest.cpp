// Replays the PE resource fuzz entry under ctest: the regression corpus (when there is one)
// and a deterministic sweep of damaged variants of generated files. Run with the sanitizer
// build (QUILLON_ASAN) to have out-of-bounds reads reported.
#include "FuzzReplay.h"
#include "PeResourceFixture.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void replay(const QByteArray& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
}

QByteArray seed(bool pe32plus)
{
    pefixture::Resource twoLanguages = pefixture::RcData(QStringLiteral("BG_TWO"), "one");
    twoLanguages.languages.append("two");
    return pefixture::Build(pe32plus, {pefixture::RcData(QStringLiteral("BTN_CLOSE_NOR"), "x"), twoLanguages});
}

TEST(PeResourceFuzzReplay, CorpusFiles)
{
    if (FuzzReplay::Corpus(QUILLON_PE_FUZZ_CORPUS, LLVMFuzzerTestOneInput) == 0)
        GTEST_SKIP() << "no regression corpus in " << QUILLON_PE_FUZZ_CORPUS;
}

// Every byte of the headers and the resource directory set to 0x00, 0xFF and flipped.
TEST(PeResourceFuzzReplay, SingleByteDamageSweep)
{
    for (bool plus : {false, true}) {
        const QByteArray original = seed(plus);
        for (qsizetype at = 0; at < original.size(); ++at) {
            for (int mode = 0; mode < 3; ++mode) {
                QByteArray damaged = original;
                damaged[at] = mode == 0 ? char(0) : mode == 1 ? char(0xFF) : char(~damaged[at]);
                replay(damaged);
            }
        }
    }
    SUCCEED();
}

} // namespace
