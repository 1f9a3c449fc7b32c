// The gate before an outside converter, over small archives made record by record: what each
// way of listing an archive shows, the caps of the XLSX reader on a member and on an archive, and
// real workbooks of every writer the program meets, which must all pass.
#include "recipients/Archivegate.h"
#include "tests/recipients/SheetFixtures.h"
#include "tests/xlsxreader/WorkbookFixture.h"
#include "tests/xlsxreader/ZipWriter.h"
#include "xlsxreader/Limits.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace archive_gate_test {

using tabulon_test::PutU16;
using tabulon_test::PutU32;
using tabulon_test::PutU64;

constexpr std::uint64_t kMiB = 1ull << 20;
constexpr std::uint64_t kGiB = 1ull << 30;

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

std::string LocalHeader(const Member& m)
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

std::string CentralHeader(const Member& m, std::uint32_t localOffset)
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

std::string Directory(const std::vector<Member>& members)
{
    std::string directory;
    std::uint32_t offset = 0;
    for (const Member& m : members) {
        directory += CentralHeader(m, offset);
        offset += std::uint32_t(LocalHeader(m).size());
    }
    return directory;
}

void PutZip64End(std::string& out, std::uint64_t count, std::uint64_t directorySize, std::uint64_t directoryAt,
                 std::uint64_t recordAt)
{
    PutU32(out, 0x06064B50);
    PutU64(out, 44);
    PutU16(out, 45);
    PutU16(out, 45);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU64(out, count);
    PutU64(out, count);
    PutU64(out, directorySize);
    PutU64(out, directoryAt);
    PutU32(out, 0x07064B50);
    PutU32(out, 0);
    PutU64(out, recordAt);
    PutU32(out, 1);
}

std::string Archive(const std::vector<Member>& members, const Layout& layout = {})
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
    PutU32(out, 0x06054B50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, layout.zip64End ? 0xFFFF : std::uint32_t(count));
    PutU16(out, layout.zip64End ? 0xFFFF : std::uint32_t(count));
    PutU32(out, layout.zip64End ? 0xFFFFFFFF : std::uint32_t(directory.size()));
    PutU32(out, layout.zip64End ? 0xFFFFFFFF : std::uint32_t(directoryAt));
    PutU16(out, 0);
    return out;
}

// The parts of a workbook, small and honest, in front of the member a case is about.
std::vector<Member> Workbook(std::vector<Member> more)
{
    std::vector<Member> members = {{120, 300, 8, {}, false, "[Content_Types].xml"},
                                   {200, 600, 8, {}, false, "xl/workbook.xml"},
                                   {180, 500, 8, {}, false, "xl/_rels/workbook.xml.rels"}};
    members.insert(members.end(), more.begin(), more.end());
    return members;
}

// A workbook of ZipWriter's with a shared-string part declaring `size` for `compressed` bytes.
std::string WorkbookWithStrings(std::uint64_t size, std::size_t compressed)
{
    tabulon_test::MemberOptions strings;
    strings.payload = std::string(compressed, '\0');
    strings.uncompressedSize = std::uint32_t(size);
    tabulon_test::WorkbookBuilder book;
    book.AddSheet("Sheet1", tabulon_test::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    book.Member("xl/sharedStrings.xml", "", strings);
    return book.Build();
}

Member Sheet(std::uint64_t compressedSize, std::uint64_t uncompressedSize, std::uint16_t method = 8)
{
    return {compressedSize, uncompressedSize, method};
}

std::vector<Member> Sheets(int count, std::uint64_t compressedSize, std::uint64_t uncompressedSize)
{
    std::vector<Member> sheets;
    for (int i = 1; i <= count; ++i)
        sheets.push_back({compressedSize, uncompressedSize, 8, {}, false, "xl/worksheets/sheet" + std::to_string(i) + ".xml"});
    return sheets;
}

struct GateCase
{
    const char* name;
    std::string bytes;
    bool past;
};

std::vector<GateCase> HostileCases()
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
        {"an unused 1 GiB shared-string part of 1 MiB", WorkbookWithStrings(kGiB, kMiB), true},
        {"the same part declaring 256 MiB", WorkbookWithStrings(256 * kMiB, kMiB), false},
        {"an honest workbook behind four stray bytes", Archive(Workbook({Sheet(1024, kMiB)}), {stray}), false},
        {"an honest workbook behind four stray bytes, ZIP64 end record",
         Archive(Workbook({Sheet(1024, kMiB)}), {stray, true}), false},
    };
}

std::vector<GateCase> BoundCases()
{
    const std::uint64_t atRatio = 3 * kMiB * tabulon_limits::kMaxInflateRatio;
    const std::uint64_t atDeflateRatio = 1000 * tabulon_limits::kMaxDeflateRatio + 64;
    const std::uint16_t bzip2 = 12;
    return {
        {"300 MiB from 3 MiB: past the floor, at the ratio", Archive(Workbook({Sheet(3 * kMiB, atRatio)})), false},
        {"one byte more", Archive(Workbook({Sheet(3 * kMiB, atRatio + 1)})), true},
        {"DEFLATE's own ratio, at it", Archive(Workbook({Sheet(1000, atDeflateRatio)})), false},
        {"DEFLATE's own ratio, one byte past", Archive(Workbook({Sheet(1000, atDeflateRatio + 1)})), true},
        {"another method: the floor, at it", Archive(Workbook({Sheet(1000, 256 * kMiB, bzip2)})), false},
        {"another method: one byte past the floor", Archive(Workbook({Sheet(1000, 256 * kMiB + 1, bzip2)})), true},
        {"stored: held by the archive's total only", Archive(Workbook({Sheet(100, 900 * kMiB, 0)})), false},
        {"stored, past the archive's total", Archive(Workbook({Sheet(100, kGiB, 0)})), true},
        {"five sheets of 200 MiB from 256 KiB: within the total", Archive(Workbook(Sheets(5, 256 << 10, 200 * kMiB))),
         false},
        {"six of them: past the total", Archive(Workbook(Sheets(6, 256 << 10, 200 * kMiB))), true},
        {"no ZIP at all", "not a zip", false},
        {"an empty file", "", false},
        {"only an end record", Archive({}), false},
    };
}

void ExpectVerdicts(const std::vector<GateCase>& cases)
{
    for (const GateCase& c : cases)
        EXPECT_EQ(ArchiveGate::BytesDeclarePastBounds(c.bytes), c.past) << c.name;
}

// The hostile archives: each is caught by the way of reading that a converter would inflate it
// through, and the honest ones around them pass.
TEST(ArchiveGate, JudgesEachWayAConverterListsTheMembers)
{
    ExpectVerdicts(HostileCases());
}

// Tabulon's caps, to the byte: on one member by its compressed size, on all of them together by
// the file's size.
TEST(ArchiveGate, HoldsMembersToTheReadersCaps)
{
    ExpectVerdicts(BoundCases());
}

TEST(ArchiveGate, ListingMoreMembersThanTheReaderTakesIsPastTheBounds)
{
    std::vector<Member> members(tabulon_limits::kMaxMembers, Member{0, 0, 0, {}, false, "a"});
    EXPECT_FALSE(ArchiveGate::BytesDeclarePastBounds(Archive(members)));
    members.push_back(members.back());
    EXPECT_TRUE(ArchiveGate::BytesDeclarePastBounds(Archive(members)));
}

// A file cut anywhere (its end record lost, a header or the directory cut through) is damaged,
// not past the bounds.
TEST(ArchiveGate, ATruncatedWorkbookPasses)
{
    const QByteArray book = sheets_test::XlsxBytes({{"이름", "휴대폰"}, {"홍길동", "010-1234-5678"}});
    for (qsizetype size = 0; size < book.size(); ++size)
        EXPECT_FALSE(ArchiveGate::BytesDeclarePastBounds(std::string_view(book.constData(), std::size_t(size))))
            << "cut at " << size;
}

// A workbook is judged from its records alone: the member data, megabytes here, is never read.
TEST(ArchiveGate, ReadsTheRecordsPieceByPiece)
{
    const std::string bytes = Archive(Workbook({Sheet(8 * kMiB, 300 * kMiB)}));
    std::uint64_t asked = 0;
    const auto readAt = [&](std::int64_t position, void* buffer, std::uint32_t count) {
        EXPECT_LE(count, tabulon_limits::kEndOfDirectorySearch);
        asked += count;
        std::memcpy(buffer, bytes.data() + position, count);
        return true;
    };
    EXPECT_FALSE(ArchiveGate::DeclaresPastBounds(std::int64_t(bytes.size()), readAt));
    EXPECT_LT(asked, 256u << 10);
}

TEST(ArchiveGate, ReadsAFileByItsPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bomb = sheets_test::WriteFile(dir.filePath(QStringLiteral("bomb.xlsx")),
                                                QByteArray::fromStdString(HostileCases().front().bytes));
    const QString book = sheets_test::WriteFile(dir.filePath(QStringLiteral("book.xlsx")),
                                                sheets_test::XlsxBytes({{"a"}}));
    EXPECT_TRUE(ArchiveGate::DeclaresPastBounds(bomb));
    EXPECT_FALSE(ArchiveGate::DeclaresPastBounds(book));
    EXPECT_FALSE(ArchiveGate::DeclaresPastBounds(dir.filePath(QStringLiteral("missing.xlsx"))));
}

// Every workbook of the fixtures, as Excel, LibreOffice, openpyxl, xlsxwriter and POI wrote them,
// ZIP64 ones among them, and prefixed.xlsx, which Tabulon turns down for its form: the converter
// must still get it.
TEST(ArchiveGate, RealWorkbooksPass)
{
    QStringList files;
    for (const char* folder : {QUILLON_IMPORT_FIXTURES, TABULON_FIXTURE_DIR}) {
        const QDir dir(QString::fromUtf8(folder));
        for (const QString& name : dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files))
            files.append(dir.filePath(name));
    }
    const auto listed = [&files](const char* name) { return files.filter(QString::fromUtf8(name)).size() == 1; };
    ASSERT_TRUE(listed("/prefixed.xlsx") && listed("/zip64.xlsx") && listed("/libreoffice.xlsx")) << files.join(' ').toStdString();
    for (const QString& file : files)
        EXPECT_FALSE(ArchiveGate::DeclaresPastBounds(file)) << file.toStdString();
}

// The workbooks the tests make: every way ZipWriter writes members and ends an archive.
TEST(ArchiveGate, MadeWorkbooksPass)
{
    using tabulon_test::MemberOptions;
    const std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>홍길동</t></is></c></row>";
    tabulon_test::WorkbookBuilder book;
    book.AddSheet("Sheet1", tabulon_test::SheetXml(rows)).SharedStrings(tabulon_test::PlainStrings({"a", "b"}));
    MemberOptions stored, descriptors, zip64, zip64Descriptors;
    stored.method = 0;
    descriptors.dataDescriptor = true;
    zip64.zip64 = true;
    zip64Descriptors.zip64 = zip64Descriptors.dataDescriptor = true;
    tabulon_test::ZipWriter commented;
    commented.Add("xl/workbook.xml", book.Workbook());
    const std::vector<std::pair<const char*, std::string>> books = {
        {"deflated", book.Build()},
        {"stored", book.Build(stored)},
        {"data descriptors", book.Build(descriptors)},
        {"ZIP64 sizes", book.Build(zip64)},
        {"ZIP64 sizes and data descriptors, ZIP64 end record", book.Build(zip64Descriptors, true)},
        {"ZIP64 end record", book.Build({}, true)},
        {"a comment holding the end record's signature",
         commented.Finish(std::string("PK\x05\x06", 4) + std::string(18, '\0'))},
        {"the recipients' list", sheets_test::XlsxBytes({{"이름", "휴대폰"}, {"홍길동", "010-1234-5678"}}).toStdString()},
        {"a sheet of 8 MiB of blanks", sheets_test::InflatingXlsxBytes(8 << 20).toStdString()},
    };
    for (const auto& [name, bytes] : books)
        EXPECT_FALSE(ArchiveGate::BytesDeclarePastBounds(bytes)) << name;
}

} // namespace archive_gate_test
