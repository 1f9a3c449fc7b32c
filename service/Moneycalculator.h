#pragma once

#include <QString>

// The balance and the unit prices of the login, in won. Push messages (type 10) cost
// nothing and count as a fixed 50000 messages; any type other than 1, 2, 3 and 10 has no
// price and counts 0.
class MoneyCalculator
{
public:
    static constexpr int kPushCount = 50000;

    MoneyCalculator(double money, double smsPrice, double lmsPrice, double mmsPrice);
    void SetValues(double money, double smsPrice, double lmsPrice, double mmsPrice);

    // "<company>님 의 현재 잔액 : 12,346 (원)" (with the push remark for type 10).
    QString BalanceText(int type, const QString& company) const;
    // The same with the company of the login reply held by the data module.
    QString BalanceText(int type) const;
    int SendableCount(int type) const;
    int RemainingAfter(int type, int count) const;
    // The cost of count messages of the type, subtracted from balance.
    void Deduct(int type, int count, double& balance) const;
    // The cost of count messages of the type, subtracted from the login reply's balance
    // (the calculator's own copy changes at the next SetValues).
    void Deduct(int type, int count) const;

    double Money() const { return m_money; }

    // "#,##0" with "," whatever the locale; the amount is rounded to a whole won.
    static QString FormatAmount(double amount);

private:
    // The price of the type, or 0 when the type has none.
    double PriceOf(int type) const;
    // Messages that money / price - count pays for: 0 below 1, clamped to the int range.
    int CountFor(int type, double count) const;

    double m_money;
    double m_smsPrice;
    double m_lmsPrice;
    double m_mmsPrice;
};
