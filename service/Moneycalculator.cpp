/*
 * Works out how many messages of each type the balance pays for, formats won amounts, and
 * subtracts the cost of sent messages. PriceOf maps types 1 to 3 to the stored prices, and
 * CountFor turns balance and price into a clamped count; SendableCount and RemainingAfter both
 * come down to CountFor. The BalanceText and Deduct overloads without a balance argument reach the
 * login reply through ProtocolModule: with no data module they use an empty company name or do
 * nothing.
 */
#include "service/Moneycalculator.h"

#include "service/Protocolmod.h"
#include "service/Responselogin.h"

#include <climits>
#include <cmath>

namespace {
// The push type skips every price check and counts kPushCount whatever the balance.
constexpr int kPush = 10;
} // namespace

MoneyCalculator::MoneyCalculator(double money, double smsPrice, double lmsPrice, double mmsPrice)
{
    SetValues(money, smsPrice, lmsPrice, mmsPrice);
}

void MoneyCalculator::SetValues(double money, double smsPrice, double lmsPrice, double mmsPrice)
{
    m_money = money;
    m_smsPrice = smsPrice;
    m_lmsPrice = lmsPrice;
    m_mmsPrice = mmsPrice;
}

double MoneyCalculator::PriceOf(int type) const
{
    switch (type) {
    case 1: return m_smsPrice;
    case 2: return m_lmsPrice;
    case 3: return m_mmsPrice;
    default: return 0;
    }
}

int MoneyCalculator::CountFor(int type, double count) const
{
    if (type == kPush)
        return kPushCount;
    const double price = PriceOf(type);
    // A price of 0, below 0 or not finite pays for nothing (no division by zero).
    if (!(m_money > 0) || !(price > 0) || !std::isfinite(price) || !std::isfinite(m_money))
        return 0;
    // Example: money 1000, price 30, count 10 gives 33.33 - 10 = 23.33, so 23 more messages.
    const double d = m_money / price - count;
    // A count above what the money pays makes d negative; this maps it, and anything under one
    // message, to 0.
    if (!(d >= 1))
        return 0;
    // Clamped before the cast, because converting a double beyond the int range is undefined.
    if (d >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(d);
}

int MoneyCalculator::SendableCount(int type) const { return CountFor(type, 0); }

int MoneyCalculator::RemainingAfter(int type, int count) const { return CountFor(type, count); }

void MoneyCalculator::Deduct(int type, int count, double& balance) const
{
    // Unknown types, push included, cost 0 and leave balance as it was; no rounding is applied.
    balance -= static_cast<double>(count) * PriceOf(type);
}

QString MoneyCalculator::FormatAmount(double amount)
{
    // A currency value keeps four decimal places; "#,##0" then rounds half away from zero.
    const double currency = std::round(amount * 10000.0) / 10000.0;
    // Example: 12345.6 becomes 12346 and -0.5 becomes -1, because llround rounds halves away from
    // zero.
    const long long whole = std::llround(currency);
    QString digits = QString::number(whole < 0 ? -whole : whole);
    // Commas go in from the right on the unsigned digits: "1234567" gets one at 4 and then at 1,
    // giving "1,234,567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

QString MoneyCalculator::BalanceText(int type, const QString& company) const
{
    const QString amount = FormatAmount(m_money);
    if (type == kPush)
        return QStringLiteral("%1님 의 현재 잔액 : %2 (원) , 푸시발송 무제한").arg(company, amount);
    return QStringLiteral("%1님 의 현재 잔액 : %2 (원)").arg(company, amount);
}

QString MoneyCalculator::BalanceText(int type) const
{
    const QString company = ProtocolModule ? ProtocolModule->login->company : QString();
    return BalanceText(type, company);
}

void MoneyCalculator::Deduct(int type, int count) const
{
    if (ProtocolModule)
        Deduct(type, count, ProtocolModule->login->money);
}
