#pragma once

#include <algorithm>
#include <cstdint>

// The bounds Tabulon puts on what one file may make it do. Past any of them the load fails
// (LoadXLSX_ answers NULL); nothing is ever allocated on a size the file merely declares.
//
// A workbook's inflated parts and the model read from them grow with the compressed data the
// file really holds, so the larger bounds are allowances per byte of the file, over a floor
// that every file gets whatever its size. A small file that unpacks into far more than real
// workbooks do (a deflate bomb, a sheet of cells at column XFD) meets the floors.
namespace tabulon_limits
{
// Inflating. A deflated member may inflate to kInflateFloor bytes at any ratio and beyond that
// to at most kMaxInflateRatio bytes per compressed byte; the members one archive opens may
// together inflate to kArchiveInflateFloor bytes, beyond that to kMaxInflateRatio bytes per byte
// of the file. Real sheets compress 4:1 to 30:1.
inline constexpr std::uint64_t kInflateFloor = 256ull << 20;
inline constexpr std::uint64_t kArchiveInflateFloor = 1ull << 30;
inline constexpr std::uint64_t kMaxInflateRatio = 100;
// DEFLATE cannot expand data by more than about 1032:1; a member declaring more is refused
// before anything is read for it.
inline constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Members listed for one archive.
inline constexpr std::uint32_t kMaxMembers = 65535;
// The end-of-central-directory record lies within the last 22 + 65,535 (comment) bytes.
inline constexpr std::uint32_t kEndOfDirectorySearch = 65557;

// XML parts read through a document tree (the workbook part and its relationships) are small.
inline constexpr std::uint64_t kMaxTreePartBytes = 16ull << 20;
// Element nesting in any XML part.
inline constexpr std::uint32_t kMaxXmlDepth = 256;
// One token of a part read in pieces (a tag, a text, a comment): the scanner's buffer holds at
// most twice this.
inline constexpr std::uint64_t kMaxXmlTokenBytes = 32ull << 20;

// Sheets of one workbook.
inline constexpr std::uint32_t kMaxSheets = 10000;
// Rows (records) of one workbook, over all its sheets: four times Excel's grid.
inline constexpr std::uint64_t kMaxRows = 4ull << 20;
// Values of one workbook over all its rows, the empty values of skipped columns included:
// kCellsFloor, or kCellsPerFileByte per byte of the file when that is more.
inline constexpr std::uint64_t kCellsFloor = 32ull << 20;
inline constexpr std::uint64_t kCellsPerFileByte = 16;
// UTF-16 code units of all the texts one workbook keeps (names, shared strings, values):
// kTextUnitsFloor, or kTextUnitsPerFileByte per byte of the file when that is more.
inline constexpr std::uint64_t kTextUnitsFloor = 64ull << 20;
inline constexpr std::uint64_t kTextUnitsPerFileByte = 32;
// Columns of a row: A to XFD.
inline constexpr std::uint32_t kMaxColumns = 16384;

// What `perByte` per byte of a file of `fileBytes` allows, and never less than `floor`.
constexpr std::uint64_t Allowance(std::uint64_t floor, std::uint64_t perByte, std::uint64_t fileBytes)
{
    const std::uint64_t ceiling = UINT64_MAX / perByte;
    return std::max(floor, std::min(fileBytes, ceiling) * perByte);
}
} // namespace tabulon_limits
