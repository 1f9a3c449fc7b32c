#pragma once

#include "platform/TrayIcon.h"

#include <QSystemTrayIcon>


// The tray icon on QSystemTrayIcon. Where the desktop has no notification area (the
// offscreen platform, some window managers) every call does nothing.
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

    QSystemTrayIcon* m_icon = nullptr;
};
