/*
 * Shows the tray icon through a QSystemTrayIcon made only when first needed: Icon() asks once
 * whether a notification area exists and remembers the answer, and Show and ShowBalloon go through
 * it. A left click comes back as RestoreRequested.
 */
#include "SystemTrayIcon.h"

#include "CodeSite.h"

SystemTrayIcon::SystemTrayIcon(QObject* parent) : ITrayIcon(parent)
{
}

QSystemTrayIcon* SystemTrayIcon::Icon() const
{
    // The answer is kept from the first call, so a notification area that appears later is never
    // used.
    if (m_asked)
        return m_icon;
    m_asked = true;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr;
    auto* self = const_cast<SystemTrayIcon*>(this);
    m_icon = new QSystemTrayIcon(self);
    connect(m_icon, &QSystemTrayIcon::activated, self, &SystemTrayIcon::OnActivated);
    return m_icon;
}

bool SystemTrayIcon::IsAvailable() const
{
    return Icon() != nullptr;
}

void SystemTrayIcon::Show(const QIcon& icon, const QString& toolTip)
{
    CodeSiteMethod method("SystemTrayIcon::Show");
    QSystemTrayIcon* tray = Icon();
    if (!tray)
        return;
    tray->setIcon(icon);
    tray->setToolTip(toolTip);
    tray->show();
}

void SystemTrayIcon::Hide()
{
    // Uses the member directly rather than Icon(), so hiding never starts the question to the
    // desktop.
    if (m_icon)
        m_icon->hide();
}

void SystemTrayIcon::ShowBalloon(const QString& title, const QString& text, int msecs)
{
    CodeSiteMethod method("SystemTrayIcon::ShowBalloon");
    if (QSystemTrayIcon* tray = Icon())
        tray->showMessage(title, text, QSystemTrayIcon::Information, msecs);
}

void SystemTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        emit RestoreRequested();
}
