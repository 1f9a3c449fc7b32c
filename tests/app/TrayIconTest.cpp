#include "platform/SystemTrayIcon.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Without a notification area (the offscreen platform) the tray icon does nothing at all.
TEST(SystemTrayIconTest, WithoutANotificationAreaEveryCallIsHarmless)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a notification area";
    SystemTrayIcon tray;
    QSignalSpy restore(&tray, &ITrayIcon::RestoreRequested);
    EXPECT_FALSE(tray.IsAvailable());
    tray.Show(QIcon(), QStringLiteral("퀼론"));
    tray.ShowBalloon(QStringLiteral("퀼론"), QStringLiteral("발송이 끝났습니다."), 3000);
    tray.Hide();
    EXPECT_EQ(restore.count(), 0);
}
