#include "Mergesheet.h"

#include "Eventpump.h"
#include "Importlimits.h"
#include "Sheetrowsource.h"
#include "TextgridRows.h"

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

// A row that holds nothing is no recipient: it keeps its place between recipients without
// costing a message, the balance stops the load at the next recipient it cannot pay for, and
// empty rows after the last recipient are no rows. Cells come trimmed and rows end with their
// last value.
TEST(MergeSheet, EmptyRowsCostNoMessageAndTheBalanceStopsAtTheNextRecipient)
{
    const QStringList lines{
        QStringLiteral("이름\t휴대폰\t메모"), QStringLiteral(" 가 \t01011110001\t"), QStringLiteral("\t\t"),
        QStringLiteral("나\t01011110002\tx"), QStringLiteral("다\t01011110003"),     QStringLiteral("\t \t")};
    const QStringList titles{QStringLiteral("이름"), QStringLiteral("휴대폰"), QStringLiteral("메모")};
    const QStringList ga{QStringLiteral("가"), QStringLiteral("01011110001")};
    const QStringList na{QStringLiteral("나"), QStringLiteral("01011110002"), QStringLiteral("x")};
    const QStringList da{QStringLiteral("다"), QStringLiteral("01011110003")};
    const struct
    {
        int cap;
        bool balanceShort;
        Rows grid;
    } cases[] = {
        {0, true, {titles}},
        {1, true, {titles, ga}},
        {2, true, {titles, ga, {}, na}},
        {3, false, {titles, ga, {}, na, da}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        LinesSheetRows source(lines, int(lines.size()), 3, ImportLimits::kMaxMergeColumns);
        EventPump pump(0);
        MergeSheet sheet = MergeSheet::Read(source, c.cap, pump);
        EXPECT_EQ(sheet.problem, MergeSheet::Problem::None);
        EXPECT_EQ(sheet.balanceShort, c.balanceShort);
        EXPECT_EQ(sheet.columnCount, 3);
        EXPECT_EQ(sheet.titles, titles);
        EXPECT_EQ(RowsOf(sheet.TakeGrid()), c.grid);
        EXPECT_EQ(sheet.grid.RowCount(), 0);
    }
}

} // namespace
