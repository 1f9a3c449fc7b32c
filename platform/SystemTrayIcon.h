#pragma once

#include "TrayIcon.h"

#include <QSystemTrayIcon>


// The tray icon on QSystemTrayIcon. Where the desktop has no notification area (the
// offscreen platform, some window managers) every call does nothing. The desktop is asked
// for its notification area at the first call, not when the icon is made: the question may
// go over the session bus (and start one), which must not hold back the first window.
class SystemTrayIcon : public ITrayIcon
{
    Q_OBJECT

public:
    explicit SystemTrayIcon(QObject* parent = nullptr);

    bool IsAvailable() const override;
    void Show(const QIcon& icon, const QString& toolTip) override;
    void Hide() override;
    void ShowBalloon(const QString& title, const QString& text, int msecs) override;

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    // The icon, made at the first call where the desktop has a notification area; null
    // where it has none.
    QSystemTrayIcon* Icon() const;

    mutable QSystemTrayIcon* m_icon = nullptr;
    mutable bool m_asked = false;
};
