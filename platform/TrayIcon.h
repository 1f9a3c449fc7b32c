#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

// The notification-area icon of the main window.
class ITrayIcon : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ITrayIcon() override = default;

    virtual bool IsAvailable() const = 0;
    virtual void Show(const QIcon& icon, const QString& toolTip) = 0;
    virtual void Hide() = 0;
    virtual void ShowBalloon(const QString& title, const QString& text, int msecs) = 0;

signals:
    // The user left-clicked the icon: the window it stands for is to be restored.
    void RestoreRequested();
};
