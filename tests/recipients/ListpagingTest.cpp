/*
 * Checks ListPaging's helpers for page counts, page labels, a restored page choice, row numbers
 * and thousands-separated counts, and checks CheckListModel. CheckListModel puts a check-box
 * column 0 in front of the data, so display column c shows the row's value c - 1. Rows are ticked
 * through setData with the check-state role, as the view does on a click.
 */
#include "recipients/Listpaging.h"
#include "recipients/Checklistmodel.h"

#include <gtest/gtest.h>

namespace {

TEST(ListPagingTest, PagesFollowTheTotal)
{
    struct Case
    {
        int total;
        int pageSize;
        int pages;
    };
    // Non-positive totals give no pages, and a partial last page counts as a page: 1234 at 500 per
    // page is two full pages plus 234, so 3 pages.
    const Case cases[] = {
        {0, 20, 0},    {-3, 20, 0},  {1, 20, 1},    {20, 20, 1},  {21, 20, 2},  {41, 20, 3},
        {11, 500, 1},  {500, 500, 1}, {501, 500, 2}, {1234, 500, 3}, {60000, 20, 3000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListPaging::PageCount(c.total, c.pageSize), c.pages) << c.total << "/" << c.pageSize;
    EXPECT_EQ(ListPaging::PageItems(3),
              (QStringList{QStringLiteral("1페이지"), QStringLiteral("2페이지"), QStringLiteral("3페이지")}));
    EXPECT_TRUE(ListPaging::PageItems(0).isEmpty());
}

TEST(ListPagingTest, RestoredSelectionStaysOnAPageThatExists)
{
    // The first argument is the earlier page index and the second the new page count. An index
    // that no longer fits goes to the last page; no pages, or no earlier choice, gives -1.
    EXPECT_EQ(ListPaging::RestoredIndex(2, 5), 2);
    EXPECT_EQ(ListPaging::RestoredIndex(5, 5), 4); // one page fewer: the last one
    EXPECT_EQ(ListPaging::RestoredIndex(9, 3), 2); // several fewer: still the last one
    EXPECT_EQ(ListPaging::RestoredIndex(0, 1), 0);
    EXPECT_EQ(ListPaging::RestoredIndex(3, 0), -1);
    EXPECT_EQ(ListPaging::RestoredIndex(-1, 4), -1); // nothing was selected
}

TEST(ListPagingTest, NumbersAndCountsUseTheDesignedFormats)
{
    // The number is page * pageSize + row + 1, so (2, 500, 233) gives 1000 + 233 + 1 = 1234. A
    // negative page counts as the first: (-1, 20, 4) gives 5.
    EXPECT_EQ(ListPaging::RowNumber(0, 20, 0), 1);
    EXPECT_EQ(ListPaging::RowNumber(2, 20, 0), 41);
    EXPECT_EQ(ListPaging::RowNumber(2, 500, 233), 1234);
    EXPECT_EQ(ListPaging::RowNumber(-1, 20, 4), 5);
    EXPECT_EQ(ListPaging::FormatCount(0), QStringLiteral("0"));
    EXPECT_EQ(ListPaging::FormatCount(999), QStringLiteral("999"));
    EXPECT_EQ(ListPaging::FormatCount(1234), QStringLiteral("1,234"));
    EXPECT_EQ(ListPaging::FormatCount(1234567), QStringLiteral("1,234,567"));
}

TEST(CheckListModelTest, ShowsValuesBehindTheCheckBoxColumnAndKeepsHiddenOnes)
{
    // Two titles give three columns with the check box in front, so each row's third value has no
    // column but is still held.
    CheckListModel model({QStringLiteral("번호"), QStringLiteral("수신거부 번호")});
    model.SetColumnAlignment(2, Qt::AlignCenter);
    model.AppendRows({{QStringLiteral("1"), QStringLiteral("01011112222"), QStringLiteral("X1")},
                      {QStringLiteral("2"), QStringLiteral("01033334444"), QStringLiteral("X2")}});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("번호"));
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.index(0, 0).data().isValid());
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("01033334444"));
    EXPECT_EQ(model.index(1, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    EXPECT_EQ(model.Value(1, 2), QStringLiteral("X2")); // not shown, still held
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
}

TEST(CheckListModelTest, TicksAsTheUserDoesAndRemovesTickedRows)
{
    CheckListModel model({QStringLiteral("번호")});
    for (int i = 1; i <= 5; ++i)
        model.AppendRow({QString::number(i)});
    // The view sets the check state through the model as a click does.
    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(3, 0), Qt::Checked, Qt::CheckStateRole));
    // Only column 0 takes a check state; other columns refuse it.
    EXPECT_FALSE(model.setData(model.index(3, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.CheckedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // Ticked rows 1 and 3 are passed in descending order; with them removed, no ticked row is
    // left.
    model.RemoveRows({3, 1});
    EXPECT_EQ(model.AllValues(), (QList<QStringList>{{QStringLiteral("1")}, {QStringLiteral("3")}, {QStringLiteral("5")}}));
    EXPECT_EQ(model.CheckedCount(), 0);

    model.SetAllChecked(true);
    EXPECT_EQ(model.CheckedCount(), 3);
    model.AppendRow({QStringLiteral("6")});
    EXPECT_FALSE(model.IsChecked(3)); // new rows come unticked
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
