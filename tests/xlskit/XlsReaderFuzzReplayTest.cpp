// Replays the .xls fuzz corpora (seeds and every input the fuzzers kept) through the fuzz
// targets' own entry functions, which trap on a read that breaks the sheet's invariants.
#include "XlsFuzzEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

int Replay(const char* folder, int (*entry)(const std::uint8_t*, std::size_t))
{
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(XLS_CORPUS_DIR) / folder)) {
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

TEST(XlsReaderFuzzReplay, FileCorpus)
{
    EXPECT_GT(Replay("xls_file", xls_fuzz::ReadFile), 0);
}

TEST(XlsReaderFuzzReplay, StreamCorpus)
{
    EXPECT_GT(Replay("xls_stream", xls_fuzz::ReadStream), 0);
}

} // namespace
