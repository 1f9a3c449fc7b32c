// The gate before an outside converter, over small archives made record by record: what each
// way of listing an archive shows, the caps of the XLSX reader on a member and on an archive, and
// real workbooks of every writer the program meets, which must all pass.
#include "recipients/Archivegate.h"
#include "tests/recipients/HostileArchives.h"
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

using namespace hostile_archives;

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
TEST(ArchiveGate, JudgesEachWayAConverterListsTheMembers) { ExpectVerdicts(HostileCases()); }

// Tabulon's caps, to the byte: on one member by its compressed size, on all of them together by
// the file's size.
TEST(ArchiveGate, HoldsMembersToTheReadersCaps) { ExpectVerdicts(BoundCases()); }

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
        EXPECT_LE(count, ArchiveGate::kMaxReadBytes);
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
    const QString book =
        sheets_test::WriteFile(dir.filePath(QStringLiteral("book.xlsx")), sheets_test::XlsxBytes({{"a"}}));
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
    ASSERT_TRUE(listed("/prefixed.xlsx") && listed("/zip64.xlsx") && listed("/libreoffice.xlsx"))
        << files.join(' ').toStdString();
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
        {"the recipients' list",
         sheets_test::XlsxBytes({{"이름", "휴대폰"}, {"홍길동", "010-1234-5678"}}).toStdString()},
        {"a sheet of 8 MiB of blanks", sheets_test::InflatingXlsxBytes(8 << 20).toStdString()},
    };
    for (const auto& [name, bytes] : books)
        EXPECT_FALSE(ArchiveGate::BytesDeclarePastBounds(bytes)) << name;
}

} // namespace archive_gate_test
