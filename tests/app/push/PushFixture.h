#pragma once

#include "tests/common/GuiTestBase.h"

#include "app/Mainmenuselector.h"
#include "app/Quilpostmain.h"
#include "app/push/Framepush.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"

#include <QJsonObject>
#include <QTableWidget>

// A logged-in main window with the demo account (no event page, no password page) whose
// app has `memberCount` members, switched to push sending: the push frame is docked and
// has listed its first page.
class PushFixture : public GuiTestBase
{
protected:
    // Member i (from 1): code "AM<i>", nickname "회원<i>", a mobile number.
    static devservice::AppMember Member(int i)
    {
        return {QStringLiteral("AM%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("회원%1").arg(i),
                QStringLiteral("0101000%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("2026-10-01 10:00:00")};
    }

    void StartPush(int memberCount, const QList<devservice::AppMember>& extra = {}, const QString& managercode = {})
    {
        Service().setVersion(QStringLiteral("0.0.0.1"), QStringLiteral("0.0.0.1"));
        devservice::Account demo = Demo();
        demo.eventPage = QJsonObject();
        demo.passwd_status = QStringLiteral("N");
        demo.managercode = managercode;
        demo.appMembers.clear();
        for (int i = 1; i <= memberCount; ++i)
            demo.appMembers.append(Member(i));
        demo.appMembers.append(extra);
        Service().setAccount(demo);
        ASSERT_TRUE(StartMainWindow());
        ASSERT_EQ(ProtocolModule->login->code, 200);
        main->m_menuSelector.SelectSendType(MainMenuSelector::kPush);
        frame = qobject_cast<TFramePush*>(main->m_frameDockManager.PushFrame());
        ASSERT_NE(frame, nullptr);
    }

    // Ticks or unticks row `row` as a click on its box does.
    void Tick(int row, bool on = true)
    {
        frame->ListView->item(row, TFramePush::CheckColumn)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    QString Cell(int row, int column) const { return frame->ListView->item(row, column)->text(); }

    TFramePush* frame = nullptr;
};
