#include "recipients/Addressgridmodel.h"

#include <gtest/gtest.h>

namespace {

using Col = AddressGridModel::Column;

TEST(AddressGridModel, RecipientLinesSkipRowsWithoutPhoneAndTrimBothCells)
{
    const struct
    {
        QString name, phone;
        std::optional<QString> line;
    } cases[] = {
        {QStringLiteral("홍길동"), QStringLiteral("  01012345678 \t"), QStringLiteral("홍길동=01012345678")},
        {QString(), QStringLiteral("01012345678"), QStringLiteral("=01012345678")},
        {QStringLiteral(" 김 철수 "), QStringLiteral("0701234567"), QStringLiteral("김 철수=0701234567")},
        {QStringLiteral("홍길동"), QString(), std::nullopt},
        {QStringLiteral("홍길동"), QStringLiteral(" \t "), std::nullopt},
        {QStringLiteral("a=b"), QStringLiteral("01011112222"), QStringLiteral("a=b=01011112222")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressGridModel::RecipientLine(c.name, c.phone), c.line) << c.name.toStdString();
}

TEST(AddressGridModel, AnEmptyGridIsOneBlankRowThatTheFirstAddressFills)
{
    AddressGridModel grid;
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.GetAddressCount(), 0);
    EXPECT_TRUE(grid.GetAddressList().isEmpty());

    grid.AddAddress(QStringLiteral("홍길동"), QStringLiteral("01012345678"), AddressGridModel::kTyped);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.Cell(0, Col::SourceColumn), QStringLiteral("직접입력"));
    EXPECT_EQ(grid.Cell(0, Col::DeleteColumn), QStringLiteral("삭제"));

    grid.AddAddress(QString(), QStringLiteral("01099998888"), AddressGridModel::kAddressBook);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.GetAddressList(),
              (QStringList{QStringLiteral("홍길동=01012345678"), QStringLiteral("=01099998888")}));
    QStringList taken = {QStringLiteral("first")};
    grid.AddPhonesTo(taken);
    EXPECT_EQ(taken, (QStringList{QStringLiteral("first"), QStringLiteral("01012345678"), QStringLiteral("01099998888")}));
}

TEST(AddressGridModel, RowsWithoutPhoneAreNotCountedAndDeletingTheOnlyRowBlanksIt)
{
    AddressGridModel grid;
    grid.SetRowCount(3);
    grid.SetExcelRow(0, QStringLiteral("가"), QStringLiteral("01011112222"));
    grid.SetExcelRow(1, QStringLiteral("나"), QString());
    grid.SetExcelRow(2, QStringLiteral("다"), QStringLiteral("01033334444"));
    EXPECT_EQ(grid.Cell(2, Col::SourceColumn), QStringLiteral("엑셀입력"));
    EXPECT_EQ(grid.GetAddressCount(), 2);

    grid.DeleteRow(1);
    grid.DeleteRow(0);
    EXPECT_EQ(grid.rowCount(), 1);
    grid.DeleteRow(0);
    EXPECT_EQ(grid.rowCount(), 1);
    for (int column = 0; column < AddressGridModel::kColumns; ++column)
        EXPECT_TRUE(grid.Cell(0, column).isEmpty()) << column;
    EXPECT_EQ(grid.GetAddressCount(), 0);

    // Zero rows is one row; only the name and the phone are editable.
    grid.SetRowCount(0);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_TRUE(grid.flags(grid.index(0, Col::PhoneColumn)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(grid.flags(grid.index(0, Col::DeleteColumn)), Qt::NoItemFlags);
}

// The grid keeps a phone of digits only as a number and every other text in a shared pool:
// whatever it holds, a cell reads back exactly as it was written, leading zeros, blanks and
// all, and a row is a recipient by its trimmed phone as before.
TEST(AddressGridModel, EveryPhoneReadsBackAsWritten)
{
    const QString phones[] = {
        QStringLiteral("01012345678"), QStringLiteral("0"),     QStringLiteral("000"),
        QStringLiteral("1"),           QStringLiteral("000000000000000000"), // 18 digits: a number still
        QStringLiteral("0101234567890123456"),                               // 19: kept as text
        QStringLiteral(" 01012345678"), QStringLiteral("010-1234-5678"), QStringLiteral("010abc"),
        QStringLiteral("０１０"),       QStringLiteral(" \t "),  QString(),
    };
    AddressGridModel grid;
    grid.SetRowCount(int(std::size(phones)));
    for (int row = 0; row < int(std::size(phones)); ++row)
        grid.SetExcelRow(row, QStringLiteral("이름%1").arg(row), phones[row]);
    QStringList held;
    for (int row = 0; row < int(std::size(phones)); ++row) {
        EXPECT_EQ(grid.Cell(row, Col::PhoneColumn), phones[row]) << row;
        EXPECT_EQ(grid.Cell(row, Col::NameColumn), QStringLiteral("이름%1").arg(row));
        if (!phones[row].trimmed().isEmpty())
            held.append(phones[row].trimmed());
    }
    EXPECT_EQ(grid.GetAddressCount(), held.size());
    QStringList taken;
    grid.AddPhonesTo(taken);
    EXPECT_EQ(taken, held);
    // A phone replaced by text and back by digits.
    grid.SetCell(0, Col::PhoneColumn, QStringLiteral("x"));
    EXPECT_EQ(grid.Cell(0, Col::PhoneColumn), QStringLiteral("x"));
    grid.SetCell(0, Col::PhoneColumn, QStringLiteral("0701112222"));
    EXPECT_EQ(grid.GetAddressList().first(), QStringLiteral("이름0=0701112222"));
}

// An import's batch goes into the grid from a given row: over rows already there, past the
// end (blank rows between), and only as many rows as asked, the rest of the batch left out.
TEST(AddressGridModel, ImportBatchesLandWhereAskedAndOnlyAsManyAsAsked)
{
    ImportedRows batch;
    batch.Add(QStringLiteral("가"), QStringLiteral("01011112222"), 0); // kept as text
    batch.Add(QStringLiteral("나"), QStringLiteral("01033334444"), 101033334444ULL);
    batch.Add(QStringLiteral("다"), QStringLiteral("01055556666"), 101055556666ULL);
    AddressGridModel grid;
    grid.AddAddress(QStringLiteral("old"), QStringLiteral("01000000000"), AddressGridModel::kTyped);
    grid.SetExcelRows(0, batch, 2); // over row 0, then one new row
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.GetAddressList(), (QStringList{QStringLiteral("가=01011112222"), QStringLiteral("나=01033334444")}));
    EXPECT_EQ(grid.Cell(0, Col::SourceColumn), AddressGridModel::kImported);

    batch.KeepFrom(2); // what a flush leaves: the rows not yet settled
    ASSERT_EQ(batch.rows.size(), 1u);
    batch.Add(QStringLiteral("라"), QStringLiteral("010-77"), 0);
    grid.SetExcelRows(3, batch, 5);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.Cell(2, Col::NameColumn), QString());
    EXPECT_EQ(grid.Cell(3, Col::NameColumn), QStringLiteral("다"));
    EXPECT_EQ(grid.Cell(3, Col::PhoneColumn), QStringLiteral("01055556666"));
    EXPECT_EQ(grid.Cell(4, Col::PhoneColumn), QStringLiteral("010-77"));
    EXPECT_EQ(grid.Cell(4, Col::DeleteColumn), AddressGridModel::kDeleteMark);
}

// Texts that are replaced or deleted leave garbage in the pool, which is dropped once it is
// most of it (several times over here): every text still in use survives each such pass.
TEST(AddressGridModel, RewritingAndDeletingRowsKeepsEveryOtherText)
{
    AddressGridModel grid;
    constexpr int kRows = 300;
    grid.SetRowCount(kRows);
    const auto name = [](int row, int round) { return QStringLiteral("%1-%2-").arg(row).arg(round) + QString(200, u'가'); };
    const auto phone = [](int row, int round) { return QStringLiteral("010x%1y%2").arg(row).arg(round); };
    for (int round = 0; round < 8; ++round)
        for (int row = 0; row < kRows; ++row) {
            grid.SetCell(row, Col::NameColumn, name(row, round));
            grid.SetCell(row, Col::PhoneColumn, phone(row, round));
        }
    for (int row = kRows - 1; row >= 0; row -= 2)
        grid.DeleteRow(row);
    grid.SetRowCount(100);
    ASSERT_EQ(grid.rowCount(), 100);
    for (int row = 0; row < 100; ++row) {
        ASSERT_EQ(grid.Cell(row, Col::NameColumn), name(row * 2, 7)) << row;
        ASSERT_EQ(grid.Cell(row, Col::PhoneColumn), phone(row * 2, 7)) << row;
    }
}

TEST(AddressGridModel, WheelMovesByItselfOnlyOutsideTheCurrentPage)
{
    const struct
    {
        bool down;
        int top, row, rows;
        std::optional<std::pair<int, int>> move; // top, row
    } cases[] = {
        {true, 0, 0, 30, std::nullopt},          // row on the first page
        {true, 15, 3, 30, std::make_pair(4, 4)}, // row above the shown page
        {true, 15, 29, 30, std::nullopt},        // last row
        {false, 1, 20, 30, std::make_pair(6, 19)},
        {false, 15, 16, 30, std::nullopt},       // same page
        {false, 0, 2, 30, std::nullopt},         // near the top
    };
    for (const auto& c : cases) {
        const auto move = c.down ? AddressGridWheel::Down(c.top, c.row, c.rows) : AddressGridWheel::Up(c.top, c.row);
        ASSERT_EQ(move.has_value(), c.move.has_value()) << c.down << " " << c.top << " " << c.row;
        if (move) {
            EXPECT_EQ(move->top, c.move->first);
            EXPECT_EQ(move->row, c.move->second);
        }
    }
}

TEST(AddressGridModel, PhoneTypingKeepsDigitsAndDashes)
{
    EXPECT_EQ(FilterPhoneTyping(QStringLiteral("010-1234a")), QStringLiteral("010-1234"));
    EXPECT_EQ(FilterPhoneTyping(QStringLiteral("01x0 12")), QStringLiteral("01012"));
    EXPECT_EQ(FilterPhoneTyping(QStringLiteral("０１０")), QString()); // full-width digits are not digits here
    EXPECT_EQ(FilterPhoneTyping(QStringLiteral("010-1234-5678")), QStringLiteral("010-1234-5678"));
}

} // namespace
