/*
 * Tests the MoneyCalculator methods that take one argument and work on the login reply held by the
 * global ProtocolModule. BalanceText takes the company from that login and the amount from the
 * calculator. Deduct lowers the login's money and leaves the calculator's own Money as it was.
 */
#include "service/Moneycalculator.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The one-argument forms work on the login reply that the data module holds.
class ResponseBalance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<TProtocolModule>();
        // SetUp publishes the module through ProtocolModule before any calculator is used, and
        // TearDown clears the pointer before the module is destroyed so that it never dangles.
        ProtocolModule = module.get();
        module->login->company = QStringLiteral("하늘꽃집");
        module->login->money = 1000;
    }
    void TearDown() override
    {
        ProtocolModule = nullptr;
        module.reset();
    }
    std::unique_ptr<TProtocolModule> module;
};

TEST_F(ResponseBalance, BalanceTextTakesTheCompanyOfTheLogin)
{
    const MoneyCalculator calc(12345.6, 20, 30, 200);
    EXPECT_EQ(calc.BalanceText(1), QStringLiteral("하늘꽃집님 의 현재 잔액 : 12,346 (원)"));
    EXPECT_EQ(calc.BalanceText(10), QStringLiteral("하늘꽃집님 의 현재 잔액 : 12,346 (원) , 푸시발송 무제한"));
}

TEST_F(ResponseBalance, DeductChangesTheLoginBalanceNotTheCalculator)
{
    const MoneyCalculator calc(1000, 20, 30, 200);
    // Type 3 charges the fourth constructor price, so 1000 − 2 × 200 = 600. Types 10 and 4 charge
    // nothing. Type 1 charges the second price, so 600 − 40 × 20 = −200, and the balance may go
    // negative.
    calc.Deduct(3, 2);
    EXPECT_DOUBLE_EQ(module->login->money, 600);
    calc.Deduct(10, 500);
    calc.Deduct(4, 5);
    EXPECT_DOUBLE_EQ(module->login->money, 600);
    calc.Deduct(1, 40);
    EXPECT_DOUBLE_EQ(module->login->money, -200);
    EXPECT_DOUBLE_EQ(calc.Money(), 1000);
}

} // namespace
