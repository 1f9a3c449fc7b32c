#include "recipients/Excelutil.h"

#include "recipients/Pastegrid.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <array>

namespace {

using Rows = QList<QStringList>; // columns 0 and 1 of every grid row

// The paste frame's two-column string grid, as a plain table.
class TableGrid : public PasteGrid
{
public:
    int RowCount() const override { return int(m_rows.size()); }
    void SetRowCount(int rows) override { m_rows.resize(std::max(rows, 1)); }
    QString Cell(int row, int column) const override
    {
        return row >= 0 && row < m_rows.size() && column >= 0 && column < 2 ? m_rows.at(row)[size_t(column)] : QString();
    }
    void SetCell(int row, int column, const QString& text) override
    {
        if (row >= 0 && row < m_rows.size() && column >= 0 && column < 2)
            m_rows[row][size_t(column)] = text;
    }
    Rows Texts() const
    {
        Rows rows;
        for (const auto& row : m_rows)
            rows.append({row[0], row[1]});
        return rows;
    }

private:
    QList<std::array<QString, 2>> m_rows{1};
};

QString PasteSummary(int total, int accepted, int invalid, int duplicates)
{
    return CExcelUtil::kPasteDone + QStringLiteral("\n[전체:%1], [정상:%2][잘못된번호:%3] [중복번호:%4]")
                                        .arg(total).arg(accepted).arg(invalid).arg(duplicates);
}

QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

// Pastes into a grid of its own with a balance set per test and the messages collected.
class PasteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CExcelUtil::SetMessageHook([this](const QString& text) { messages.append(text); });
        CExcelUtil::SetBalanceCap([this] { return cap; });
    }
    void TearDown() override
    {
        CExcelUtil::SetMessageHook({});
        CExcelUtil::SetBalanceCap({});
        QGuiApplication::clipboard()->clear();
    }
    int Paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        CExcelUtil util;
        return util.PasteFromClipboard(grid);
    }

    TableGrid grid;
    QStringList messages;
    int cap = 1000;
};

TEST_F(PasteTest, FirstLineDecidesTheOrderAndTheTitleRow)
{
    struct Case
    {
        const char* name;
        QString clipboard;
        int order;
        Rows rows;
        QString summary;
    };
    const QString name = QStringLiteral("이름");
    const QString phone = QStringLiteral("번호");
    const std::vector<Case> cases = {
        {"name first, number with dashes", QStringLiteral("홍길동\t010-1234-5678\n"), 1,
         {{name, phone}, {QStringLiteral("홍길동"), QStringLiteral("01012345678")}}, PasteSummary(1, 1, 0, 0)},
        // A spreadsheet that dropped the leading zero; columns after the second are ignored.
        {"phone first, CR LF, dropped zero", QStringLiteral("1012345678\t가\tmemo\r\n010.2222.3333\t나\r\n"), 2,
         {{phone, name}, {QStringLiteral("01012345678"), QStringLiteral("가")},
          {QStringLiteral("01022223333"), QStringLiteral("나")}},
         PasteSummary(2, 2, 0, 0)},
        {"a bare number is phone first", QStringLiteral("01033334444"), 2,
         {{phone, name}, {QStringLiteral("01033334444"), QString()}}, PasteSummary(1, 1, 0, 0)},
        // The copied caption line is examined like any line: one wrong number, no row.
        {"copied title line", QStringLiteral("번호\t이름\n01011112222\t가"), 2,
         {{phone, name}, {QStringLiteral("01011112222"), QStringLiteral("가")}}, PasteSummary(2, 1, 1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        grid = TableGrid();
        messages.clear();
        EXPECT_EQ(Paste(c.clipboard), c.order);
        EXPECT_EQ(grid.Texts(), c.rows);
        EXPECT_EQ(messages, QStringList{c.summary});
        EXPECT_TRUE(ClipboardText().isEmpty());
    }
}

TEST_F(PasteTest, WrongNumbersDuplicatesAndShortLinesInTheSummary)
{
    // Short lines keep an empty row; wrong numbers and duplicates take their row away. The
    // same number with dashes, dots or blanks is one number.
    const int order = Paste(QStringLiteral("가\t010-1111-2222\n"
                                           "나\t02-123-4567\n"
                                           "x\n"
                                           "다\t010.1111.2222\n"
                                           "라\t010 1111 2222\n"
                                           "마\t011-333-4444\n"
                                           "\n"
                                           "바\tabc\n"));
    EXPECT_EQ(order, 1);
    EXPECT_EQ(grid.Texts(), (Rows{{QStringLiteral("이름"), QStringLiteral("번호")},
                                  {QStringLiteral("가"), QStringLiteral("01011112222")},
                                  {QString(), QString()},
                                  {QStringLiteral("마"), QStringLiteral("0113334444")},
                                  {QString(), QString()}}));
    EXPECT_EQ(messages, QStringList{PasteSummary(8, 2, 4, 2)});
}

TEST_F(PasteTest, SecondPasteAppendsInTheGridsOrderAndCountsItsNumbers)
{
    ASSERT_EQ(Paste(QStringLiteral("가\t01011112222")), 1);
    grid.SetCell(1, 1, QStringLiteral("010-1111-2222 ")); // edited by hand
    messages.clear();

    // Phone first this time: the rows still go name first, under the grid's own title, and
    // the number the grid holds is a duplicate.
    EXPECT_EQ(Paste(QStringLiteral("010-1111-2222\t중복\n01055556666\t새")), 1);
    EXPECT_EQ(grid.Texts(), (Rows{{QStringLiteral("이름"), QStringLiteral("번호")},
                                  {QStringLiteral("가"), QStringLiteral("010-1111-2222 ")},
                                  {QStringLiteral("새"), QStringLiteral("01055556666")}}));
    EXPECT_EQ(messages, QStringList{PasteSummary(2, 1, 0, 1)});

    // A title edited by hand: the filled rows tell the order.
    grid.SetCell(0, 0, QStringLiteral("성명"));
    EXPECT_EQ(Paste(QStringLiteral("01077778888\t끝")), 1);
    EXPECT_EQ(grid.Texts().last(), (QStringList{QStringLiteral("끝"), QStringLiteral("01077778888")}));
}

TEST_F(PasteTest, GridWithNothingBelowItsTitleTakesTheNewOrder)
{
    ASSERT_EQ(Paste(QStringLiteral("가\t02-123-4567")), 1); // the title row only
    EXPECT_EQ(Paste(QStringLiteral("01011112222\t나")), 2);
    EXPECT_EQ(grid.Texts(), (Rows{{QStringLiteral("번호"), QStringLiteral("이름")},
                                  {QStringLiteral("01011112222"), QStringLiteral("나")}}));
}

TEST_F(PasteTest, BalanceLimitsTheLinesExamined)
{
    QString ten;
    for (int i = 0; i < 10; ++i)
        ten += QStringLiteral("n%1\t0101000000%1\n").arg(i);
    cap = 5;
    EXPECT_EQ(Paste(ten), 1);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Cell(5, 1), QStringLiteral("01010000004"));
    EXPECT_EQ(messages, QStringList{PasteSummary(5, 5, 0, 0)});
    EXPECT_TRUE(ClipboardText().isEmpty());

    // Nothing paid for: no line examined, no row added, the clipboard emptied all the same.
    messages.clear();
    cap = 0;
    EXPECT_EQ(Paste(ten), 1);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(messages, QStringList{PasteSummary(0, 0, 0, 0)});
    EXPECT_TRUE(ClipboardText().isEmpty());
}

TEST_F(PasteTest, EmptyClipboardChangesNothing)
{
    ASSERT_EQ(Paste(QStringLiteral("가\t01011112222")), 1);
    const Rows before = grid.Texts();
    messages.clear();

    QGuiApplication::clipboard()->clear();
    CExcelUtil util;
    EXPECT_EQ(util.PasteFromClipboard(grid), 0);
    EXPECT_EQ(Paste(QString()), 0);
    EXPECT_EQ(grid.Texts(), before);
    EXPECT_TRUE(messages.isEmpty());
}

// The paste cleans phones as the file imports do: what CP949 lacks goes, a numeric cell's
// exponent form becomes its digits, a value that is not integral is a wrong number.
TEST_F(PasteTest, PhonesFromWebPagesAndNumericCellsAreCleaned)
{
    EXPECT_EQ(Paste(QStringLiteral("가\t01012345678\u00A0\n"
                                   "나\t\u200B010-1234-5678\n"
                                   "다\t1.098765432E9\n"
                                   "라\t1098765432.5\n")),
              1);
    EXPECT_EQ(grid.Texts(), (Rows{{QStringLiteral("이름"), QStringLiteral("번호")},
                                  {QStringLiteral("가"), QStringLiteral("01012345678")},
                                  {QStringLiteral("다"), QStringLiteral("01098765432")}}));
    EXPECT_EQ(messages, QStringList{PasteSummary(4, 2, 1, 1)});
}

// Half of a surrogate pair on the clipboard never reaches the grid (nor the send file made
// from it): it becomes U+FFFD.
TEST_F(PasteTest, HalfASurrogatePairBecomesReplacementCharacter)
{
    const QString text = QStringLiteral("김") + QChar(0xD83D) + QStringLiteral("\t01012345678\n")
                         + QChar(0xDE00) + QStringLiteral("\U0001F600\t01033334444");
    EXPECT_EQ(Paste(text), 1);
    const QString bad(1, QChar::ReplacementCharacter);
    EXPECT_EQ(grid.Texts(), (Rows{{QStringLiteral("이름"), QStringLiteral("번호")},
                                  {QStringLiteral("김") + bad, QStringLiteral("01012345678")},
                                  {bad + QStringLiteral("\U0001F600"), QStringLiteral("01033334444")}}));
}

} // namespace
