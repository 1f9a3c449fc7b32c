/*
 * Checks MoneyCalculator, which is built from a balance and prices for types 1, 2 and 3, and
 * answers with counts of sendable messages, deductions and a balance line. A count divides the
 * balance, or what is left after a given number of messages, by the type's price and truncates it.
 * Type 10 costs nothing and always counts a fixed amount; types 0 and 4 count and cost nothing.
 */
#include "service/Moneycalculator.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace {

struct CountCase
{
    double money, sms, lms, mms;
    int type;
    int count; // for RemainingAfter; -1: SendableCount
    int expected;
};

class MoneyCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(MoneyCounts, CountsMessagesTheBalancePaysFor)
{
    const CountCase c = GetParam();
    const MoneyCalculator calc(c.money, c.sms, c.lms, c.mms);
    // A negative count in the row selects SendableCount, so one table can cover both methods.
    const int got = c.count < 0 ? calc.SendableCount(c.type) : calc.RemainingAfter(c.type, c.count);
    EXPECT_EQ(got, c.expected);
}

// Worked: 1000 at 20 each pays for 50. After 10 are sent, (1000 - 200) / 20 = 40. A balance of 999
// gives 49.95, truncated to 49. A negative balance gives 0, not a negative count.
INSTANTIATE_TEST_SUITE_P(
    Table, MoneyCounts,
    ::testing::Values(
        CountCase{1000, 20, 30, 200, 1, -1, 50},
        CountCase{1000, 20, 30, 200, 1, 10, 40},
        CountCase{1000, 20, 30, 200, 1, 49, 1},
        CountCase{1000, 20, 30, 200, 1, 50, 0},
        CountCase{999, 20, 30, 200, 1, -1, 49},
        CountCase{999, 20, 30, 200, 1, 49, 0},  // 0.95 left is below 1
        CountCase{25, 20, 30, 200, 2, -1, 0},
        CountCase{1000, 20, 30, 200, 3, -1, 5},
        CountCase{0, 20, 30, 200, 1, -1, 0},
        CountCase{-500, 20, 30, 200, 3, 0, 0},
        // Push pays nothing and always counts 50000, whatever the balance or count.
        CountCase{0, 20, 30, 200, 10, -1, 50000},
        CountCase{-5, 20, 30, 200, 10, 70000, 50000},
        // A type without price counts nothing.
        CountCase{1000, 20, 30, 200, 4, -1, 0},
        CountCase{1000, 20, 30, 200, 0, 3, 0},
        // A price of 0, below 0 or not finite pays for nothing instead of dividing by zero.
        CountCase{1000, 0, 30, 200, 1, -1, 0},
        CountCase{1000, -20, 30, 200, 1, -1, 0},
        CountCase{1000, NAN, 30, 200, 1, -1, 0},
        CountCase{1000, INFINITY, 30, 200, 1, 5, 0},
        // Huge quotients are clamped to the int range.
        CountCase{1e15, 0.001, 30, 200, 1, -1, INT_MAX}));

TEST(MoneyCalculator, DeductTakesTheCostOfTheType)
{
    // Deduct subtracts count times price. Type 3 gives 1000 - 2 * 200 = 600, then type 2 gives 600
    // - 30 * 30 = -300. Types 10 and 4 leave the balance alone.
    const MoneyCalculator calc(1000, 20, 30, 200);
    double balance = 1000;
    calc.Deduct(10, 500, balance);
    EXPECT_EQ(balance, 1000);
    calc.Deduct(3, 2, balance);
    EXPECT_EQ(balance, 600);
    calc.Deduct(4, 9, balance);
    EXPECT_EQ(balance, 600);
    calc.Deduct(2, 30, balance); // may go below zero
    EXPECT_EQ(balance, -300);
}

TEST(MoneyCalculator, BalanceTextFormatsTheAmount)
{
    struct Case
    {
        double money;
        int type;
        QString text;
    };
    // The amount is rounded to a whole number before the thousands separators go in: 12345.6
    // becomes 12,346 and 999.5 becomes 1,000. A minus sign stays in front, and only type 10
    // appends the extra clause.
    const Case cases[] = {
        {12345.6, 10, QStringLiteral("퀼론상사님 의 현재 잔액 : 12,346 (원) , 푸시발송 무제한")},
        {12345.6, 1, QStringLiteral("퀼론상사님 의 현재 잔액 : 12,346 (원)")},
        {0, 4, QStringLiteral("퀼론상사님 의 현재 잔액 : 0 (원)")},
        {1234567890, 2, QStringLiteral("퀼론상사님 의 현재 잔액 : 1,234,567,890 (원)")},
        {-1234, 1, QStringLiteral("퀼론상사님 의 현재 잔액 : -1,234 (원)")},
        {999.5, 1, QStringLiteral("퀼론상사님 의 현재 잔액 : 1,000 (원)")},
        {100, 1, QStringLiteral("퀼론상사님 의 현재 잔액 : 100 (원)")},
    };
    for (const Case& c : cases) {
        const MoneyCalculator calc(c.money, 20, 30, 200);
        EXPECT_EQ(calc.BalanceText(c.type, QStringLiteral("퀼론상사")), c.text);
    }
}

} // namespace
