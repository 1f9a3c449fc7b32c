// Replays the fuzz corpus (seeds and every crash the fuzzers found) through the fuzz targets'
// own entry functions, in the normal build.

#include "FuzzEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
int Replay(const char* folder, int (*entry)(const std::uint8_t*, std::size_t))
{
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(TABULON_CORPUS_DIR) / folder))
    {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++files;
    }
    return files;
}
} // namespace

TEST(TabulonFuzzReplay, RawCorpus) { EXPECT_GT(Replay("raw", tabulon_fuzz::ReadRaw), 0); }

TEST(TabulonFuzzReplay, PartsCorpus) { EXPECT_GT(Replay("parts", tabulon_fuzz::ReadParts), 0); }

TEST(TabulonFuzzReplay, XmlCorpus) { EXPECT_GT(Replay("xml", tabulon_fuzz::ScanXml), 0); }
