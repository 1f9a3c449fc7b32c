// libFuzzer target: any bytes as a workbook file.
#include "xlsxreader/fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tabulon_fuzz::ReadRaw(data, size);
    return 0;
}
