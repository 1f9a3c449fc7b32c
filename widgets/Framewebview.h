#pragma once

#include <QFrame>
#include <QString>

class IBrowser;

// The account pages (sent messages, orders, members, account information) shown inside
// the main window. Each page is posted the logged-in account so that the service knows it.
class TFrameWebview : public QFrame
{
    Q_OBJECT

public:
    explicit TFrameWebview(QWidget* owner = nullptr);

    // The form text "usercode=...&userid=..." with both values percent-encoded (UTF-8).
    static QString AccountPostText(const QString& usercode, const QString& userid);

    // Blank page, loading stopped, browser disabled.
    void ResetPage();
    void LoadMsgList(const QString& usercode, const QString& userid);
    void LoadOrderList(const QString& usercode, const QString& userid);
    void LoadMyUser(const QString& usercode, const QString& userid);
    void LoadMyInfo(const QString& usercode, const QString& userid);
    // Enables the browser and posts the form text as application/x-www-form-urlencoded.
    void NavigatePost(const QString& url, const QString& postText);

    IBrowser* Browser() const { return m_browser; }

private:
    void LoadAccountPage(const QString& path, const QString& usercode, const QString& userid);

    IBrowser* m_browser;
};
