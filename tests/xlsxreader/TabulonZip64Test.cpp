// Workbooks whose archives use ZIP64 records, read through the exported interface: one packed
// by Info-ZIP zip (fixtures/make_zip64_xlsx.sh) and the record layouts made in code.

#include "tests/xlsxreader/WorkbookFixture.h"

#include <gtest/gtest.h>

using namespace tabulon_test;

namespace
{
const std::string kRows = R"(<row><c r="A1" t="s"><v>0</v></c><c r="C1"><v>42</v></c></row>)";
const std::vector<Row> kExpected = {{u"이름", u"", u"42"}};
} // namespace

TEST(TabulonZip64, WorkbookRepackedByInfoZip)
{
    const WorkbookPtr book(LoadXLSX_(TABULON_FIXTURE_DIR "/zip64.xlsx"));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(SheetNames(book.get()), (std::vector<std::u16string>{u"주소록", u"Memo"}));
    EXPECT_EQ(Rows(GetSheetByIndex_(book.get(), 0)),
              (std::vector<Row>{{u"이름", u"전화번호", u"메모"},
                                {u"홍길동", u"01012345678", u"VIP & 단골"},
                                {u"Kim", u"1098765432"},
                                {u"", u"010-2222-3333", u"<공백 이름>"}}));
    EXPECT_EQ(Rows(GetSheetByName_(book.get(), u"Memo")), (std::vector<Row>{{u"ZIP64"}}));
}

TEST(TabulonZip64, RecordLayouts)
{
    struct Case
    {
        const char* what;
        MemberOptions options;
        bool zip64End;
    };
    MemberOptions local; // sizes in the local headers' ZIP64 blocks, members listed by them
    local.zip64 = true;
    MemberOptions central = local; // sizes and offsets in the central headers' ZIP64 blocks
    central.dataDescriptor = true;
    MemberOptions stored = central;
    stored.method = 0;
    MemberOptions behindOtherBlocks = local; // the ZIP64 block after blocks of other kinds
    behindOtherBlocks.extra = std::string("UT\x05\x00\x03\x01\x02\x03\x04ux\x0B\x00\x01\x04\x00\x00\x00\x00\x04\x00\x00\x00\x00", 24);
    MemberOptions centralBehindOthers = behindOtherBlocks;
    centralBehindOthers.dataDescriptor = true;
    for (const Case& c : {Case{"local headers", local, false},
                          Case{"central headers", central, false},
                          Case{"central headers, stored", stored, false},
                          Case{"end record only", MemberOptions{}, true},
                          Case{"end record and data descriptors", [] { MemberOptions o; o.dataDescriptor = true; return o; }(), true},
                          Case{"everything", central, true},
                          Case{"behind other extra blocks", behindOtherBlocks, true},
                          Case{"central, behind other extra blocks", centralBehindOthers, true}})
    {
        const std::string bytes = WorkbookBuilder()
                                      .AddSheet("S", SheetXml(kRows))
                                      .SharedStrings(PlainStrings({"이름"}))
                                      .Build(c.options, c.zip64End);
        EXPECT_EQ(FirstSheetRows(bytes), kExpected) << c.what;
    }
}

TEST(TabulonZip64, LocalHeaderGivingOnlyTheMarkedSize)
{
    // Some writers put into a local header's block only the size its field marks.
    const std::string sheet = SheetXml(kRows);
    MemberOptions options;
    options.extra = Zip64Block({sheet.size()});
    ZipWriter zip;
    WorkbookBuilder b;
    b.AddSheet("S", sheet).SharedStrings(PlainStrings({"이름"}));
    zip.Add("xl/workbook.xml", b.Workbook()).Add("xl/sharedStrings.xml", PlainStrings({"이름"}));
    zip.Add("xl/worksheets/sheet1.xml", sheet, options);
    std::string bytes = zip.Finish();
    // Mark the sheet's uncompressed size in its local header (the last one): its block holds it.
    const std::size_t header = bytes.rfind(std::string("PK\x03\x04", 4));
    ASSERT_EQ(bytes.compare(header + 30, 24, "xl/worksheets/sheet1.xml"), 0);
    bytes.replace(header + 22, 4, std::string(4, '\xFF'));
    EXPECT_EQ(FirstSheetRows(bytes), kExpected);
}
