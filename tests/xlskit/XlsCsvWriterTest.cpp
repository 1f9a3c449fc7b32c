// The first sheet of a .xls saved as CSV the way Korean Excel saves it, which is what the
// address grid's CSV button gives where Excel would have saved the file.
#include "TestFiles.h"

#include "AnsiCodec.h"
#include "XlsCsvWriter.h"
#include "XlsKit.h"
#include "XlsReader.h"

namespace
{

class XlsCsvWriterTest : public ScratchFolder
{
};

TEST_F(XlsCsvWriterTest, CommasQuotesLineBreaksInCp949WithCrLf)
{
    const QList<QStringList> rows = {
        {"이름", "휴대폰", "메모"},
        {"홍길동", "01012345678", "서울, 강남"},
        {"김철수", "010-9876-5432", "말 \"안녕\""},
        {"Émile 😀", "", "첫 줄\n둘째 줄"},
        {"짧은 줄"},
    };
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("list.xls"), "명단", rows, nullptr));
    QString error;
    ASSERT_TRUE(XlsKit::SaveFirstSheetAsCsv(Path("list.xls"), Path("list(변환).csv"), &error)) << error.toStdString();
    const QString expected = QStringLiteral("이름,휴대폰,메모\r\n"
                                            "홍길동,01012345678,\"서울, 강남\"\r\n"
                                            "김철수,010-9876-5432,\"말 \"\"안녕\"\"\"\r\n"
                                            "?mile ?,,\"첫 줄\n둘째 줄\"\r\n"
                                            "짧은 줄,,\r\n");
    EXPECT_EQ(ReadAll(Path("list(변환).csv")), AnsiCodec::ToAnsi(expected));
    EXPECT_EQ(Entries(), (QStringList{"list(변환).csv", "list.xls"}));
}

// Blank cells far out (a formatted cell at IV65536) make no rows and no columns; a row that
// holds nothing between values stays an empty record.
TEST_F(XlsCsvWriterTest, TheFileEndsWithTheLastRowAndColumnThatHoldAValue)
{
    XlsKit::XlsFirstSheet sheet;
    sheet.rowCount = 65536;
    sheet.columnCount = 256;
    sheet.SetHeldRows(sheet.rowCount);
    sheet.SetCell(0, 0, u"a");
    sheet.SetCell(0, 2, u"b");
    sheet.SetCell(2, 1, u"c");
    EXPECT_EQ(XlsKit::FirstSheetCsv(sheet), QByteArray("a,,b\r\n,,\r\n,c,\r\n"));
    EXPECT_EQ(XlsKit::FirstSheetCsv(XlsKit::XlsFirstSheet()), QByteArray());
}

TEST_F(XlsCsvWriterTest, NothingIsWrittenWhenTheWorkbookCannotBeReadOrTheFileWritten)
{
    ASSERT_TRUE(WriteAll(Path("text.xls"), "이름\t번호\n"));
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("good.xls"), "S", {{"a"}}, nullptr));
    QString error;
    EXPECT_FALSE(XlsKit::SaveFirstSheetAsCsv(Path("text.xls"), Path("text.csv"), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(XlsKit::SaveFirstSheetAsCsv(Path("good.xls"), Path("no folder/good.csv"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Entries(), (QStringList{"good.xls", "text.xls"}));
}

} // namespace
