// libFuzzer target: any bytes as a workbook stream (BIFF records without the compound file).
#include "xls/fuzz/XlsFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return xls_fuzz::ReadStream(data, size);
}
