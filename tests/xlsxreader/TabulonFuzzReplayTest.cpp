// Replays the fuzz corpus (seeds and every crash the fuzzers found) through the fuzz targets'
// own entry functions, in the normal build.

#include "FuzzEntries.h"
#include "FuzzReplay.h"

#include <gtest/gtest.h>

namespace
{
int Replay(const char* folder, FuzzReplay::Entry entry)
{
    return FuzzReplay::Corpus(std::filesystem::path(TABULON_CORPUS_DIR) / folder, entry);
}
} // namespace

TEST(TabulonFuzzReplay, RawCorpus) { EXPECT_GT(Replay("raw", tabulon_fuzz::ReadRaw), 0); }

TEST(TabulonFuzzReplay, PartsCorpus) { EXPECT_GT(Replay("parts", tabulon_fuzz::ReadParts), 0); }

TEST(TabulonFuzzReplay, XmlCorpus) { EXPECT_GT(Replay("xml", tabulon_fuzz::ScanXml), 0); }
