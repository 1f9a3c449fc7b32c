// libFuzzer target: the XML parts of a workbook, packed into a well-formed archive.
#include "xlsxreader/fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tabulon_fuzz::ReadParts(data, size);
    return 0;
}
