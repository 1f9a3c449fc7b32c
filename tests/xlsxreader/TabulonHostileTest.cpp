// Hostile files: each one gives NULL, quickly, without touching memory it does not own (this
// suite is also built with AddressSanitizer as tabulon_asan_tests, without the tests of the
// caps, which need hundreds of megabytes and check limits rather than memory safety).

#include "tests/xlsxreader/WorkbookFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

using namespace tabulon_test;

namespace
{
const std::string kRows = R"(<row><c r="A1" t="s"><v>0</v></c><c r="B1"><v>1</v></c></row>)";

// The tests of the caps fill hundreds of megabytes before they refuse.
constexpr double kCapSeconds = 60.0;

// Loads `bytes`, expecting NULL within `seconds` of the processor's time, which a busy machine
// does not stretch as it stretches the time on the clock (generous: this suite runs under
// AddressSanitizer too), and, when given, the errno that tells why.
void ExpectRefused(const std::string& bytes, const std::string& what, double seconds = 15.0, int why = 0)
{
    const std::clock_t start = std::clock();
    int error = 0;
    WorkbookPtr book = LoadBytes(bytes, &error);
    const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_EQ(book, nullptr) << what;
    EXPECT_LT(took, seconds) << what;
    if (why != 0)
        EXPECT_EQ(error, why) << what << ": " << std::strerror(error);
}

// A file refused for what reading it would take: EFBIG, so that a caller gives it to no other
// reader either.
void ExpectRefusedForItsSize(const std::string& bytes, const std::string& what, double seconds = 15.0)
{
    ExpectRefused(bytes, what, seconds, EFBIG);
}

// A one-sheet workbook whose sheet member is written with `options`.
std::string WithSheetMember(const std::string& sheetXml, const MemberOptions& options)
{
    WorkbookBuilder b;
    b.AddSheetEntry({"S", "rId1", "", "", "worksheets/sheet1.xml"}).SharedStrings(PlainStrings({"s"}));
    b.Member("xl/worksheets/sheet1.xml", sheetXml, options);
    return b.Build();
}

} // namespace

TEST(TabulonHostile, TheWellFormedBaseLoads)
{
    EXPECT_NE(LoadBytes(WithSheetMember(SheetXml(kRows), {})), nullptr);
}

TEST(TabulonHostile, DeclaredSizesThatLie)
{
    const std::string sheet = SheetXml(kRows);
    MemberOptions huge;
    huge.uncompressedSize = 0xFFFFFFFF;
    ExpectRefused(WithSheetMember(sheet, huge), "deflated, uncompressed size 0xFFFFFFFF");

    MemberOptions storedHuge;
    storedHuge.method = 0;
    storedHuge.compressedSize = 0xFFFFFFFF;
    storedHuge.uncompressedSize = 0xFFFFFFFF;
    ExpectRefused(WithSheetMember(sheet, storedHuge), "stored, sizes 0xFFFFFFFF");

    MemberOptions compressedHuge;
    compressedHuge.compressedSize = 0xFFFFFFFF;
    ExpectRefused(WithSheetMember(sheet, compressedHuge), "compressed size 0xFFFFFFFF");

    MemberOptions small;
    small.uncompressedSize = 10;
    ExpectRefused(WithSheetMember(sheet, small), "uncompressed size smaller than the data");

    MemberOptions large;
    large.uncompressedSize = static_cast<std::uint32_t>(sheet.size() + 1);
    ExpectRefused(WithSheetMember(sheet, large), "uncompressed size larger than the data");

    MemberOptions descriptorHuge;
    descriptorHuge.dataDescriptor = true;
    descriptorHuge.uncompressedSize = 0xFFFFFFFF;
    ExpectRefused(WithSheetMember(sheet, descriptorHuge), "central directory size 0xFFFFFFFF");
}

#ifndef TABULON_SANITIZED_SUBSET
TEST(TabulonHostile, DeflateBombs)
{
    // 300 MB of zeros deflate to about 300 KB.
    const std::size_t size = 300u << 20;
    MemberOptions bomb;
    bomb.payload = DeflatePieces({{std::string(1, '\0'), size}});
    bomb.uncompressedSize = 0xFFFFFFFF;
    ExpectRefused(WithSheetMember("", bomb), "declared 0xFFFFFFFF"); // the ZIP64 mark, without its block
    bomb.uncompressedSize = static_cast<std::uint32_t>(size);
    ExpectRefusedForItsSize(WithSheetMember("", bomb), "declared truthfully, past what its compressed bytes allow");
    // A workbook part of a form the reader does not read (its names prefixed) is refused before
    // the sheet is opened; the bomb beside it still makes it one refused for its size.
    const std::string prefixed = "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                 "<x:sheets><x:sheet name=\"S\" sheetId=\"1\"/></x:sheets></x:workbook>";
    WorkbookBuilder withBomb;
    withBomb.AddSheetEntry({"S", "rId1", "", "", "worksheets/sheet1.xml"}).WorkbookXml(prefixed);
    withBomb.Member("xl/worksheets/sheet1.xml", "", bomb);
    ExpectRefusedForItsSize(withBomb.Build(), "prefixed workbook part beside the bomb");
    WorkbookBuilder plain;
    plain.AddSheetEntry({"S", "rId1", "", "", "worksheets/sheet1.xml"}).WorkbookXml(prefixed);
    plain.Member("xl/worksheets/sheet1.xml", SheetXml(kRows));
    ExpectRefused(plain.Build(), "prefixed workbook part", 15.0, EILSEQ);

    bomb.uncompressedSize = 4096;
    ExpectRefused(WithSheetMember("", bomb), "declared small");
    bomb.dataDescriptor = true;
    ExpectRefused(WithSheetMember("", bomb), "declared small in the central directory");
}

#endif

TEST(TabulonHostile, LengthsThatPointOutsideTheFile)
{
    const std::string sheet = SheetXml(kRows);
    for (std::uint16_t length : {0xFFFF, 0x8000, 0xFFFE})
    {
        MemberOptions extra;
        extra.extraLength = length;
        ExpectRefused(WithSheetMember(sheet, extra), "extra length " + std::to_string(length));
    }

    MemberOptions descriptors;
    descriptors.dataDescriptor = true;
    const std::string base = OneSheet(kRows, PlainStrings({"s"}), descriptors);
    ASSERT_NE(LoadBytes(base), nullptr);
    for (std::uint32_t offset : {0xFFFFFF00u, static_cast<std::uint32_t>(base.size()), 0x7FFFFFFFu})
    {
        ZipWriter zip;
        WorkbookBuilder b;
        b.AddSheet("S", SheetXml(kRows));
        zip.Add("xl/workbook.xml", b.Workbook(), descriptors).Add("xl/worksheets/sheet1.xml", SheetXml(kRows), descriptors);
        ExpectRefused(zip.Finish({}, offset), "directory offset " + std::to_string(offset));
    }

    // Local header offsets in the central directory past the end.
    std::string damaged = base;
    const std::size_t central = damaged.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    damaged.replace(central + 42, 4, std::string("\xF0\xFF\xFF\x7F", 4));
    ExpectRefused(damaged, "local header offset past the end");
}

TEST(TabulonHostile, TruncatedFiles)
{
    for (const MemberOptions& options : {MemberOptions{}, [] { MemberOptions o; o.dataDescriptor = true; return o; }()})
    {
        const std::string whole = OneSheet(kRows, PlainStrings({"s"}), options);
        ASSERT_NE(LoadBytes(whole), nullptr);
        const std::size_t sheetAt = whole.find("xl/worksheets/sheet1.xml");
        ASSERT_NE(sheetAt, std::string::npos);
        for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{29}, sheetAt, sheetAt + 30, whole.size() / 2,
                                whole.size() - 30, whole.size() - 1})
            ExpectRefused(whole.substr(0, std::min(cut, whole.size() - 1)), "cut at " + std::to_string(cut));
    }
}

TEST(TabulonHostile, RandomBytes)
{
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const std::string& head : {std::string(), std::string("PK\x03\x04", 4), std::string("\x1F\x8B", 2),
                                    std::string("\x1F\x8B\x08\xFF", 4)})
        for (std::size_t size : {1u, 4u, 30u, 100u, 4096u, 100000u})
        {
            std::string bytes = head;
            while (bytes.size() < size)
                bytes.push_back(static_cast<char>(byte(random)));
            ExpectRefused(bytes, "random bytes of " + std::to_string(size));
        }
}

#ifndef TABULON_SANITIZED_SUBSET
TEST(TabulonHostile, CapOnCells)
{
    // 2,100 rows reaching column XFD: 34 million values.
    std::string rows;
    for (int r = 1; r <= 2100; ++r)
        rows += "<row><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
    ExpectRefusedForItsSize(OneSheet(rows), "too many cells", kCapSeconds);
}

TEST(TabulonHostile, CapOnColumns)
{
    std::string wide = "<row>";
    for (int c = 0; c < 16385; ++c)
        wide += "<c/>";
    ExpectRefusedForItsSize(OneSheet(wide + "</row>"), "more than 16384 columns");
}

TEST(TabulonHostile, CapOnRows)
{
    std::string many;
    many.reserve(6u * (4u << 20) + 100);
    for (int r = 0; r < (4 << 20) + 1; ++r)
        many += "<row/>";
    ExpectRefusedForItsSize(OneSheet(many), "more than 4 Mi rows", kCapSeconds);
}

TEST(TabulonHostile, CapOnText)
{
    // 70 cells of 1 MB text each from a file of a few kilobytes: past the 64 Mi UTF-16 code
    // units any file may keep. (Shared strings cost nothing more when cells repeat them: the
    // cells point into the one table.)
    std::vector<std::pair<std::string, std::size_t>> pieces = {{"<worksheet><sheetData><row>", 1}};
    for (int c = 0; c < 70; ++c)
    {
        pieces.push_back({"<c t=\"str\"><v>", 1});
        pieces.push_back({"x", 1u << 20});
        pieces.push_back({"</v></c>", 1});
    }
    pieces.push_back({"</row></sheetData></worksheet>", 1});
    MemberOptions options;
    options.payload = DeflatePieces(pieces);
    options.uncompressedSize = 0;
    for (const auto& [piece, count] : pieces)
        options.uncompressedSize = *options.uncompressedSize + static_cast<std::uint32_t>(piece.size() * count);
    ExpectRefusedForItsSize(WithSheetMember("", options), "too much text", kCapSeconds);

    // The same sheet in a file of 3 MB loads: a file may keep 32 code units per byte it holds.
    std::string filler(3u << 20, '\0');
    std::mt19937 random(7);
    for (char& c : filler)
        c = static_cast<char>(random());
    MemberOptions stored;
    stored.method = 0;
    WorkbookBuilder big;
    big.AddSheetEntry({"S", "rId1", "", "", "worksheets/sheet1.xml"}).Member("docProps/filler.bin", filler, stored);
    big.Member("xl/worksheets/sheet1.xml", "", options);
    const auto large = LoadBytes(big.Build());
    ASSERT_NE(large, nullptr);
    const TabulonRecord* texts = GetRecordByIndex_(GetSheetByIndex_(large.get(), 0), 0);
    ASSERT_EQ(GetValueCount_(texts), 70);
    EXPECT_EQ(std::u16string(GetValue_(texts, 69)), std::u16string(1u << 20, u'x'));

    // A shared string of 1 MB in 70 cells loads: one copy of the text.
    const std::string megabyte(1u << 20, 'x');
    std::string refs = "<row>";
    for (int c = 0; c < 70; ++c)
        refs += "<c t=\"s\"><v>0</v></c>";
    const auto book = LoadBytes(OneSheet(refs + "</row>", PlainStrings({megabyte})));
    ASSERT_NE(book, nullptr);
    const TabulonRecord* row = GetRecordByIndex_(GetSheetByIndex_(book.get(), 0), 0);
    ASSERT_EQ(GetValueCount_(row), 70);
    EXPECT_EQ(std::u16string(GetValue_(row, 69)).size(), megabyte.size());
}

TEST(TabulonHostile, CapOnOneToken)
{
    // A start tag whose attribute runs on for 40 MB: refused once it passes 32 MiB, and never
    // held whole.
    MemberOptions options;
    const std::vector<std::pair<std::string, std::size_t>> pieces = {
        {"<worksheet><sheetData><row><c r=\"", 1}, {"A", 40u << 20}, {"\"/></row></sheetData></worksheet>", 1}};
    options.payload = DeflatePieces(pieces);
    options.uncompressedSize = static_cast<std::uint32_t>((40u << 20) + pieces[0].first.size() + pieces[2].first.size());
    ExpectRefusedForItsSize(WithSheetMember("", options), "a 40 MB attribute", kCapSeconds);
}

#endif

TEST(TabulonHostile, DeepNesting)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    ExpectRefusedForItsSize(OneSheet("<row><c r=\"A1\"><v>" + deep + "</v></c></row>"), "deep sheet");
    ExpectRefused(WorkbookBuilder().AddSheet("S", SheetXml(kRows)).WorkbookXml("<workbook><sheets>" + deep).Build(),
                  "deep workbook");
    ExpectRefused(OneSheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>", SharedStringsXml("<si>" + deep)),
                  "deep shared strings");
}

TEST(TabulonHostile, DeclarationsAreNotExpanded)
{
    const std::string laughs = XmlDecl() +
                               "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                               "<worksheet><sheetData><row><c r=\"A1\" t=\"str\"><v>&b;</v></c></row></sheetData></worksheet>";
    bool loaded = false;
    EXPECT_EQ(FirstSheetRows(WorkbookBuilder().AddSheet("S", laughs).Build(), &loaded), (std::vector<Row>{{u"&b;"}}));
    EXPECT_TRUE(loaded);
}

TEST(TabulonHostile, LargePartsCutOrDamaged)
{
    // Parts of megabytes are inflated ahead of the scanner on a thread of their own: one whose
    // compressed data ends early, one that is damaged within, and one whose XML goes wrong
    // early while the thread is still inflating.
    std::string rows;
    for (int r = 1; r <= 60000; ++r)
        rows += "<row><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>0</v></c><c><v>" + std::to_string(r * 7) + "</v></c></row>";
    const std::string sheet = SheetXml(rows);
    ASSERT_GT(sheet.size(), 2u << 20);
    ASSERT_NE(LoadBytes(WithSheetMember(sheet, {})), nullptr);

    const std::string deflated = Deflate(sheet);
    MemberOptions cut;
    cut.payload = deflated.substr(0, deflated.size() / 2);
    ExpectRefused(WithSheetMember(sheet, cut), "compressed data cut in half");

    MemberOptions damaged;
    damaged.payload = deflated;
    for (std::size_t i = deflated.size() / 3; i < deflated.size() / 3 + 64; ++i)
        (*damaged.payload)[i] = static_cast<char>(~(*damaged.payload)[i]);
    ExpectRefused(WithSheetMember(sheet, damaged), "compressed data damaged within");

    std::string early = sheet;
    early.replace(early.find("<row>") + 1, 3, "r<w");
    ExpectRefused(WithSheetMember(early, {}), "XML wrong in the first row", 15.0, EILSEQ);
}

TEST(TabulonHostile, Zip64SizesThatLie)
{
    const std::string sheet = SheetXml(kRows);
    struct Case
    {
        const char* what;
        std::optional<std::uint64_t> uncompressed, compressed;
    };
    for (bool descriptors : {false, true})
        for (const Case& c : {Case{"compressed size past the file", std::nullopt, 1ull << 40},
                              Case{"compressed size 2^64 - 1", std::nullopt, ~0ull},
                              Case{"uncompressed size 2^62", 1ull << 62, std::nullopt},
                              Case{"uncompressed size 2^64 - 1", ~0ull, std::nullopt},
                              Case{"uncompressed size smaller than the data", 10, std::nullopt},
                              Case{"uncompressed size larger than the data", sheet.size() + 1, std::nullopt}})
        {
            MemberOptions options;
            options.zip64 = true;
            options.dataDescriptor = descriptors;
            options.zip64UncompressedSize = c.uncompressed;
            options.zip64CompressedSize = c.compressed;
            ExpectRefused(WithSheetMember(sheet, options), std::string(c.what) + (descriptors ? ", central" : ", local"));
        }
}

TEST(TabulonHostile, Zip64RecordsThatPointAstray)
{
    MemberOptions options; // listed through the central directory, which the end records find
    options.zip64 = true;
    options.dataDescriptor = true;
    const std::string base =
        WorkbookBuilder().AddSheet("S", SheetXml(kRows)).SharedStrings(PlainStrings({"s"})).Build(options, true);
    ASSERT_NE(LoadBytes(base), nullptr);
    const std::size_t locator = base.rfind(std::string("PK\x06\x07", 4));
    const std::size_t record = base.rfind(std::string("PK\x06\x06", 4));
    const std::size_t central = base.rfind(std::string("PK\x01\x02", 4)); // the sheet's
    ASSERT_NE(locator, std::string::npos);
    ASSERT_NE(record, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    const std::size_t block = central + 46 + std::string("xl/worksheets/sheet1.xml").size();

    const auto u64 = [](std::uint64_t v) {
        std::string s;
        PutU64(s, v);
        return s;
    };
    struct Patch
    {
        const char* what;
        std::size_t at;
        std::string bytes;
    };
    for (const Patch& p : {Patch{"locator past the end", locator + 8, u64(1ull << 40)},
                           Patch{"locator at itself", locator + 8, u64(locator)},
                           Patch{"locator 2^64 - 1", locator + 8, u64(~0ull)},
                           Patch{"locator at the first member", locator + 8, u64(0)},
                           Patch{"directory after its end record", record + 48, u64(record + 1)},
                           Patch{"directory at 2^64 - 1", record + 48, u64(~0ull)},
                           Patch{"no ZIP64 block in a marked header", block, std::string("\x99\x00", 2)},
                           Patch{"ZIP64 block shorter than its marked fields", block + 2, std::string("\x08\x00", 2)},
                           Patch{"ZIP64 block longer than the extra field", block + 2, std::string("\xFF\xFF", 2)},
                           Patch{"local header offset past the end", block + 20, u64(1ull << 40)},
                           Patch{"local header offset 2^64 - 1", block + 20, u64(~0ull)}})
    {
        std::string damaged = base;
        damaged.replace(p.at, p.bytes.size(), p.bytes);
        ExpectRefused(damaged, p.what);
    }
}
