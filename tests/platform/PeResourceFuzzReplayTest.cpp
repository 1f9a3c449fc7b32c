// Replays the PE resource fuzz entry under ctest: the regression corpus (when there is one)
// and a deterministic sweep of damaged variants of generated files. The entry traps on a file
// refused without a reason and on a resource that is not bytes of the file; the sanitized pass
// (QUILLON_ASAN) reports any read out of bounds.
#include "FuzzReplay.h"
#include "PeResourceFixture.h"
#include "PeResourceReader.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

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

// Bytes of the headers and the resource directory set to 0x00, 0xFF and flipped: each variant
// is refused or read, and both happen.
TEST(PeResourceFuzzReplay, SingleByteDamageSweep)
{
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        const QByteArray original = seed(plus);
        PeResourceReader sound;
        ASSERT_TRUE(sound.OpenData(original)) << sound.ErrorString().toStdString();
        EXPECT_EQ(sound.RcDataNames(), QStringList({QStringLiteral("BTN_CLOSE_NOR"), QStringLiteral("BG_TWO")}));
        QByteArray bytes;
        ASSERT_TRUE(sound.FindRcData(QStringLiteral("bg_two"), &bytes));
        EXPECT_EQ(bytes, QByteArray("one"));

        int refused = 0;
        int read = 0;
        FuzzReplay::DamageSweep(original, char(0), FuzzReplay::Cut::No, [&](const QByteArray& damaged) {
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(damaged.constData()), std::size_t(damaged.size()));
            PeResourceReader reader;
            ++(reader.OpenData(damaged) ? read : refused);
        });
        EXPECT_GT(refused, 0);
        EXPECT_GT(read, 0);
    }
}

} // namespace
