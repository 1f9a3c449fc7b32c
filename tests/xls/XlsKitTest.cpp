/*
 * Drives XlsKit::WriteWorkbook against a fresh scratch folder per test. The tests check that the
 * file extension picks .xlsx or compound .xls, and that an earlier file is replaced without
 * leftovers. They check that refused sheets leave existing files untouched and return an error,
 * and that the largest accepted sheet name, column count and cell length are written. Results are
 * checked by file signature, by folder listing and by reading .xls back with freexl.
 */
#include "tests/xls/FreexlReadBack.h"
#include "tests/xls/TestFiles.h"

#include "xls/XlsKit.h"

using XlsKit::Sheet;

namespace
{

class XlsKitTest : public ScratchFolder
{
};

// The first eight bytes of every compound file, checked against the head of each .xls written.
const QByteArray kCompoundSignature = QByteArray::fromHex("D0CF11E0A1B11AE1");

TEST_F(XlsKitTest, ExtensionChoosesTheFormatWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        bool xlsx;
    };
    // Only a final .xlsx, in any case, gives a zip file starting PK\3\4. A trailing .xls after
    // .xlsx, a .csv and a missing extension all give the compound format.
    const Case cases[] = {
        {"a.xlsx", true}, {"b.XLSX", true}, {"c.XlSx", true}, {"d.xls", false},
        {"e.XLS", false}, {"f.csv", false}, {"noextension", false}, {"g.xlsx.xls", false},
    };
    const QList<QStringList> rows = {{"번호"}, {"01012345678"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(XlsKit::WriteWorkbook(Path(c.name), "Sheet1", rows, nullptr)) << c.name;
        const QByteArray head = ReadAll(Path(c.name)).left(8);
        if (c.xlsx)
            EXPECT_TRUE(head.startsWith("PK\x03\x04")) << c.name;
        else
            EXPECT_EQ(head, kCompoundSignature) << c.name;
    }
}

TEST_F(XlsKitTest, ReplacesAnEarlierFileAndLeavesNoTemporaryFile)
{
    for (const char* name : {"list.xls", "list.xlsx"}) {
        ASSERT_TRUE(WriteAll(Path(name), "old contents"));
        ASSERT_TRUE(XlsKit::WriteWorkbook(Path(name), "Sheet1", {{"new"}}, nullptr)) << name;
        EXPECT_NE(ReadAll(Path(name)), QByteArray("old contents")) << name;
    }
    // The listing holds only the two named files, so whatever the writer wrote on the way to
    // replacing them is gone.
    EXPECT_EQ(Entries(), QStringList({"list.xls", "list.xlsx"}));
    EXPECT_EQ(ReadWithFreexl(Path("list.xls")).cells, QList<QStringList>{{"new"}});
}

// A refused or failed export must neither report success nor damage what was there.
TEST_F(XlsKitTest, RefusedSheetsLeaveTheFolderAsItWas)
{
    // 257 columns is one past the 256 an .xls sheet holds, and 32,768 characters is one past the
    // 32,767 a cell holds. The name cases break rules on sheet names for either format.
    Sheet tooManyColumns;
    tooManyColumns.rows = {QStringList(257, "x")};
    Sheet tooLongCell;
    tooLongCell.rows = {{QString(32768, 'x')}};
    struct Case
    {
        const char* what;
        Sheet sheet;
        QString path;
    };
    auto named = [](const QString& name) {
        Sheet sheet;
        sheet.name = name;
        sheet.rows = {{"x"}};
        return sheet;
    };
    const Case cases[] = {
        {"257 columns in .xls", tooManyColumns, Path("keep.xls")},
        {"cell of 32,768 characters", tooLongCell, Path("keep.xls")},
        {"cell of 32,768 characters in .xlsx", tooLongCell, Path("keep.xlsx")},
        {"empty sheet name", named(""), Path("keep.xls")},
        {"sheet name of 32 characters", named(QString(32, 'n')), Path("keep.xlsx")},
        {"sheet name with a slash", named("a/b"), Path("keep.xls")},
        {"sheet name with a bracket", named("a[1]"), Path("keep.xlsx")},
        {"sheet name in quotes", named("'a'"), Path("keep.xls")},
        {"folder that does not exist", Sheet{}, Path("missing/keep.xls")},
        {"folder that does not exist, .xlsx", Sheet{}, Path("missing/keep.xlsx")},
        {"no file name", Sheet{}, QString()},
    };
    // Both files are seeded before the loop. Every case then writes to one of them, to a missing
    // folder or to no path, and none may change them or add a file.
    ASSERT_TRUE(WriteAll(Path("keep.xls"), "earlier export"));
    ASSERT_TRUE(WriteAll(Path("keep.xlsx"), "earlier export"));
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(XlsKit::WriteWorkbook(c.path, c.sheet, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    EXPECT_EQ(ReadAll(Path("keep.xls")), QByteArray("earlier export"));
    EXPECT_EQ(ReadAll(Path("keep.xlsx")), QByteArray("earlier export"));
    EXPECT_EQ(Entries(), QStringList({"keep.xls", "keep.xlsx"}));
}

// Each value sits exactly at its limit: a 31-character Hangul name, 256 columns and a
// 32,767-character cell. Only wide.xls is read back, and the last column is index 255.
TEST_F(XlsKitTest, TheLimitsThatFitAreWritten)
{
    Sheet sheet;
    sheet.name = QString(31, QChar(0xD55C));
    sheet.rows = {QStringList(256, "열")};
    Sheet longCell;
    longCell.rows = {{QString(32767, 'x')}};
    for (const char* name : {"wide.xls", "wide.xlsx"}) {
        EXPECT_TRUE(XlsKit::WriteWorkbook(Path(name), sheet, nullptr)) << name;
        EXPECT_TRUE(XlsKit::WriteWorkbook(Path(QStringLiteral("long-") + name), longCell, nullptr)) << name;
    }

    const FreexlSheet read = ReadWithFreexl(Path("wide.xls"));
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.name, sheet.name);
    EXPECT_EQ(read.columns, 256);
    EXPECT_EQ(read.cells.value(0).value(255), QStringLiteral("열"));
}

} // namespace
