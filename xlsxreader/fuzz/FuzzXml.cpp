// libFuzzer target: one XML part, scanned whole and in pieces; both must agree.
#include "xlsxreader/fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tabulon_fuzz::ScanXml(data, size);
    return 0;
}
