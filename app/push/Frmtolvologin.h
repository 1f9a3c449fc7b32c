#pragma once

#include "widgets/Titlebar.h"

#include <QDialog>
#include <QString>

class PictureButton;
class QFrame;
class QLabel;
class QLineEdit;
class TFrmToast;

// The manager login: links the account with the companion manager service, whose phone
// app receives the inquiries and reservations that push messages offer. exec() gives
// kResultLinked once the manager login succeeded (the manager login reply then holds the
// manager account's usercode); every other way out gives kResultClosed. It keeps no id
// and no password.
class TFrmTolvoLogin : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kResultLinked = 1;
    static constexpr int kResultClosed = 8;

    explicit TFrmTolvoLogin(QWidget* owner = nullptr);

    // Sends the manager login and tells whether it succeeded.
    bool RequestManagerLogin();
    // Acts on the reply: on a refusal with its own question (expired, not verified, master
    // account) asks it first, then shows the service's message.
    bool CheckManagerLoginResult();
    // The app store's search page for the manager service's app.
    static QString GetManagerAppStoreUrl();
    static QString HelpText();

    // The window's own message box (its messages must be answerable over this modal window).
    TFrmToast* Toast() const { return m_toast; }

    // Escape and the window's close box.
    void reject() override;

    QFrame* PanelTop = nullptr;
    QLabel* ImageTopFrame = nullptr;
    PictureButton* ImageTopLog = nullptr;
    PictureButton* ImageMini = nullptr;
    PictureButton* ImageExit = nullptr;
    QFrame* PanelMainPanel = nullptr;
    QLabel* ImageTopLogo = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* ImageTopDiver = nullptr;
    QLineEdit* txtShopID = nullptr;
    QLineEdit* txtPassword = nullptr;
    PictureButton* ImageLogin = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* ImageBottomDiver = nullptr;
    QLabel* LabelReg = nullptr;
    QLabel* LabelRegTailWord = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* ImageBottom = nullptr;

public slots:
    void btnOKClick();
    void ButtonExitClick();
    void ImageMiniClick();
    void LabelCompanyClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildTop();
    void BuildMain();
    void FormCreate();
    void FormShow();
    void LoadPictures();

    TFrmToast* m_toast = nullptr;
    TitleBar m_titleBar;
    bool m_busy = false;
};
