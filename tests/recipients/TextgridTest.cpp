// The merge grid's storage against a plain list of rows: every edit, growth and removal of
// rows, and the compactions they set off, must leave every text where it was.
#include "Textgrid.h"
#include "TextgridRows.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Rows = QList<QStringList>;

TEST(TextGrid, EditsGrowAndCutRowsWithoutMovingOtherTexts)
{
    TextGrid grid;
    grid.AppendRow(QStringList{QStringLiteral("이름"), QStringLiteral("휴대폰"), QString()});
    grid.AppendRow(QStringList{QStringLiteral("가"), QStringLiteral("01011110001")});
    grid.AppendRow(QStringList{QStringLiteral("나")});
    EXPECT_EQ(grid.CellCount(0), 2); // the empty cell after the last value is not held
    // A row that is not the last one grows: its cells move, the rows after it stay.
    grid.Set(1, 4, QStringLiteral("메모"));
    // An empty text after a row's last cell changes nothing.
    grid.Set(2, 3, QString());
    grid.Set(0, 0, QStringLiteral("성명"));
    EXPECT_EQ(RowsOf(grid), (Rows{{QStringLiteral("성명"), QStringLiteral("휴대폰")},
                                  {QStringLiteral("가"), QStringLiteral("01011110001"), {}, {}, QStringLiteral("메모")},
                                  {QStringLiteral("나")}}));
    EXPECT_TRUE(grid.View(1, 2).isEmpty());
    EXPECT_TRUE(grid.View(1, 9).isEmpty());
    EXPECT_TRUE(grid.View(3, 0).isEmpty());
    EXPECT_TRUE(grid.View(-1, 0).isEmpty());

    grid.CutColumns(2);
    grid.Resize(5); // blank rows
    grid.Set(4, 1, QStringLiteral("x"));
    grid.Set(3, 0, QStringLiteral("y")); // a blank row made before the last one grows
    grid.KeepRows({false, true, false, true}); // no flag for row 4: kept
    EXPECT_EQ(RowsOf(grid), (Rows{{QStringLiteral("가"), QStringLiteral("01011110001")},
                                  {QStringLiteral("y")},
                                  {{}, QStringLiteral("x")}}));
    grid.ClearRow(0);
    grid.RemoveLastRow();
    EXPECT_EQ(RowsOf(grid), (Rows{{}, {QStringLiteral("y")}}));
}

// A cell written with a view of another cell of the same grid, while the pool grows.
TEST(TextGrid, ACellCopiedFromTheGridItself)
{
    TextGrid grid;
    grid.AppendRow(QStringList{QStringLiteral("복사할 글")});
    grid.Resize(2000);
    for (int r = 1; r < 2000; ++r)
        grid.Set(r, r % 3, grid.View(r - 1, (r - 1) % 3));
    EXPECT_EQ(grid.View(1999, 1999 % 3), QStringLiteral("복사할 글"));
}

// Random edits, growth, cuts and removals of rows against a list of rows, many enough that
// the dropped texts and cells are compacted away again and again.
TEST(TextGrid, FollowsAListOfRowsThroughCompactions)
{
    std::mt19937 random(20261214);
    auto below = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
    auto text = [&](int step) {
        // Short texts, empty ones and now and then a long one, so that both the text and the
        // cells pile up garbage.
        const int kind = below(10);
        if (kind == 0)
            return QString();
        if (kind == 1)
            return QString(200 + below(200), QChar(u'가' + below(100)));
        return QStringLiteral("t%1").arg(step);
    };
    TextGrid grid;
    Rows rows;
    for (int r = 0; r < 3000; ++r) {
        QStringList row;
        for (int c = below(4); c > 0; --c)
            row.append(text(r));
        grid.AppendRow(row);
        rows.append(row);
    }
    for (int step = 0; step < 60000; ++step) {
        const int op = below(100);
        if (op < 80) {
            const int r = below(int(rows.size()));
            const int c = below(6);
            const QString value = text(step);
            grid.Set(r, c, value);
            if (c < rows[r].size())
                rows[r][c] = value;
            else if (!value.isEmpty()) {
                rows[r].resize(c + 1);
                rows[r][c] = value;
            }
        } else if (op < 90) {
            const int r = below(int(rows.size()));
            grid.ClearRow(r);
            rows[r].clear();
        } else if (op < 95) {
            std::vector<bool> keep(rows.size());
            Rows kept;
            for (qsizetype r = 0; r < rows.size(); ++r) {
                keep[size_t(r)] = below(3) != 0 || rows.size() < 500;
                if (keep[size_t(r)])
                    kept.append(rows[r]);
            }
            grid.KeepRows(keep);
            rows = kept;
        } else if (op < 98) {
            const int count = std::max(int(rows.size()) + below(400) - 150, 1);
            grid.Resize(count);
            rows.resize(count);
        } else {
            const int columns = 2 + below(4);
            grid.CutColumns(columns);
            for (QStringList& row : rows)
                if (row.size() > columns)
                    row.resize(columns);
        }
        if (step % 1000 == 0)
            ASSERT_EQ(RowsOf(grid), TrimmedRows(rows)) << "step " << step;
    }
    EXPECT_EQ(RowsOf(grid), TrimmedRows(rows));
}

TEST(TextGrid, RoomMadeAheadKeepsTheRows)
{
    TextGrid grid;
    for (int r = 0; r < 100; ++r)
        grid.AppendRow(QStringList{QStringLiteral("홍길동%1").arg(r), QStringLiteral("010%1").arg(r)});
    grid.ReserveLike(100000, 1000);
    grid.ReserveLike(10, 1000); // fewer than held: nothing
    for (int r = 100; r < 5000; ++r)
        grid.AppendRow(QStringList{QStringLiteral("홍길동%1").arg(r), QStringLiteral("010%1").arg(r)});
    ASSERT_EQ(grid.RowCount(), 5000);
    for (int r : {0, 99, 100, 4999}) {
        EXPECT_EQ(grid.View(r, 0), QStringLiteral("홍길동%1").arg(r));
        EXPECT_EQ(grid.View(r, 1), QStringLiteral("010%1").arg(r));
    }
}

} // namespace
