#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

// The program's judgement of a workbook before an outside converter gets it. Tabulon judges only
// the members it lists and opens; a converter may list others (Python's zipfile reads the central
// directory, from where the end record lies), so a workbook that Tabulon turned down for its form
// may still make the converter inflate gigabytes. The gate reads the archive each way a converter
// may read it and holds every member, and each listing as a whole, to Tabulon's own inflate caps.
//
// Only the records are read, piece by piece (the end record's tail, the headers, the directories):
// never the members' data, never more than the file holds, however large it is or says it is. A
// file that is no ZIP archive, or whose records are damaged, is not past the bounds for that: the
// converter fails on it by itself.
class ArchiveGate
{
public:
    // Copies `count` bytes of the file from `position` into `buffer`; false when it cannot. The
    // gate asks only for bytes within the file's size, a record or the end record's tail at a time.
    using ReadAt = std::function<bool(std::int64_t position, void* buffer, std::uint32_t count)>;
    // The most it asks for at once: the end record's tail as far back as Python's zipfile looks
    // for it (the record and a comment of up to 65,536 bytes).
    static constexpr std::uint32_t kMaxReadBytes = 65536 + 22;

    // True when the archive at `path`, read the ways a converter may read it, declares members
    // past the XLSX reader's inflate caps. False for a file that cannot be opened.
    static bool DeclaresPastBounds(const QString& path);
    // The same for a file of `fileSize` bytes read through `readAt`.
    static bool DeclaresPastBounds(std::int64_t fileSize, const ReadAt& readAt);
    // The same for a file held in memory.
    static bool BytesDeclarePastBounds(std::string_view bytes);
};
