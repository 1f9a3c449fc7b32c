#pragma once

#include <QDialog>
#include <QString>

class IBrowser;
class QCheckBox;
class QFrame;
class QPushButton;

// The stand-alone web window: the event notice at start (with its bottom bar), the terms
// page and the sender-number registration page.
class TFrmWeb : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmWeb(QWidget* owner = nullptr);

    // Opens an address given by the service; only http and https pages are opened
    // (false otherwise, and the window keeps what it shows).
    bool OpenUrl(const QString& url);
    // Enables the browser and posts the form text as application/x-www-form-urlencoded.
    void NavigatePost(const QString& url, const QString& postText);
    // Shows the bar with the hide-for-a-day box and the close button.
    void ShowBottomPanel();

    IBrowser* Browser() const { return m_browser; }

private:
    void FormCreate();
    void CheckBoxHideEventViewOneDayClick(bool checked);
    void RzButton1Click();

    IBrowser* m_browser;
    QFrame* m_panelBottom;
    QCheckBox* m_hideOneDay;
    QPushButton* m_closeButton;
};
