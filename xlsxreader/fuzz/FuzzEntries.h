#pragma once

// The entry functions of the fuzz targets. libFuzzer calls them from LLVMFuzzerTestOneInput;
// the corpus replay test calls the same functions in the normal build.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon_fuzz
{
// The bytes as a workbook file: loaded from memory, every sheet, row and value read; loaded
// again with every row read through the scanner, which must give the same (traps otherwise).
int ReadRaw(const std::uint8_t* data, std::size_t size);

// The bytes as the XML parts of a workbook: a first byte of options, then the workbook part,
// the shared strings, the first sheet and the workbook's relationships, separated by NUL bytes.
// They are packed into a ZIP archive as the options say, loaded and read as ReadRaw does.
int ReadParts(const std::uint8_t* data, std::size_t size);

// The bytes as one XML part: a first byte choosing a buffer size (1 to 64) and the part. The
// part is scanned whole, in pieces through that small buffer, and in blocks of that size lent
// by the source; every scan must give the same tokens (traps otherwise).
int ScanXml(const std::uint8_t* data, std::size_t size);

// Options of ReadParts.
enum PartOptions : std::uint8_t
{
    kDeflate = 1,        // members deflated, else stored
    kDataDescriptors = 2, // members with flag bit 3 (listed through the central directory)
    kRelationships = 4,  // the fourth part is written as xl/_rels/workbook.xml.rels
    kFlat = 8,           // every part at the archive's root (found by bare name)
    kZip64 = 16,         // sizes (and central offsets) in ZIP64 extra fields
    kZip64End = 32,      // the archive ends in a ZIP64 end record and its locator
};

// The input of ReadParts for these parts (for seeds).
std::string PartsInput(std::uint8_t options, std::string_view workbook, std::string_view strings,
                       std::string_view sheet, std::string_view relationships);
// The archive ReadParts makes of its input.
std::string PackParts(const std::uint8_t* data, std::size_t size);
} // namespace tabulon_fuzz
