#pragma once

#include "service/Moduleselector.h"
#include "widgets/Titlebar.h"

#include <QDialog>
#include <QString>

class PictureButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class TFrmToast;

// The login window. exec() returns 1 once the user is logged in; closing it any other way
// gives 8. On success the data module's login reply holds the session.
class TFrm_Login : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kResultLoggedIn = 1;
    static constexpr int kResultClosed = 8;

    explicit TFrm_Login(QWidget* owner = nullptr);

    // Sends the login and tells whether it succeeded.
    bool RequestLogin();
    // Acts on the login reply: keeps the password for the re-login on success; otherwise
    // asks the refusal question where the edition has one, then shows the service's message.
    bool CheckLoginResult();

    // The window's own message box (messages must be answerable over this modal window).
    TFrmToast* Toast() const { return m_toast; }

    // Escape and the window's close box.
    void reject() override;

public slots:
    void btnOKClick();
    void ButtonExitClick();
    void ImageMiniClick();
    void lbl_pwClick();
    void LabelCompanyClick();
    void CheckBoxIdSaveClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void BuildControls();
    void BuildTop();
    void BuildMain();
    void LoadPictures();
    void ShowToast(const QString& text);
    void OnLoggedIn();
    void ForgetOtherUsersCache();
    void ShowAgreement();

    ModuleSelector m_moduleSelector;
    TFrmToast* m_toast = nullptr;
    bool m_busy = false;
    TitleBar m_titleBar;

    QFrame* PanelTop = nullptr;
    QLabel* ImageTopFrame = nullptr;
    PictureButton* ImageTopLog = nullptr;
    QLabel* LabelVersion = nullptr;
    PictureButton* ImageExit = nullptr;
    PictureButton* ImageMini = nullptr;
    QFrame* PanelMainPanel = nullptr;
    QLabel* ImageTopLogo = nullptr;
    QLabel* ImageTopDiver = nullptr;
    QLineEdit* txtShopID = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* CheckBoxIdSave = nullptr;
    PictureButton* ImageLogin = nullptr;
    QLabel* ImageBottomDiver = nullptr;
    QLabel* lbl_pw = nullptr;
    QLabel* LabelReg = nullptr;
    QLabel* LabelRegTailWord = nullptr;
    QLabel* LabelCompany = nullptr;
    QLabel* ImageDesc = nullptr;
    QLabel* ImageBottom = nullptr;
    QFrame* PanelMainFormBottom = nullptr;
};
