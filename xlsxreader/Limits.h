#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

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

// `a` > `b` * `ratio` + `slack`, without overflow.
constexpr bool Exceeds(std::uint64_t a, std::uint64_t b, std::uint64_t ratio, std::uint64_t slack)
{
    return static_cast<unsigned __int128>(a) > static_cast<unsigned __int128>(b) * ratio + slack;
}

// True when a member of `compressedBytes` that is inflated (`deflated`: by DEFLATE) declares
// more than those bytes can honestly make: a bomb guard that needs only the declared sizes.
constexpr bool PastInflateBound(std::uint64_t uncompressedBytes, std::uint64_t compressedBytes, bool deflated)
{
    return (deflated && Exceeds(uncompressedBytes, compressedBytes, kMaxDeflateRatio, 64)) ||
           uncompressedBytes > Allowance(kInflateFloor, kMaxInflateRatio, compressedBytes);
}

// What the members of one archive of `fileBytes` may add up to, inflated or stored.
constexpr std::uint64_t ArchiveInflateAllowance(std::uint64_t fileBytes)
{
    return Allowance(kArchiveInflateFloor, kMaxInflateRatio, fileBytes);
}

// Why the load running on this thread gave up, when it was not for the file's form: a caller
// that would hand a refused file to another reader must not hand it one that was refused for
// what it would make a reader do. Every check of a bound above refuses through Refuse(); the
// load runs on the caller's thread (a part read ahead on its own thread only inflates, held
// to the size the archive already checked).
enum class Refusal
{
    None,       // the form of the file (or nothing yet)
    Bound,      // past one of the bounds above
    Memory,     // out of memory while reading
    Unreadable, // the file itself could not be opened (errno kept)
};
struct RefusalNote
{
    Refusal why = Refusal::None;
    int error = 0; // errno of an Unreadable file
};
inline thread_local RefusalNote t_refusal;

// Notes the refusal and returns false, for the check's own `return`.
inline bool Refuse(Refusal why = Refusal::Bound)
{
    t_refusal = {why, why == Refusal::Unreadable ? errno : 0};
    return false;
}
// True when a refusal was noted since the last TakeRefusal.
inline bool Refused() { return t_refusal.why != Refusal::None; }
// The note since the last call, which it forgets.
inline RefusalNote TakeRefusal() { return std::exchange(t_refusal, RefusalNote{}); }
} // namespace tabulon_limits
