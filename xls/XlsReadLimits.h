#pragma once

// The bounds the .xls reader puts on what one file may make it do. Past any of them the read
// fails with a message; nothing is ever allocated on a size the file merely declares, and every
// sector chain, offset and record length is checked against the bytes really there.

#include <QtGlobal>

namespace XlsKit::ReadLimits
{

// The whole file is read into memory first. A real workbook of 65,536 rows is a few tens of
// megabytes.
inline constexpr qint64 kMaxFileBytes = 256ll << 20;
// Directory entries of the compound file (a workbook has a handful; embedded objects add some).
inline constexpr quint32 kMaxDirectoryEntries = 65536;
// Strings of the shared string table (each costs memory even when empty).
inline constexpr quint32 kMaxSharedStrings = 8u << 20;
// Cells holding a text or a value on the first sheet (blank cells only widen the sheet).
inline constexpr quint32 kMaxCells = 4u << 20;
// UTF-16 code units of all the texts one read keeps: shared strings, labels, formula results.
inline constexpr quint64 kMaxTextUnits = 64ull << 20;
// A BIFF8 sheet has rows 0 to 65,535 and columns 0 to 255.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
// Substreams nested in the sheet's (embedded charts); deeper nesting is damage.
inline constexpr int kMaxSubstreamDepth = 16;

} // namespace XlsKit::ReadLimits
