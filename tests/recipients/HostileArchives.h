#pragma once

// Small archives made record by record, for the gate before an outside converter and the paths
// that lead to it: members whose headers disagree about their sizes, bytes in front of an
// archive, a ZIP64 end record, a second directory or end record, each next to its honest twin.

#include "tests/xlsxreader/WorkbookFixture.h"
#include "tests/xlsxreader/ZipWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostile_archives {

using tabulon_test::PutEndRecord;
using tabulon_test::PutU16;
using tabulon_test::PutU32;
using tabulon_test::PutU64;
using tabulon_test::PutZip64End;

inline constexpr std::uint64_t kMiB = 1ull << 20;
inline constexpr std::uint64_t kGiB = 1ull << 30;

// One member as its two headers declare it. The local header is followed by `compressedSize`
// bytes that are never inflated: the gate reads only what the headers say.
struct Member
{
    std::uint64_t compressedSize = 16;
    std::uint64_t uncompressedSize = 64;
    std::uint16_t method = 8;
    std::optional<std::uint64_t> centralUncompressedSize; // the central header's own claim
    bool centralZip64 = false;                            // its sizes in a ZIP64 extra field
    std::string name = "xl/worksheets/sheet1.xml";
};

struct Layout
{
    std::string front;     // stray bytes in front, which the archive's offsets do not count
    bool zip64End = false; // a ZIP64 end record and its locator in front of the end record
    // A second directory of these headers, written first: the end record's offset points to it,
    // its size to the real one right in front of it.
    std::vector<Member> shadowDirectory;
};

inline std::string LocalHeader(const Member& m)
{
    std::string out;
    PutU32(out, 0x04034B50);
    PutU16(out, 20);
    PutU16(out, 0);
    PutU16(out, m.method);
    PutU32(out, 0); // time and date
    PutU32(out, 0); // CRC
    PutU32(out, std::uint32_t(m.compressedSize));
    PutU32(out, std::uint32_t(m.uncompressedSize));
    PutU16(out, std::uint32_t(m.name.size()));
    PutU16(out, 0);
    out += m.name;
    out.append(m.compressedSize, 'Z');
    return out;
}

inline std::string CentralHeader(const Member& m, std::uint32_t localOffset)
{
    const std::uint64_t size = m.centralUncompressedSize.value_or(m.uncompressedSize);
    const std::string extra = m.centralZip64 ? tabulon_test::Zip64Block({size, m.compressedSize}) : std::string();
    std::string out;
    PutU32(out, 0x02014B50);
    PutU16(out, 20);
    PutU16(out, 20);
    PutU16(out, 0);
    PutU16(out, m.method);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, m.centralZip64 ? 0xFFFFFFFF : std::uint32_t(m.compressedSize));
    PutU32(out, m.centralZip64 ? 0xFFFFFFFF : std::uint32_t(size));
    PutU16(out, std::uint32_t(m.name.size()));
    PutU16(out, std::uint32_t(extra.size()));
    PutU16(out, 0); // comment
    PutU16(out, 0); // disk
    PutU16(out, 0);
    PutU32(out, 0);
    PutU32(out, localOffset);
    return out + m.name + extra;
}

inline std::string Directory(const std::vector<Member>& members)
{
    std::string directory;
    std::uint32_t offset = 0;
    for (const Member& m : members) {
        directory += CentralHeader(m, offset);
        offset += std::uint32_t(LocalHeader(m).size());
    }
    return directory;
}

inline std::string Archive(const std::vector<Member>& members, const Layout& layout = {})
{
    std::string body;
    for (const Member& m : members)
        body += LocalHeader(m);
    const std::string shadow = Directory(layout.shadowDirectory);
    const std::string directory = Directory(members);
    const std::uint64_t directoryAt = body.size();
    std::string out = layout.front + body + shadow + directory;
    const std::uint64_t count = members.size();
    if (layout.zip64End)
        PutZip64End(out, count, directory.size(), directoryAt, directoryAt + shadow.size() + directory.size());
    if (layout.zip64End)
        PutEndRecord(out, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    else
        PutEndRecord(out, std::uint32_t(count), std::uint32_t(directory.size()), std::uint32_t(directoryAt));
    return out;
}

// An archive of honest members whose end record is followed by another one: a directory of
// `claims` and a second end record right after it that declares that directory's size and a
// comment longer than what is left of the file. Tabulon passes by that record, its comment not
// fitting, and takes the first, whose comment holds the rest of the file; Python's zipfile takes
// the last one whose 22 bytes fit, and reads the directory in front of it.
inline std::string TrailingEndRecord(const std::vector<Member>& members, const std::vector<Member>& claims)
{
    std::string out;
    for (const Member& m : members)
        out += LocalHeader(m);
    const std::uint32_t directoryAt = std::uint32_t(out.size());
    const std::string directory = Directory(members);
    const std::string trailing = Directory(claims);
    out += directory;
    const auto count = std::uint32_t(members.size());
    PutEndRecord(out, count, std::uint32_t(directory.size()), directoryAt, std::uint32_t(trailing.size() + 22));
    out += trailing;
    PutEndRecord(out, count, std::uint32_t(trailing.size()), directoryAt, 0xFFFF);
    return out;
}

// The parts of a workbook, small and honest, in front of the member a case is about.
inline std::vector<Member> Workbook(std::vector<Member> more)
{
    std::vector<Member> members = {{120, 300, 8, {}, false, "[Content_Types].xml"},
                                   {200, 600, 8, {}, false, "xl/workbook.xml"},
                                   {180, 500, 8, {}, false, "xl/_rels/workbook.xml.rels"}};
    members.insert(members.end(), more.begin(), more.end());
    return members;
}

// A workbook of ZipWriter's with a shared-string part declaring `size` for `compressed` bytes.
inline std::string WorkbookWithStrings(std::uint64_t size, std::size_t compressed)
{
    tabulon_test::MemberOptions strings;
    strings.payload = std::string(compressed, '\0');
    strings.uncompressedSize = std::uint32_t(size);
    tabulon_test::WorkbookBuilder book;
    book.AddSheet("Sheet1", tabulon_test::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    book.Member("xl/sharedStrings.xml", "", strings);
    return book.Build();
}

inline Member Sheet(std::uint64_t compressedSize, std::uint64_t uncompressedSize, std::uint16_t method = 8)
{
    return {compressedSize, uncompressedSize, method};
}

inline std::vector<Member> Sheets(int count, std::uint64_t compressedSize, std::uint64_t uncompressedSize)
{
    std::vector<Member> sheets;
    for (int i = 1; i <= count; ++i)
        sheets.push_back(
            {compressedSize, uncompressedSize, 8, {}, false, "xl/worksheets/sheet" + std::to_string(i) + ".xml"});
    return sheets;
}

struct GateCase
{
    const char* name;
    std::string bytes;
    bool past;
};

// The archives that a converter would inflate gigabytes from (past: true), each caught by one way
// of listing them, and the honest ones around them.
inline std::vector<GateCase> HostileCases()
{
    Member centralClaims = Sheet(1024, kMiB);
    centralClaims.centralUncompressedSize = 2 * kGiB;
    Member zip64Claims = centralClaims;
    zip64Claims.centralZip64 = true;
    Member localClaims = Sheet(1024, 2 * kGiB);
    localClaims.centralUncompressedSize = kMiB;
    const Member bomb = Sheet(1024, 2 * kGiB);
    const std::string stray = "\x7F\x00\x13\x37";
    return {
        {"the central directory declares 2 GB where the local header says 1 MiB", Archive(Workbook({centralClaims})),
         true},
        {"the 2 GB in a ZIP64 extra field of the central header", Archive(Workbook({zip64Claims})), true},
        {"the 2 GB in the local header and 1 MiB in the central one", Archive(Workbook({localClaims})), true},
        {"a 2 GB sheet behind four stray bytes", Archive(Workbook({bomb}), {stray}), true},
        {"a 2 GB sheet behind four stray bytes, ZIP64 end record", Archive(Workbook({bomb}), {stray, true}), true},
        {"the 2 GB in a ZIP64 extra field, ZIP64 end record", Archive(Workbook({zip64Claims}), {"", true}), true},
        {"the end record's offset points to a directory that its size passes by",
         Archive(Workbook({Sheet(1024, kMiB)}), {"", false, Workbook({centralClaims})}), true},
        {"the 2 GB in a directory behind an end record whose comment runs past the file",
         TrailingEndRecord(Workbook({Sheet(1024, kMiB)}), Workbook({centralClaims})), true},
        {"an unused 1 GiB shared-string part of 1 MiB", WorkbookWithStrings(kGiB, kMiB), true},
        {"the same part declaring 256 MiB", WorkbookWithStrings(256 * kMiB, kMiB), false},
        {"an honest workbook behind four stray bytes", Archive(Workbook({Sheet(1024, kMiB)}), {stray}), false},
        {"honest directories behind both end records",
         TrailingEndRecord(Workbook({Sheet(1024, kMiB)}), Workbook({Sheet(1024, kMiB)})), false},
        {"an honest workbook behind four stray bytes, ZIP64 end record",
         Archive(Workbook({Sheet(1024, kMiB)}), {stray, true}), false},
    };
}

} // namespace hostile_archives
