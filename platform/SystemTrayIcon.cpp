#include "platform/SystemTrayIcon.h"

#include "platform/CodeSite.h"

SystemTrayIcon::SystemTrayIcon(QObject* parent) : ITrayIcon(parent)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(this);
    connect(m_icon, &QSystemTrayIcon::activated, this, &SystemTrayIcon::OnActivated);
}

bool SystemTrayIcon::IsAvailable() const
{
    return m_icon != nullptr;
}

void SystemTrayIcon::Show(const QIcon& icon, const QString& toolTip)
{
    CodeSiteMethod method("SystemTrayIcon::Show");
    if (!m_icon)
        return;
    m_icon->setIcon(icon);
    m_icon->setToolTip(toolTip);
    m_icon->show();
}

void SystemTrayIcon::Hide()
{
    if (m_icon)
        m_icon->hide();
}

void SystemTrayIcon::ShowBalloon(const QString& title, const QString& text, int msecs)
{
    CodeSiteMethod method("SystemTrayIcon::ShowBalloon");
    if (m_icon)
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, msecs);
}

void SystemTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        emit RestoreRequested();
}
