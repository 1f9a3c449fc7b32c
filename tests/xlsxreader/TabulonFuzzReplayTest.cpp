// Replays the fuzz corpus (seeds and every crash the fuzzers found) through the fuzz targets'
// own entry functions, in the normal build. The entries trap when a workbook reads otherwise
// through the scanner than straight from the bytes, or breaks the library's promises.

#include "FuzzEntries.h"
#include "FuzzReplay.h"
#include "WorkbookFixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace
{
int Replay(const char* folder, FuzzReplay::Entry entry)
{
    return FuzzReplay::Corpus(std::filesystem::path(TABULON_CORPUS_DIR) / folder, entry);
}

// The most memory this process has held so far, in megabytes.
long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}
} // namespace

TEST(TabulonFuzzReplay, RawCorpus) { EXPECT_GT(Replay("raw", tabulon_fuzz::ReadRaw), 0); }

TEST(TabulonFuzzReplay, PartsCorpus) { EXPECT_GT(Replay("parts", tabulon_fuzz::ReadParts), 0); }

TEST(TabulonFuzzReplay, XmlCorpus) { EXPECT_GT(Replay("xml", tabulon_fuzz::ScanXml), 0); }

// A ten-megabyte shared string shown by 400 cells: the library holds it once, and the entry
// reads each value only as far as the import would, so the replay stays within a few copies
// of the text (a reading of every value whole would take 8 GB twice over).
TEST(TabulonFuzzReplay, ALongTextInManyCellsIsReadWithinTheImportsCaps)
{
    using namespace tabulon_test;
    std::string rows;
    for (int r = 1; r <= 20; ++r)
    {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (char column = 'A'; column < 'A' + 20; ++column)
            rows += std::string("<c r=\"") + column + std::to_string(r) + "\" t=\"s\"><v>0</v></c>";
        rows += "</row>";
    }
    const std::string file = OneSheet(rows, PlainStrings({std::string(10 << 20, 'a')}));
    ASSERT_LT(file.size(), 1u << 20);
    const long before = PeakMegabytes();
    tabulon_fuzz::ReadRaw(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    EXPECT_LT(PeakMegabytes() - before, 1024);
}
