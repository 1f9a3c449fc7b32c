#pragma once

#include <cstdint>

// The bounds Tabulon puts on what one file may make it do. Past any of them the load fails
// (LoadXLSX_ answers NULL); nothing is ever allocated on a size the file merely declares.
namespace tabulon_limits
{
// Inflated size of one archive member.
inline constexpr std::uint64_t kMaxMemberBytes = 256ull << 20;
// Inflated bytes one archive (one workbook load) may produce over all the members it opens.
inline constexpr std::uint64_t kMaxArchiveInflatedBytes = 1ull << 30;
// DEFLATE cannot expand data by more than about 1032:1; a member declaring more is refused
// before anything is allocated for it.
inline constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Members listed for one archive.
inline constexpr std::uint32_t kMaxMembers = 65535;
// The end-of-central-directory record lies within the last 22 + 65,535 (comment) bytes.
inline constexpr std::uint32_t kEndOfDirectorySearch = 65557;

// XML parts read through a document tree (the workbook part and its relationships) are small.
inline constexpr std::uint64_t kMaxTreePartBytes = 16ull << 20;
// Element nesting in any XML part.
inline constexpr std::uint32_t kMaxXmlDepth = 256;

// Sheets of one workbook.
inline constexpr std::uint32_t kMaxSheets = 10000;
// Rows (records) of one workbook, over all its sheets.
inline constexpr std::uint64_t kMaxRows = 4ull << 20;
// Values of one workbook over all its rows, the empty values of skipped columns included.
inline constexpr std::uint64_t kMaxCells = 32ull << 20;
// UTF-16 code units of all the texts one workbook keeps (names, shared strings, values).
inline constexpr std::uint64_t kMaxTextUnits = 64ull << 20;
// Columns of a row: A to XFD.
inline constexpr std::uint32_t kMaxColumns = 16384;
} // namespace tabulon_limits
