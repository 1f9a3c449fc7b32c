#pragma once

#include "tests/common/GuiTestBase.h"

#include "app/Quilpostmain.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QTest>

// A logged-in main window with the demo account, whose address book and opt-out list the
// test seeds: three top groups (two with middle groups), kContacts contacts spread over them
// and kOptOuts opt-out numbers registered over 28 days of November.
class ServiceListsFixture : public GuiTestBase
{
protected:
    static constexpr int kContacts = 300;
    static constexpr int kOptOuts = 1234;

    void SetUp() override
    {
        GuiTestBase::SetUp();
        if (HasFatalFailure())
            return;
        devservice::Account demo = QuietDemo();
        SeedAddressBook(demo);
        SeedOptOut(demo);
        ASSERT_TRUE(StartLoggedIn(demo));
    }

    // Contact i (from 0): "회원001" ..., phone 010 2000 0000 + i; by i % 5 in 단골 and 신규
    // of 고객 (0 and 1, 2), 농장 of 거래처 (3) and 직원 without a middle group (4).
    static void SeedAddressBook(devservice::Account& account)
    {
        account.groups = {
            {QStringLiteral("T1"), QStringLiteral("고객"), QString()},
            {QStringLiteral("T1A"), QStringLiteral("단골"), QStringLiteral("T1")},
            {QStringLiteral("T1B"), QStringLiteral("신규"), QStringLiteral("T1")},
            {QStringLiteral("T2"), QStringLiteral("거래처"), QString()},
            {QStringLiteral("T2A"), QStringLiteral("농장"), QStringLiteral("T2")},
            {QStringLiteral("T3"), QStringLiteral("직원"), QString()},
        };
        account.contacts.clear();
        for (int i = 0; i < kContacts; ++i) {
            static const char* const top[] = {"T1", "T1", "T1", "T2", "T3"};
            static const char* const mid[] = {"T1A", "T1A", "T1B", "T2A", ""};
            devservice::Contact c;
            c.diarycode = QStringLiteral("D%1").arg(i + 1);
            c.parentcode = QLatin1String(top[i % 5]);
            c.midcode = QLatin1String(mid[i % 5]);
            c.name = ContactName(i);
            c.phone = ContactPhone(i);
            c.regdate = QStringLiteral("2026-10-01 09:00:00");
            c.memo1 = QStringLiteral("메모%1").arg(i + 1);
            c.memo2 = i % 2 == 0 ? QStringLiteral("비고") : QString();
            account.contacts.append(c);
        }
    }
    static QString ContactName(int i) { return QStringLiteral("회원%1").arg(i + 1, 3, 10, QLatin1Char('0')); }
    static QString ContactPhone(int i) { return QStringLiteral("010%1").arg(20000000 + i); }

    // Entry i (from 0): 0105 followed by i in seven digits, registered on November 1 + i % 28.
    static void SeedOptOut(devservice::Account& account)
    {
        account.optOut.clear();
        for (int i = 0; i < kOptOuts; ++i)
            account.optOut.append({QStringLiteral("N%1").arg(i + 1), OptOutPhone(i),
                                   QStringLiteral("2026-11-%1 09:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
        account.maxdenydate = QStringLiteral("2026-11-28 09:00:00");
    }
    static QString OptOutPhone(int i) { return QStringLiteral("0105%1").arg(i, 7, 10, QLatin1Char('0')); }

    // The form fields of the last request to an endpoint, "name=value" in order.
    QStringList LastFields(const QString& endpoint) const
    {
        const QList<devservice::RecordedRequest> requests = server.RequestsTo(endpoint);
        QStringList fields;
        if (requests.isEmpty())
            return fields;
        for (const auto& [name, value] : requests.last().fields)
            fields.append(name + QLatin1Char('=') + value);
        return fields;
    }
    QString UserCodeField() const { return QStringLiteral("usercode=") + ProtocolModule->login->usercode; }

    // The user picks an entry of a selector.
    static void Choose(QComboBox* selector, int index)
    {
        selector->setCurrentIndex(index);
        emit selector->activated(index);
    }
    static QStringList Items(const QComboBox* selector)
    {
        QStringList items;
        for (int i = 0; i < selector->count(); ++i)
            items.append(selector->itemText(i));
        return items;
    }

    void SetBalance(double money, double smsPrice)
    {
        ProtocolModule->login->money = money;
        ProtocolModule->login->pay_sms = smsPrice;
        main->RefreshBalance(false);
    }
};
