// Tabulon read through its exported C interface: workbooks made in code, values checked.

#include "tests/xlsxreader/WorkbookFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace tabulon_test;

namespace
{
const std::u16string E; // the empty value of a skipped column

// Lets a test write expected rows inline as brace lists.
std::vector<Row> R(std::initializer_list<Row> rows) { return rows; }

Row Padded(std::size_t empties, std::u16string last)
{
    // Padded(27, u"x") puts "x" at index 27, which is column AB.
    Row row(empties, E);
    row.push_back(std::move(last));
    return row;
}
} // namespace

TEST(TabulonApi, NullArgumentsGiveNullOrZero)
{
    EXPECT_EQ(LoadXLSX_(nullptr), nullptr);
    // Passing null to unload must simply return.
    UnloadXLSX_(nullptr);
    EXPECT_EQ(GetSheetCount_(nullptr), 0);
    EXPECT_EQ(GetSheetByIndex_(nullptr, 0), nullptr);
    EXPECT_EQ(GetSheetByName_(nullptr, u"Sheet1"), nullptr);
    EXPECT_EQ(GetSheetName_(nullptr), nullptr);
    EXPECT_EQ(GetRecordCount_(nullptr), 0);
    EXPECT_EQ(GetRecordByIndex_(nullptr, 0), nullptr);
    EXPECT_EQ(GetValueCount_(nullptr), 0);
    EXPECT_EQ(GetValue_(nullptr, 0), nullptr);
}

TEST(TabulonApi, CopyRightIsOneFixedText)
{
    const char* notice = GetCopyRight_();
    ASSERT_NE(notice, nullptr);
    EXPECT_GT(std::strlen(notice), 0u);
    // The same pointer on each call: the notice is one fixed text, not a fresh copy per call.
    EXPECT_EQ(notice, GetCopyRight_());
}

// NULL, with errno telling why: the open's own error for a file that cannot be opened, EILSEQ
// for one that is no workbook, EINVAL for no path (EFBIG: TabulonHostileTest).
TEST(TabulonApi, FilesThatAreNoWorkbookGiveNullAndSayWhy)
{
    const auto loadError = [](const char* path) {
        errno = 0;
        // errno is cleared first so that a stale value cannot pass. -1 marks a successful load,
        // which no errno value can be mistaken for.
        return LoadXLSX_(path) == nullptr ? errno : -1;
    };
    EXPECT_EQ(loadError("/nonexistent/folder/book.xlsx"), ENOENT);
    TempFile text("name,number\nKim,010\n");
    EXPECT_EQ(loadError(text.Path().c_str()), EILSEQ);
    TempFile empty("");
    EXPECT_EQ(loadError(empty.Path().c_str()), EILSEQ);
    // Loading a folder only has to fail; the errno value depends on the platform.
    EXPECT_NE(loadError("/tmp"), -1); // a folder
    EXPECT_EQ(loadError(nullptr), EINVAL);
    // Damaged in the middle of a sheet: its form, however far the reading got.
    EXPECT_EQ(loadError(TempFile(OneSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row><row><x)")).Path().c_str()), EILSEQ);
}

TEST(TabulonApi, SheetsInOrderByIndexAndByName)
{
    const auto book = LoadBytes(WorkbookBuilder()
                                    .AddSheet("Data", SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"))
                                    .AddSheet("Memo", SheetXml(R"(<row r="1"><c r="A1"><v>2</v></c></row>)"))
                                    .Build());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(GetSheetCount_(book.get()), 2);
    EXPECT_EQ(SheetNames(book.get()), (std::vector<std::u16string>{u"Data", u"Memo"}));
    EXPECT_EQ(GetSheetByIndex_(book.get(), -1), nullptr);
    EXPECT_EQ(GetSheetByIndex_(book.get(), 2), nullptr);
    EXPECT_EQ(GetSheetByName_(book.get(), u"data"), nullptr); // case matters
    EXPECT_EQ(GetSheetByName_(book.get(), nullptr), nullptr);
    // The name lookup and the index lookup must give the very same handle, not an equal copy.
    EXPECT_EQ(GetSheetByName_(book.get(), u"Memo"), GetSheetByIndex_(book.get(), 1));
    EXPECT_EQ(Rows(GetSheetByName_(book.get(), u"Data")), R({{u"1"}}));
}

TEST(TabulonApi, LaterSheetWinsItsNameAndBothAreCounted)
{
    const auto book = LoadBytes(WorkbookBuilder()
                                    .AddSheet("Twin", SheetXml(R"(<row><c r="A1"><v>first</v></c></row>)"))
                                    .AddSheet("Twin", SheetXml(R"(<row><c r="A1"><v>second</v></c></row>)"))
                                    .Build());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(GetSheetCount_(book.get()), 2);
    // Both sheets named "Twin" are counted, but the name resolves to the later one, at index 1.
    EXPECT_EQ(GetSheetByName_(book.get(), u"Twin"), GetSheetByIndex_(book.get(), 1));
    EXPECT_EQ(Rows(GetSheetByName_(book.get(), u"Twin")), R({{u"second"}}));
}

TEST(TabulonApi, IndexesOutOfRangeAndCountsOfEitherKind)
{
    const auto book = LoadBytes(OneSheet(R"(<row><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)"
                                         R"(<row><c r="A2"><v>3</v></c></row>)"
                                         R"(<row><c r="A3"><v>4</v></c></row>)"));
    ASSERT_NE(book, nullptr);
    TabulonSheet* sheet = GetSheetByIndex_(book.get(), 0);
    // Three records; the first has two values, A1 and B1.
    EXPECT_EQ(GetRecordCount_(sheet), 3);
    EXPECT_EQ(GetRecordByIndex_(sheet, -1), nullptr);
    EXPECT_EQ(GetRecordByIndex_(sheet, 3), nullptr);
    TabulonRecord* record = GetRecordByIndex_(sheet, 0);
    EXPECT_EQ(GetValueCount_(record), 2);
    EXPECT_EQ(GetValue_(record, 2), nullptr);
    EXPECT_EQ(GetValue_(record, -1), nullptr);

    // One count serves both kinds: given the same pointer, both names answer the same.
    auto* sheetAsRecord = reinterpret_cast<const TabulonRecord*>(sheet);
    auto* recordAsSheet = reinterpret_cast<const TabulonSheet*>(record);
    // The count functions answer for either handle kind: on a sheet, GetValueCount_ returns its 3
    // records, and on a record, GetRecordCount_ returns its 2 values.
    EXPECT_EQ(GetValueCount_(sheetAsRecord), 3);
    EXPECT_EQ(GetRecordCount_(recordAsSheet), 2);
    // The other getters refuse the other kind.
    EXPECT_EQ(GetValue_(sheetAsRecord, 0), nullptr);
    EXPECT_EQ(GetSheetName_(recordAsSheet), nullptr);
    EXPECT_EQ(GetRecordByIndex_(recordAsSheet, 0), nullptr);
}

TEST(TabulonApi, HandlesAreIndependentAndTheFileIsClosedAfterLoading)
{
    auto bytes = OneSheet(R"(<row><c r="A1" t="inlineStr"><is><t>kept</t></is></c></row>)");
    auto file = std::make_unique<TempFile>(bytes);
    WorkbookPtr first(LoadXLSX_(file->Path().c_str()));
    WorkbookPtr second(LoadXLSX_(file->Path().c_str()));
    // Removing the file right after both loads shows that loading reads everything and keeps no
    // need for the file.
    file.reset(); // the file is gone: nothing reads it any more
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const char16_t* text = GetValue_(GetRecordByIndex_(GetSheetByIndex_(second.get(), 0), 0), 0);
    // Freeing the first workbook must not invalidate text taken from the second handle, which was
    // loaded from the same file.
    first.reset();
    EXPECT_EQ(std::u16string(text), u"kept");
}

struct PlacementCase
{
    const char* what;
    std::string rows;
    std::vector<Row> expected;
};

class TabulonPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(TabulonPlacement, ValuesStandInTheirColumns)
{
    bool loaded = false;
    // FirstSheetRows loads the workbook OneSheet builds, sets `loaded`, and returns the values of
    // each record of the first sheet.
    const auto rows = FirstSheetRows(OneSheet(GetParam().rows), &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(rows, GetParam().expected);
}

// AB is column 28, so 27 empty values come first. XFD is column 16384 and AAA is column 703 (26
// one-letter and 676 two-letter columns before it). A cell without r, with a letterless reference,
// or behind the last cell goes one column past the previous cell. $D$1 reads as column D. Missing
// rows add no records. The names come from the index because gtest names may not contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabulonPlacement,
    ::testing::Values(
        PlacementCase{"skipped column",
                      R"(<row r="1"><c r="A1"><v>a</v></c><c r="B1"><v>b</v></c><c r="D1"><v>d</v></c></row>)",
                      R({{u"a", u"b", E, u"d"}})},
        PlacementCase{"first cell in AB", R"(<row r="5"><c r="AB5"><v>x</v></c></row>)",
                      R({Padded(27, u"x")})},
        PlacementCase{"A then AB", R"(<row r="5"><c r="A5"><v>a</v></c><c r="AB5"><v>x</v></c></row>)",
                      R({[] { Row r{u"a"}; r.insert(r.end(), 26, E); r.push_back(u"x"); return r; }()})},
        PlacementCase{"last column XFD", R"(<row r="1"><c r="XFD1"><v>z</v></c></row>)",
                      R({Padded(16383, u"z")})},
        PlacementCase{"three letters", R"(<row r="1"><c r="AAA1"><v>z</v></c></row>)",
                      R({Padded(702, u"z")})},
        PlacementCase{"cells without r go to the next column",
                      R"(<row><c><v>1</v></c><c><v>2</v></c><c r="E1"><v>5</v></c><c><v>6</v></c></row>)",
                      R({{u"1", u"2", E, E, u"5", u"6"}})},
        PlacementCase{"a cell behind the last one goes to the next column",
                      R"(<row><c r="C1"><v>c</v></c><c r="A1"><v>a</v></c></row>)",
                      R({{E, E, u"c", u"a"}})},
        PlacementCase{"a reference without letters goes to the next column",
                      R"(<row><c r="B1"><v>b</v></c><c r="12"><v>n</v></c><c r="$D$1"><v>d</v></c></row>)",
                      R({{E, u"b", u"n", u"d"}})},
        PlacementCase{"empty row, cell without a value",
                      R"(<row r="1" ht="20" customHeight="1"/><row r="2"><c r="B2" s="1"/></row>)",
                      R({{}, {E, E}})},
        PlacementCase{"only the rows present count", R"(<row r="3"><c r="A3"><v>3</v></c></row><row r="9"><c r="A9"><v>9</v></c></row>)",
                      R({{u"3"}, {u"9"}})},
        PlacementCase{"no rows", "", R({})}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

struct ValueCase
{
    const char* what;
    std::string cells; // the cells of row 1
    Row expected;
};

class TabulonValues : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(TabulonValues, CellTextsAsStored)
{
    // Index 1 is two runs whose texts are joined, the second keeping its leading space. Index 3
    // carries a phonetic rPh run that must not appear in the value.
    const std::string strings = SharedStringsXml(
        "<si><t>zero</t></si>"
        "<si><r><t>Bold</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> and plain</t></r></si>"
        "<si><t>two</t></si>"
        "<si><r><t>\xED\x95\x9C</t></r><rPh sb=\"0\" eb=\"1\"><t>HAN</t></rPh><phoneticPr fontId=\"1\"/></si>");
    bool loaded = false;
    // The cells of each case go into row 1, so exactly one record is expected.
    const auto rows = FirstSheetRows(OneSheet("<row r=\"1\">" + GetParam().cells + "</row>", strings), &loaded);
    ASSERT_TRUE(loaded) << GetParam().what;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], GetParam().expected) << GetParam().what;
}

// Values come out as stored text: "-3.25E-2" stays unformatted, a styled date serial stays
// "45292", and t="d" keeps its ISO text. A formula without a cached value gives an empty value. An
// unknown entity stays literal and &#0; becomes U+FFFD. CR LF and a lone CR both become LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabulonValues,
    ::testing::Values(
        ValueCase{"shared strings", R"(<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>2</v></c>)", {u"zero", u"two"}},
        ValueCase{"runs joined, phonetic runs left out",
                  R"(<c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>3</v></c>)", {u"Bold and plain", u"\uD55C"}},
        ValueCase{"numbers as stored", R"(<c r="A1"><v>42</v></c><c r="B1" t="n"><v>-3.25E-2</v></c><c r="C1" s="2"><v>45292</v></c>)",
                  {u"42", u"-3.25E-2", u"45292"}},
        ValueCase{"booleans and errors", R"(<c r="A1" t="b"><v>1</v></c><c r="B1" t="e"><v>#N/A</v></c><c r="C1" t="d"><v>2024-01-02</v></c>)",
                  {u"1", u"#N/A", u"2024-01-02"}},
        ValueCase{"formulas give their cached value",
                  R"(<c r="A1"><f>1+1</f><v>2</v></c><c r="B1" t="str"><f>"a"&amp;"b"</f><v>ab</v></c><c r="C1"><f>X1</f></c>)",
                  {u"2", u"ab", E}},
        ValueCase{"inline strings", R"(<c r="A1" t="inlineStr"><is><t>inline</t></is></c><c r="B1" t="inlineStr"><is><r><t>in</t></r><r><t>runs</t></r></is></c>)",
                  {u"inline", u"inruns"}},
        ValueCase{"entities and character references",
                  R"(<c r="A1" t="str"><v>a &lt;&amp;&gt; &quot;b&apos; &#xD55C;&#44544; &unknown; &#0;</v></c>)",
                  {u"a <&> \"b' \uD55C\uAE00 &unknown; \uFFFD"}},
        ValueCase{"CDATA and comments", R"(<c r="A1" t="str"><v><![CDATA[<kept> & ]]><!-- gone -->tail</v></c>)",
                  {u"<kept> & tail"}},
        ValueCase{"whitespace kept, line ends made LF", "<c r=\"A1\" t=\"str\"><v>  two\r\nlines\r </v></c>",
                  {u"  two\nlines\n "}},
        ValueCase{"Hangul", "<c r=\"A1\" t=\"str\"><v>\xED\x95\x9C\xEA\xB8\x80</v></c>", {u"\uD55C\uAE00"}},
        ValueCase{"outside the BMP as a surrogate pair", "<c r=\"A1\" t=\"str\"><v>\xF0\x9F\x98\x80!</v></c>",
                  {u"\U0001F600!"}},
        ValueCase{"bad UTF-8 becomes U+FFFD",
                  "<c r=\"A1\" t=\"str\"><v>a\xFF" "b\xC3(\xED\xA0\x80\xF0\x9F\x98</v></c>",
                  {u"a\uFFFDb\uFFFD(\uFFFD\uFFFD\uFFFD\uFFFD"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TabulonApi, SharedStringReferencesOutsideTheTableFailTheLoad)
{
    const std::string three = PlainStrings({"a", "b", "c"});
    bool loaded = false;
    // Index 2 is the last valid entry of a three-string table.
    EXPECT_EQ(FirstSheetRows(OneSheet(R"(<row><c r="A1" t="s"><v>2</v></c></row>)", three), &loaded), R({{u"c"}}));
    EXPECT_TRUE(loaded);
    // An index one past the end, a negative one, non-digits, an empty value and one too large for
    // 32 bits each fail the whole load, not just that cell.
    for (const char* v : {"3", "-1", "x", "", "99999999999"})
    {
        FirstSheetRows(OneSheet(std::string(R"(<row><c r="A1" t="s"><v>)") + v + "</v></c></row>", three), &loaded);
        EXPECT_FALSE(loaded) << v;
    }
}

TEST(TabulonApi, MissingOrDamagedSharedStringsOnlyFailTheirReferences)
{
    bool loaded = false;
    for (const std::string& strings : {std::string(), SharedStringsXml("<si><t>broken</si>")})
    {
        // With no shared strings part, or a damaged one, cells that do not refer to it still load.
        EXPECT_EQ(FirstSheetRows(OneSheet(R"(<row><c r="A1"><v>7</v></c></row>)", strings), &loaded), R({{u"7"}}));
        EXPECT_TRUE(loaded);
        // Only a reference into the missing or damaged table fails the load.
        FirstSheetRows(OneSheet(R"(<row><c r="A1" t="s"><v>0</v></c></row>)", strings), &loaded);
        EXPECT_FALSE(loaded);
    }
}

TEST(TabulonApi, LongTextsAreKeptWhole)
{
    // Lengths on both sides of 1024 and one far past it, for both a shared string and an inline
    // str value.
    for (const std::size_t length : {std::size_t{1023}, std::size_t{1024}, std::size_t{5000}})
    {
        const std::string text(length, 'x');
        const auto rows = FirstSheetRows(OneSheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"str\"><v>" +
                                                  text + "</v></c></row>", PlainStrings({text})));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (Row{std::u16string(length, u'x'), std::u16string(length, u'x')}));
    }
}

TEST(TabulonApi, LargePartsReadWhole)
{
    // Parts of megabytes are inflated ahead of the scanner in pieces: texts of every length,
    // references and multi-byte characters fall across the pieces' edges, and a few texts are
    // longer than a piece.
    const auto text = [](int r) {
        std::string t = "행" + std::to_string(r) + "&amp;";
        // Row r adds r * 7919 % 5000 copies of one letter: r = 1 adds 2919 "b"s, and r = 26 adds 5
        // copies of 'a'. Lengths therefore spread over the whole range from 0 to 4999.
        t.append(static_cast<std::size_t>(r) * 7919 % 5000, static_cast<char>('a' + r % 26));
        return t;
    };
    const auto number = [](int r) {
        const std::string digits = std::to_string(r);
        return std::u16string(digits.begin(), digits.end());
    };
    const auto wide = [&](int r) {
        // The same text as the reader must give it: "&amp;" decoded to "&" and the Korean syllable
        // in UTF-16.
        std::u16string t = u"행" + number(r) + u"&";
        t.append(static_cast<std::size_t>(r) * 7919 % 5000, static_cast<char16_t>(u'a' + r % 26));
        return t;
    };
    constexpr int kStrings = 30000;
    std::string items;
    for (int i = 0; i < kStrings; ++i)
        items += "<si><t>공유 문자열 " + std::to_string(i) + " 끝</t></si>";
    const std::string longText(300000, 'L');
    std::string rows;
    for (int r = 1; r <= 3000; ++r)
    {
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>" + text(r) +
                "</t></is></c><c r=\"B" + std::to_string(r) + "\" t=\"s\"><v>" + std::to_string(r * 13 % kStrings) +
                "</v></c><c r=\"C" + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c>";
        // Every thousandth row adds a 300,000-character cell in column D, longer than any single
        // piece of inflated data.
        if (r % 1000 == 0)
            rows += "<c r=\"D" + std::to_string(r) + "\" t=\"str\"><v>" + longText + "</v></c>";
        rows += "</row>";
    }
    const std::string sheet = SheetXml(rows);
    const std::string strings = SharedStringsXml(items);
    // The size checks keep the test meaningful: the sheet part must exceed 4 MiB and the strings
    // part 1 MiB.
    ASSERT_GT(sheet.size(), 4u << 20);
    ASSERT_GT(strings.size(), 1u << 20);

    MemberOptions stored;
    stored.method = 0;
    // Default options deflate the members, and method 0 stores them, so both the inflating path
    // and the direct path are read in pieces.
    for (const MemberOptions& options : {MemberOptions{}, stored})
    {
        const auto book = LoadBytes(OneSheet(rows, strings, options));
        ASSERT_NE(book, nullptr) << options.method;
        const TabulonSheet* first = GetSheetByIndex_(book.get(), 0);
        ASSERT_EQ(GetRecordCount_(first), 3000);
        for (int r = 1; r <= 3000; ++r)
        {
            Row expected = {wide(r), u"공유 문자열 " + number(r * 13 % kStrings) + u" 끝", number(r)};
            if (r % 1000 == 0)
                expected.push_back(std::u16string(longText.size(), u'L'));
            // ASSERT stops at the first wrong row instead of reporting up to 3,000 failures.
            ASSERT_EQ(Values(GetRecordByIndex_(first, r - 1)), expected) << "row " << r << ", method " << options.method;
        }
    }
}

TEST(TabulonApi, SheetPartsFoundThroughTheRelationships)
{
    WorkbookBuilder b;
    // Targets are relative to xl/, absolute with a leading slash and "./", or use "..". The rIds
    // are out of order, and sheet order follows the workbook's list.
    b.AddSheetEntry({"Named", "rId7", "xl/worksheets/data.xml", SheetXml(R"(<row><c r="A1"><v>data</v></c></row>)"),
                     "worksheets/data.xml"});
    b.AddSheetEntry({"Absolute", "rId2", "xl/sheets/other.xml", SheetXml(R"(<row><c r="A1"><v>other</v></c></row>)"),
                     "/xl/sheets/./other.xml"});
    b.AddSheetEntry({"Up", "rId9", "xl/more/third.xml", SheetXml(R"(<row><c r="A1"><v>third</v></c></row>)"),
                     "worksheets/../more/third.xml"});
    const auto book = LoadBytes(b.Build());
    ASSERT_NE(book, nullptr);
    std::vector<Row> firsts;
    for (int i = 0; i < GetSheetCount_(book.get()); ++i)
        firsts.push_back(Rows(GetSheetByIndex_(book.get(), i))[0]);
    EXPECT_EQ(firsts, R({{u"data"}, {u"other"}, {u"third"}}));
}

TEST(TabulonApi, WithoutARelationshipTheNumberInTheIdNamesThePart)
{
    WorkbookBuilder b;
    b.AddSheetEntry({"First", "rId3", "xl/worksheets/sheet3.xml", SheetXml(R"(<row><c r="A1"><v>three</v></c></row>)"), ""});
    b.AddSheetEntry({"Second", "rId1", "xl/worksheets/sheet1.xml", SheetXml(R"(<row><c r="A1"><v>one</v></c></row>)"), ""});
    // Without a relationships part, rId3 leads to sheet3.xml. The order still follows the
    // workbook's list, not the numbers.
    b.WithoutRelationships();
    const auto book = LoadBytes(b.Build());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(Rows(GetSheetByIndex_(book.get(), 0)), R({{u"three"}}));
    EXPECT_EQ(Rows(GetSheetByIndex_(book.get(), 1)), R({{u"one"}}));
}

TEST(TabulonApi, ChartSheetIsASheetWithoutRows)
{
    WorkbookBuilder b;
    b.AddSheet("Data", SheetXml(R"(<row><c r="A1"><v>1</v></c></row>)"));
    // A chart sheet is listed and named like any sheet but yields zero records.
    b.AddSheetEntry({"Chart", "rId2", "xl/chartsheets/sheet1.xml",
                     XmlDecl() + "<chartsheet " + kSheetNs + "><sheetViews/><drawing r:id=\"rId1\"/></chartsheet>",
                     "chartsheets/sheet1.xml"});
    // Stored ahead of the worksheet of the same file name: full paths keep the two apart.
    b.Member("xl/chartsheets/sheet1.xml",
             XmlDecl() + "<chartsheet " + kSheetNs + "><sheetViews/></chartsheet>");
    const auto book = LoadBytes(b.Build());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(SheetNames(book.get()), (std::vector<std::u16string>{u"Data", u"Chart"}));
    EXPECT_EQ(Rows(GetSheetByIndex_(book.get(), 0)), R({{u"1"}}));
    EXPECT_EQ(GetRecordCount_(GetSheetByIndex_(book.get(), 1)), 0);
}

TEST(TabulonApi, PartsFoundWhateverTheirCaseAndByBareNameAsFallback)
{
    const std::string rows = R"(<row><c r="A1"><v>ok</v></c></row>)";
    WorkbookBuilder upper;
    // The stored name differs in case from the relationship target and must still be found.
    upper.AddSheetEntry({"S", "rId1", "XL/Worksheets/Sheet1.XML", SheetXml(rows), "worksheets/sheet1.xml"});
    EXPECT_EQ(FirstSheetRows(upper.Build()), R({{u"ok"}}));

    WorkbookBuilder flat; // every part at the archive's root
    // Prefix("") stores every part at the archive's root, so only the fallback to the bare name
    // finds them.
    flat.AddSheet("S", SheetXml(rows)).Prefix("");
    EXPECT_EQ(FirstSheetRows(flat.Build()), R({{u"ok"}}));
}

TEST(TabulonApi, ArchiveForms)
{
    const std::string rows = R"(<row><c r="A1"><v>v</v></c></row>)";
    const auto build = [&](const MemberOptions& options) { return OneSheet(rows, PlainStrings({"s"}), options); };

    MemberOptions stored;
    stored.method = 0;
    MemberOptions descriptors; // every member with flag bit 3: listed through the central directory
    descriptors.dataDescriptor = true;
    MemberOptions storedDescriptors = descriptors;
    storedDescriptors.method = 0;
    MemberOptions junkExtra = stored;
    // An extra field of an unknown kind, which the reader must skip by its declared length.
    junkExtra.extra = std::string("\xFE\xCA\x07\x00junk!!!", 11);

    // The same one-sheet workbook in each archive form must give the same single value.
    for (const auto& [what, bytes] : std::vector<std::pair<const char*, std::string>>{
             {"deflated", build({})},
             {"stored", build(stored)},
             {"data descriptors", build(descriptors)},
             {"stored with data descriptors", build(storedDescriptors)},
             {"stored with junk extra fields", build(junkExtra)}})
        EXPECT_EQ(FirstSheetRows(bytes), R({{u"v"}})) << what;

    // An archive comment after the end record: still found by the backward search.
    ZipWriter zip;
    WorkbookBuilder b;
    b.AddSheet("S", SheetXml(rows));
    zip.Add("xl/workbook.xml", b.Workbook(), descriptors).Add("xl/worksheets/sheet1.xml", SheetXml(rows), descriptors);
    // The comment contains the end record's signature, but too few bytes follow it for it to be an
    // end record. The backward search must pass it by and reach the real record.
    EXPECT_EQ(FirstSheetRows(zip.Finish("a comment PK\x05\x06 that looks like an end record? no: too short")),
              R({{u"v"}}));
}

TEST(TabulonApi, MembersOfUnknownMethodsCannotBeOpened)
{
    const std::string rows = R"(<row><c r="A1"><v>v</v></c></row>)";
    MemberOptions method12;
    method12.method = 12;
    WorkbookBuilder b;
    b.AddSheet("S", SheetXml(rows));
    // An unused member of another method does no harm.
    b.Member("docProps/thumbnail.bin", "BZh91AY&SY", method12);
    EXPECT_EQ(FirstSheetRows(b.Build()), R({{u"v"}}));
    // A sheet that cannot be opened fails the load.
    for (std::uint16_t method : {1, 9, 12, 14, 93})
    {
        MemberOptions other;
        // Each of these methods fails even though the payload is valid deflate data. The method
        // field alone decides whether a member can be opened.
        other.method = method;
        other.payload = Deflate(SheetXml(rows));
        WorkbookBuilder w;
        // The sheet entry adds no member of its own; the one added next with the other method is
        // the only sheet part.
        w.AddSheetEntry({"S", "rId1", "", "", "worksheets/sheet1.xml"});
        w.Member("xl/worksheets/sheet1.xml", SheetXml(rows), other);
        EXPECT_EQ(LoadBytes(w.Build()), nullptr) << method;
    }
}

TEST(TabulonApi, GzipFileIsReadAsOneMemberAndIsNoWorkbook)
{
    WorkbookBuilder b;
    b.AddSheet("S", SheetXml(R"(<row><c r="A1"><v>v</v></c></row>)"));
    // A gzip file is no zip archive, whether it wraps a bare workbook part or a whole workbook
    // archive, and with or without a name and comment in its header.
    EXPECT_EQ(LoadBytes(Gzip(b.Workbook(), std::string("workbook.xml"))), nullptr);
    EXPECT_EQ(LoadBytes(Gzip(b.Build(), std::nullopt, "xx", std::string("comment"))), nullptr);
}

TEST(TabulonApi, DamagedWorkbooksFailTheLoad)
{
    const std::string rows = R"(<row><c r="A1"><v>v</v></c></row>)";
    const std::string sheet = SheetXml(rows);
    const auto withWorkbook = [&](const std::string& workbook) {
        return WorkbookBuilder().AddSheet("S", sheet).WorkbookXml(workbook).Build();
    };
    const std::string head = XmlDecl() + "<workbook " + kSheetNs + ">";
    // Each case breaks one piece the load needs: the sheet list, a sheet's name or r:id, a part's
    // presence, sheetData, or well-formed XML with exactly one root and nothing after it.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no sheets element", withWorkbook(head + "</workbook>")},
        {"no sheet element", withWorkbook(head + "<sheets/></workbook>")},
        {"sheet without r:id", withWorkbook(head + "<sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>")},
        {"sheet without name", withWorkbook(head + "<sheets><sheet r:id=\"rId1\"/></sheets></workbook>")},
        {"workbook not well-formed", withWorkbook(head + "<sheets><sheet name=\"S\" r:id=\"rId1\"></sheets></workbook>")},
        {"workbook empty", withWorkbook("")},
        {"sheet part missing", WorkbookBuilder().AddSheetEntry({"S", "rId1", "", "", "worksheets/sheet1.xml"}).Build()},
        {"sheet without sheetData",
         WorkbookBuilder().AddSheet("S", XmlDecl() + "<worksheet><sheetViews/></worksheet>").Build()},
        {"sheet not well-formed", WorkbookBuilder().AddSheet("S", SheetXml("<row><c r=\"A1\"><v>1</c></row>")).Build()},
        {"two root elements", WorkbookBuilder().AddSheet("S", SheetXml(rows) + "<worksheet/>").Build()},
        {"text after the root", WorkbookBuilder().AddSheet("S", SheetXml(rows) + "junk").Build()},
        {"unclosed root", WorkbookBuilder().AddSheet("S", "<worksheet><sheetData>" + rows).Build()},
        {"unquoted attribute", WorkbookBuilder().AddSheet("S", SheetXml("<row><c r=A1><v>1</v></c></row>")).Build()},
        {"no workbook part", [] { ZipWriter z; z.Add("xl/worksheets/sheet1.xml", "<worksheet/>"); return z.Finish(); }()},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_EQ(LoadBytes(bytes), nullptr) << what;
}
