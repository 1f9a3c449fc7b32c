#include "Addressgridmodel.h"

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
