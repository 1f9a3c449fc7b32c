// Replays the .xls fuzz corpora (seeds and every input the fuzzers kept) through the fuzz
// targets' own entry functions, which trap on a read that breaks the sheet's invariants.
#include "tests/common/FuzzReplay.h"
#include "xls/fuzz/XlsFuzzEntries.h"

#include <gtest/gtest.h>

namespace
{

int Replay(const char* folder, FuzzReplay::Entry entry)
{
    return FuzzReplay::Corpus(std::filesystem::path(XLS_CORPUS_DIR) / folder, entry);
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
