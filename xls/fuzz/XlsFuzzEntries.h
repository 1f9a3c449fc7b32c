#pragma once

// The entry functions of the .xls reader's fuzz targets. libFuzzer calls them from
// LLVMFuzzerTestOneInput; the corpus replay test calls the same functions in the normal build.

#include <cstddef>
#include <cstdint>

namespace xls_fuzz
{
// The bytes as a whole .xls file: compound file, workbook stream, first sheet.
int ReadFile(const std::uint8_t* data, std::size_t size);
// The bytes as a bare workbook stream (records only), which reaches the BIFF code at once.
int ReadStream(const std::uint8_t* data, std::size_t size);
} // namespace xls_fuzz
