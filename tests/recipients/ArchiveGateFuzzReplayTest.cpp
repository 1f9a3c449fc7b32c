// Replays the archive gate's fuzz entry under ctest: the regression corpus, and a sweep of damaged
// variants of archives that each way of listing them reads. The entry traps on a request outside
// the file or a reading out of proportion to it; the sanitizer build of this test
// (recipients_archive_gate_asan_tests) reports any read out of bounds.
#include "tests/common/FuzzReplay.h"
#include "tests/xlsxreader/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

int ArchiveGateFuzzOne(const std::uint8_t* data, std::size_t size);

namespace archive_gate_replay {

void ReplayArchive(const std::string& bytes)
{
    ArchiveGateFuzzOne(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(ArchiveGateFuzzReplay, CorpusFiles)
{
    EXPECT_GT(FuzzReplay::Corpus(QUILLON_ARCHIVE_GATE_CORPUS, ArchiveGateFuzzOne), 0)
        << "no corpus in " << QUILLON_ARCHIVE_GATE_CORPUS;
}

// Bytes of each archive set to 0x00, 0xFF and flipped, and the archive cut off there: every byte
// in the sanitized pass, a fixed sample in the normal one.
TEST(ArchiveGateFuzzReplay, SingleByteDamageAndTruncation)
{
    using tabulon_test::MemberOptions;
    MemberOptions zip64, descriptors;
    zip64.zip64 = true;
    descriptors.dataDescriptor = true;
    const auto archive = [](const MemberOptions& options, bool zip64End) {
        tabulon_test::ZipWriter zip;
        zip.Add("xl/workbook.xml", "<workbook><sheets/></workbook>", options);
        zip.Add("xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>", options);
        return zip.Finish("note", std::nullopt, zip64End);
    };
    for (const std::string& seed : {archive({}, false), archive(zip64, true), archive(descriptors, false),
                                    "junk" + archive(zip64, true)})
        FuzzReplay::DamageSweep(seed, char(0), FuzzReplay::Cut::Too, ReplayArchive);
}

} // namespace archive_gate_replay
