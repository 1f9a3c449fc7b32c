// libFuzzer target: any bytes as an .xls file.
#include "xls/fuzz/XlsFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return xls_fuzz::ReadFile(data, size);
}
