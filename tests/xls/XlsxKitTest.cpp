#include "tests/xls/TestFiles.h"
#include "tests/xls/XlsxReadBack.h"

#include "xls/XlsKit.h"
#include "xls/XlsxKit.h"
#include "xls/Xlsxwriterlibrary.h"

using XlsKit::Sheet;

namespace
{

class XlsxKitTest : public ScratchFolder
{
protected:
    static Sheet AddressSheet()
    {
        Sheet sheet;
        sheet.name = QStringLiteral("주소록 엑셀내보내기");
        sheet.rows = {
            {"순번", "이름", "전화번호", "메모1", "메모2"},
            {"1", "홍길동", "01012345678", "", "메모 😀"},
            {"2", "Zoë", "0701234", "1.50", "=1+1"},
            {"3", "김"},
        };
        sheet.columnFormats = {"0", "@", "@", "@", "@"};
        sheet.columnWidths = {6, 12, 16};
        return sheet;
    }
};

TEST_F(XlsxKitTest, CellsAndSheetNameReadBack)
{
    const Sheet sheet = AddressSheet();
    QString error;
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("book.xlsx"), sheet, &error)) << error.toStdString();

    const XlsxSheet read = ReadXlsx(Path("book.xlsx"));
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.sheetNames, QStringList{sheet.name});
    EXPECT_EQ(FirstDifference(OnGrid(read.rows, 5), OnGrid(sheet.rows, 5)), "");
}

// Digits, a decimal and a leading "=" stay text: shared strings, never numbers or formulas.
// Titles are "@"; data cells take their column's format, a blank cell included.
TEST_F(XlsxKitTest, EveryCellIsTextWithItsNumberFormat)
{
    const Sheet sheet = AddressSheet();
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("book.xlsx"), sheet, nullptr));

    const XlsxSheet read = ReadXlsx(Path("book.xlsx"));
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.formulas, 0);
    EXPECT_EQ(read.cells.size(), 17);
    for (auto it = read.cells.cbegin(); it != read.cells.cend(); ++it) {
        const bool blank = it.key() == QLatin1String("D2");
        EXPECT_EQ(it->type, blank ? QString() : QStringLiteral("s")) << it.key().toStdString();
        const bool columnA = it.key().startsWith('A') && it.key() != QLatin1String("A1");
        EXPECT_EQ(it->formatId, columnA ? 1 : 49) << it.key().toStdString();
    }
}

// .xlsx holds more rows than BIFF8; the same list refused as .xls is written as .xlsx.
TEST_F(XlsxKitTest, SeventyThousandRowsFitAnXlsxWorkbook)
{
    Sheet sheet;
    for (int i = 0; i < 70000; ++i)
        sheet.rows.append({QString::number(i), QStringLiteral("010%1").arg(i, 8, 10, QChar('0'))});
    EXPECT_FALSE(XlsKit::WriteWorkbook(Path("many.xls"), sheet, nullptr));
    ASSERT_TRUE(XlsKit::WriteWorkbook(Path("many.xlsx"), sheet, nullptr));

    const XlsxSheet read = ReadXlsx(Path("many.xlsx"));
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(FirstDifference(read.rows, sheet.rows), "");
}

// The program does not link libxlsxwriter; a library that cannot be loaded, or one that
// lacks the writer's functions, fails the export with its reason and leaves an earlier file
// as it was, and no working file beside it.
TEST_F(XlsxKitTest, WithoutTheWriterLibraryTheExportFailsAndTheTargetStays)
{
    EXPECT_NE(XlsxWriterLibrary::Get(), nullptr);
    ASSERT_TRUE(WriteAll(Path("book.xlsx"), "earlier export"));
    for (const char* soname : {"libquillon-no-such-library.so.0", "libz.so.1"}) {
        const std::optional<XlsxWriterLibrary::Api> library = XlsxWriterLibrary::Load(soname);
        EXPECT_FALSE(library.has_value()) << soname;
        QString error;
        EXPECT_FALSE(XlsKit::XlsxKit::Write(Path("book.xlsx"), AddressSheet(), library ? &*library : nullptr, &error));
        EXPECT_EQ(error, QStringLiteral("The .xlsx writer library (libxlsxwriter) could not be loaded")) << soname;
        EXPECT_EQ(ReadAll(Path("book.xlsx")), QByteArray("earlier export")) << soname;
        EXPECT_EQ(Entries(), QStringList{"book.xlsx"}) << soname;
    }
}

} // namespace
