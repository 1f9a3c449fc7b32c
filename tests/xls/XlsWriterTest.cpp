/*
 * Checks that XlsKit::WriteWorkbook writes .xls files that read back the same, seen two ways:
 * through freexl (ReadWithFreexl), an outside reader, and through ReadCompoundFile plus ReadBiff
 * (Inspect), which exposes the record layout: formats, the shared string table, CONTINUE splits
 * and EXTSST buckets. Each test writes into the ScratchFolder fixture's Path first and reads that
 * file back. OptOutSheet gives a mixed sheet of Korean, accented, emoji, empty and leading-zero
 * texts with one short row, and the last test adds the BIFF8 row limit.
 */
#include "tests/xls/FreexlReadBack.h"
#include "tests/xls/TestFiles.h"
#include "tests/xls/XlsInspector.h"

#include "xls/XlsCompoundFile.h"
#include "xls/XlsKit.h"
#include "xls/XlsWriter.h"

using XlsKit::Sheet;

namespace
{

// A compound-file error fails the test but parsing still goes on with whatever "Workbook" stream
// value is found, so the record checks that follow fail as well instead of crashing.
BiffWorkbook Inspect(const QString& path)
{
    const CompoundFileInfo file = ReadCompoundFile(ReadAll(path));
    EXPECT_EQ(file.error, QString());
    return ReadBiff(file.streams.value(QStringLiteral("Workbook")));
}

Sheet OptOutSheet()
{
    Sheet sheet;
    sheet.name = QStringLiteral("수신거부 목록");
    sheet.rows = {
        {"순번", "수신거부 번호", "등록날짜"},
        {"1", "01012345678", "2024-01-02"},
        {"2", "", "café naïve"},
        {"3", "010-1234-5678", "한글 English 混合 😀"},
        {"4"},
        {"5", "0", "00123"},
    };
    // One format per column: "0" for the sequence numbers in A and text "@" for B and C; the
    // second test swaps C to "#,##0".
    sheet.columnFormats = {"0", "@", "@"};
    sheet.columnWidths = {6, 16, 0, 12}; // column C keeps the default; D has no cells
    return sheet;
}

class XlsWriterTest : public ScratchFolder
{
};

TEST_F(XlsWriterTest, CellsReadBackThroughFreexlAsTextWithTheirSheetName)
{
    const Sheet sheet = OptOutSheet();
    QString error;
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("deny.xls"), sheet, &error)) << error.toStdString();

    const FreexlSheet read = ReadWithFreexl(Path("deny.xls"));
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.sheetCount, 1u);
    // 1200 is the code page BIFF8 declares for UTF-16 text.
    EXPECT_EQ(read.codePage, 1200u);
    EXPECT_EQ(read.name, sheet.name);
    EXPECT_EQ(read.rows, 6u);
    EXPECT_EQ(read.columns, 3);
    EXPECT_EQ(read.nonTextCells, 0) << "digits must stay text, leading zeros included";
    // An empty result from FirstDifference is the pass case; the short row {"4"} is compared on
    // the same three-column grid.
    EXPECT_EQ(FirstDifference(read.cells, OnGrid(sheet.rows, 3)), "");
}

TEST_F(XlsWriterTest, TitlesAreTextAndDataCellsTakeTheirColumnFormats)
{
    Sheet sheet = OptOutSheet();
    sheet.columnFormats = {"0", "@", "#,##0"};
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("f.xls"), sheet, nullptr));

    const BiffWorkbook book = Inspect(Path("f.xls"));
    ASSERT_EQ(book.error, QString());
    // Any cell record kind outside what the inspector counts would show up here.
    EXPECT_EQ(book.otherCellRecords, 0);
    EXPECT_EQ(book.dimensionRows, 6u);
    EXPECT_EQ(book.dimensionColumns, 3);
    int blanks = 0;
    for (const BiffCell& cell : book.cells) {
        // Row 0 holds titles, so it must be "@" even in column A, whose data cells are "0".
        const QString expected = cell.row == 0 ? "@" : sheet.columnFormats.at(cell.column);
        EXPECT_EQ(book.FormatOf(cell), expected) << "row " << cell.row << " column " << cell.column;
        EXPECT_EQ(cell.text, sheet.rows.at(cell.row).at(cell.column));
        blanks += cell.blank ? 1 : 0;
    }
    // 3+3+3+3+1+3 = 16 cells: the short row {"4"} adds one, and the empty text still makes a
    // record.
    EXPECT_EQ(book.cells.size(), 16);
    // Only row 2's column B holds an empty text.
    EXPECT_EQ(blanks, 1) << "an empty text is a blank cell that keeps its format";
}

TEST_F(XlsWriterTest, SheetOffsetPointsAtTheSheetAndEachTextIsStoredOnce)
{
    Sheet sheet;
    // Three "번호" and three "a" give two table entries and six references; no name is set, so the
    // writer's default applies.
    sheet.rows = {{"번호", "번호"}, {"a", "a"}, {"a", "번호"}};
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("d.xls"), sheet, nullptr));

    const BiffWorkbook book = Inspect(Path("d.xls"));
    EXPECT_TRUE(book.sheetOffsetPointsAtBof);
    EXPECT_EQ(book.sheetName, QStringLiteral("Sheet1"));
    EXPECT_EQ(book.sst, QStringList({"번호", "a"}));
    EXPECT_EQ(book.sstReferences, 6u);
    EXPECT_EQ(book.extSstBuckets, 1);
    EXPECT_EQ(book.extSstMismatches, 0);
}

// A table large enough for many CONTINUE records, with strings of both storage kinds cut at
// record boundaries.
TEST_F(XlsWriterTest, LargeStringTableSplitsOverContinueRecordsAndReadsBack)
{
    Sheet sheet;
    // 6000 texts make 2000 rows of three; the extra row reuses texts 0 and 5 around a blank, so
    // references come to 6000 + 2 = 6002.
    const QStringList texts = VariedTexts(6000);
    for (int i = 0; i < texts.size(); i += 3)
        sheet.rows.append({texts.at(i), texts.at(i + 1), texts.at(i + 2)});
    sheet.rows.append({texts.at(0), QString(), texts.at(5)});
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("big.xls"), sheet, nullptr));

    const BiffWorkbook book = Inspect(Path("big.xls"));
    ASSERT_EQ(book.error, QString());
    EXPECT_GE(book.continueRecords, 10);
    // 8224 bytes is the largest record payload BIFF8 allows.
    EXPECT_LE(book.largestPayload, 8224);
    EXPECT_GE(book.stringsSplitCompressed, 3);
    EXPECT_GE(book.stringsSplitUtf16, 3);
    EXPECT_EQ(book.sst.size(), 6000);
    EXPECT_EQ(book.sstReferences, 6002u);
    EXPECT_EQ(book.extSstBuckets, 128);
    EXPECT_EQ(book.extSstMismatches, 0);

    const FreexlSheet read = ReadWithFreexl(Path("big.xls"));
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(FirstDifference(read.cells, OnGrid(sheet.rows, 3)), "");
}

// A text longer than a record runs on over several CONTINUE records, each with its own option
// byte, and a surrogate pair is never cut. (freexl reads a text over two records at most, so
// these are read back by the record reader alone.)
TEST_F(XlsWriterTest, TextsLongerThanARecordSpanSeveralContinueRecords)
{
    QString emoji;
    // 16000 emoji are 32000 UTF-16 units, all surrogate pairs, so any even cut that lands mid-pair
    // would show in surrogatePairsSplit.
    for (int i = 0; i < 16000; ++i)
        emoji += QStringLiteral("😀");
    Sheet sheet;
    // As UTF-16, 20000 Hangul are 40000 bytes and the emoji 64000; the trailing "끝" keeps the 9000
    // y's from being stored one byte per character, so each long text needs several 8224-byte
    // records.
    sheet.rows = {{QString(20000, QChar(0xD55C)), QString(30000, 'x'), emoji},
                  {QStringLiteral("짧은"), QString(9000, 'y') + QStringLiteral("끝"), "z"}};
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("long.xls"), sheet, nullptr));

    const BiffWorkbook book = Inspect(Path("long.xls"));
    ASSERT_EQ(book.error, QString());
    EXPECT_LE(book.largestPayload, 8224);
    EXPECT_EQ(book.stringsOverThreeRecords, 4);
    EXPECT_EQ(book.surrogatePairsSplit, 0);
    ASSERT_EQ(book.cells.size(), 6);
    for (const BiffCell& cell : book.cells)
        EXPECT_TRUE(cell.text == sheet.rows.at(cell.row).at(cell.column)) << cell.row << "," << cell.column;
}

TEST_F(XlsWriterTest, TwentyThousandRowsAndMoreReadBack)
{
    Sheet sheet;
    sheet.rows.append({"순번", "이름", "전화번호"});
    // Names repeat every 700 rows, so the table holds far fewer strings than cells; 30000 data
    // rows plus the title give 30001.
    for (int i = 1; i <= 30000; ++i)
        sheet.rows.append({QString::number(i), QStringLiteral("이름%1").arg(i % 700),
                           QStringLiteral("010%1").arg(i, 8, 10, QChar('0'))});
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("rows.xls"), sheet, nullptr));

    const FreexlSheet read = ReadWithFreexl(Path("rows.xls"));
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.rows, 30001u);
    EXPECT_EQ(read.nonTextCells, 0);
    EXPECT_EQ(FirstDifference(read.cells, OnGrid(sheet.rows, 3)), "");
}

TEST_F(XlsWriterTest, EmptySheetIsStillAWorkbook)
{
    // A sheet with no rows must still give a file freexl opens.
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("empty.xls"), Sheet{}, nullptr));
    const FreexlSheet read = ReadWithFreexl(Path("empty.xls"));
    EXPECT_EQ(read.error, QString());
    EXPECT_EQ(read.rows, 0u);
}

// BIFF8 rows run from 0 to 65,535; one more must be refused, not silently dropped.
TEST_F(XlsWriterTest, RowLimitIsTheLastRowBiff8CanAddress)
{
    Sheet sheet;
    // Rows 0 to 65535 fill every row index BIFF8 has.
    for (int i = 0; i < 65536; ++i)
        sheet.rows.append({QString::number(i)});
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("full.xls"), sheet, nullptr));
    const FreexlSheet read = ReadWithFreexl(Path("full.xls"));
    EXPECT_EQ(read.rows, 65536u);
    ASSERT_EQ(read.cells.size(), 65536);
    EXPECT_EQ(read.cells.last(), QStringList{"65535"});

    sheet.rows.append({"65536"});
    QString error;
    EXPECT_FALSE(XlsKit::WriteWorkbook(Path("over.xls"), sheet, &error));
    EXPECT_FALSE(error.isEmpty());
    // A refused write leaves no file at the target path, not even a partial one.
    EXPECT_FALSE(QFile::exists(Path("over.xls")));
}

} // namespace
