/*
 * Drives RecipientImport from a tab-separated sheet read through LinesSheetRows and from a
 * comma-separated text file, and checks the rows left in an AddressGridModel together with the
 * returned ImportSummary. Every case builds a fresh grid and importer, so nothing carries between
 * cases, and the duplicate rule and the balance cap reach the import only as call arguments.
 */
#include "Recipientimport.h"

#include "Addressgridmodel.h"
#include "SheetFixtures.h"
#include "Sheetrowsource.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Rows = QList<QStringList>; // name, phone of every grid row
using sheets_test::GridRows;

// The main window's hidden duplicate box is never ticked, so only an import given the rule
// directly keeps a number twice; the balance and the rule are the import's arguments alone.
TEST(RecipientImport, WorkbookTakesTheBalanceAndTheDuplicateRuleAsGiven)
{
    // The numbers are written with dashes, with nothing and with dots; the expected rows hold bare
    // digits, so the first two sheet rows carry the same number once normalised.
    const QStringList sheet{QStringLiteral("이름\t휴대폰"), QStringLiteral("가\t010-1111-2222"),
                            QStringLiteral("나\t01011112222"), QStringLiteral("다\t010.3333.4444")};
    const QStringList ga{QStringLiteral("가"), QStringLiteral("01011112222")};
    const QStringList na{QStringLiteral("나"), QStringLiteral("01011112222")};
    const QStringList da{QStringLiteral("다"), QStringLiteral("01033334444")};
    // Each case gives a duplicate rule and a balance cap, with the expected end, the grid rows
    // afterwards and how many rows were counted as duplicates.
    const struct
    {
        const char* name;
        bool allowDuplicates;
        int cap;
        ImportSummary::End end;
        Rows rows;
        int duplicates;
    } cases[] = {
        {"repeated number dropped", false, 100, ImportSummary::End::Done, {ga, da}, 1},
        {"repeated number kept", true, 100, ImportSummary::End::Done, {ga, na, da}, 0},
        {"balance of two, repeats kept", true, 2, ImportSummary::End::BalanceShort, {ga, na}, 0},
        {"balance of two, repeats dropped", false, 2, ImportSummary::End::Done, {ga, da}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddressGridModel grid;
        LinesSheetRows rows(sheet, int(sheet.size()), 2, 2);
        RecipientImport import(grid);
        const ImportSummary summary = import.Workbook(rows, c.cap, c.allowDuplicates);
        EXPECT_EQ(summary.end, c.end);
        EXPECT_EQ(GridRows(grid), c.rows);
        // Counts are checked only for a finished import: with a cap of two and repeats kept, 가 and
        // 나 use the whole balance and 다 stops the load as BalanceShort.
        if (c.end == ImportSummary::End::Done) {
            // The total includes the title row: dropped gives 2 accepted + 1 duplicate + 1 invalid
            // = 4, and kept gives 3 + 0 + 1 = 4.
            EXPECT_EQ(summary.total, 4);
            EXPECT_EQ(summary.accepted, int(c.rows.size()));
            EXPECT_EQ(summary.duplicates, c.duplicates);
            EXPECT_EQ(summary.Invalid(), 1); // the title row
        }
    }
}

// The held row is typed with dashes, yet the file's bare 01055556666 counts as the same number, so
// duplicates are matched on the normalised digits and only 나 is added when repeats are dropped.
TEST(RecipientImport, TextFileKeepsAGridNumberAgainOnlyWhenRepeatsAreAllowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path =
        sheets_test::WriteFile(dir.filePath(QStringLiteral("list.txt")), "가,01055556666\n나,01077778888\n");
    const QStringList held{QStringLiteral("기존"), QStringLiteral("010-5555-6666")};
    const QStringList ga{QStringLiteral("가"), QStringLiteral("01055556666")};
    const QStringList na{QStringLiteral("나"), QStringLiteral("01077778888")};
    for (const bool allowDuplicates : {false, true}) {
        SCOPED_TRACE(allowDuplicates);
        AddressGridModel grid;
        grid.AddAddress(held.at(0), held.at(1), AddressGridModel::kTyped);
        RecipientImport import(grid);
        const ImportSummary summary = import.TextFile(path, u',', 100, allowDuplicates);
        EXPECT_EQ(summary.end, ImportSummary::End::Done);
        EXPECT_EQ(GridRows(grid), allowDuplicates ? (Rows{held, ga, na}) : (Rows{held, na}));
        EXPECT_EQ(summary.duplicates, allowDuplicates ? 0 : 1);
    }
}

} // namespace
