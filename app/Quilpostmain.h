#pragma once

#include "app/Composevalues.h"
#include "app/Mainmenuselector.h"
#include "app/Updatechecker.h"
#include "recipients/Denyutil.h"
#include "service/Inistore.h"
#include "service/Moduleselector.h"
#include "widgets/Framedockmanager.h"
#include "widgets/Titlebar.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class ITrayIcon;
class MainWindowDoor;
class PictureAttachment;
class QObject;
class MoneyCalculator;
class PictureButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
struct SendOutcome;
struct SendSources;
class QToolButton;
class TFormMsgPreview;
class TFrmMyMsg;
class TFrmToast;
class TFrm_Event;
class TFrm_Login;

// The program's frame: it owns the message box, the frame dock manager, the settings and
// the picture module, runs the start-up (resource library, settings, version check, modal
// login, menus, pictures, balance, event page, sender numbers) and keeps the session on
// screen: balance, counters, sender numbers, auto-logout and logout.
class TFrm_Main : public QWidget
{
    Q_OBJECT
    // The main window's own parts: its menu rows and its side of the door.
    friend class MainMenuSelector;
    friend class MainWindowDoor;

public:
    explicit TFrm_Main(QWidget* parent = nullptr);
    ~TFrm_Main() override;

    // The start-up sequence. False when the program must end (no resource library, an
    // update is being installed, the login was cancelled).
    bool FormCreate();
    // The part of the start-up the frames need, without the version check and the login:
    // settings, picture module, balance arithmetic, message box, pictures, the address frame
    // docked. Tests of a single frame or window start here.
    void PrepareFrames();

    static QString GetIniFileName() { return QStringLiteral("Quilpost.ini"); }

    // The program's message box: a plain message that stays until the user closes it.
    void ShowToast(const QString& message, int ignored = 7500);
    void RefreshBalance(bool warnIfShort);
    // The version label at the bottom, with a note after it.
    void ShowVersion(const QString& note);
    void LoadSenderPhoneList();
    void ShowRegisterSenderPhone();
    static QString MakeAppWebUrl(const QString& base);
    static bool IsDigits(const QString& text);
    // The recipient count of the active send tab.
    int RecipientCountOfActiveTab() const;

    // Members other windows read.
    FrameDockManager m_frameDockManager;
    UpdateChecker m_updateChecker;
    MoneyCalculator* m_moneyCalculator = nullptr;
    TFrmToast* m_toast = nullptr;
    TFrm_Event* m_eventPopup = nullptr;
    MainMenuSelector m_menuSelector;
    bool m_isSendView = false;
    QStringList* m_excelColumnList = nullptr;
    QString m_lastMemoText;
    QString m_attachedImageName;
    bool m_hasNameField = false;
    ModuleSelector m_moduleSelector;
    // The opt-out cache; made with the window, it loads the cache file.
    DenyUtil m_denyUtil;

    // Puts another notification-area icon in place of the one the window made: the window's
    // tray entry and its balloons go to it from then on. It must live as long as the window.
    void SetTrayIcon(ITrayIcon* tray) { TrayIcon = tray; }

    // The minutes the auto-logout counts down from.
    int AutoLogoutMinutes() const { return m_autoLogoutMinutes; }
    int AutoLogoutCounter() const { return m_autoLogoutCounter; }

    // Compose area (Quilpostmaincompose.cpp).
    void ShowMemoPlaceholder();
    void ClearMemoPlaceholder();
    static QString SanitizeMemoText(const QString& text);
    static QString GetMemoPlaceholderText();
    // The memo's Tag: its byte count, or the placeholder mark.
    int MemoTag() const;
    void SetMemoTag(int tag);
    // Sets the memo text as the program does (caret at the start); the change rules apply.
    void SetMemoText(const QString& text);

    // What other windows may ask of this one.
    MainWindowDoor& Door() { return *m_door; }

    // The send (Quilpostmainsend.cpp): the compose area as one value, the frames of the
    // active tab, and what a finished send changes here.
    ComposeValues ReadComposeValues() const;
    SendSources ActiveSendSources();
    // Lets go of the attached MMS picture: its name, the upload's file, the button's look
    // and its local copy.
    void ReleaseAttachedPicture();
    // The attach button's work (app/compose).
    PictureAttachment& Attachment() { return *m_pictureAttachment; }
    // The saved-message store and the preview window: the ones program start made, else
    // made here on first use (owned by this window).
    TFrmMyMsg* MyMsgWindow();
    TFormMsgPreview* MsgPreviewWindow();

public slots:
    void ImageExitClick();
    void ImageMiniClick();
    void ImageRefreshClick();
    void ImageLogoutClick();
    void ImageSenderRefreshClick();
    void EditSenderChange(int index);
    void CheckBoxReservedClick();
    void CheckBoxSplitClick();
    void EditSplitMinuteChange();
    void EditSplitCountChange();
    void TimerAutoLogoutTimer();
    void EditAutoLogoutMinChange();
    void EditAutoLogoutMinReturn();
    void LabelStateClick();
    void TrayIconRestoreApp();
    void ImageSendSMSClick();
    void onRightMenuClick();
    void onTabMenuClicked();
    void ImageMenuLogoClick();
    void RzToolbarButton1Click();
    void ImageChageClick();
    void ImageDenyClick();
    void OpenNoticePage();

    // Compose area handlers.
    void MemoContentsChange();
    bool MemoContentsKeyPress(int key);
    void MemoContentsEnter();
    void MemoContentsExit();
    void EditTitleEnter();
    bool EditTitleKeyDown(int key);
    void btnSetNameClick();
    void CheckBoxDenyNumberClick();
    void ImageDeleteKeyWordClick();
    void lblInputToggleClick();
    void lblInputToggleMouseEnter();
    void lblInputToggleMouseLeave();
    void btnSelectSpecialCharClick();
    void btnSaveSMSClick();
    void btnIventoryClick();
    void btnAttachImageClick();
    void btnAttachImageMouseEnter();
    void ImagePreviewClick();
    void CutMemoToSms();
    // The send command.
    void btnSendMsgClick();

signals:
    // SMS was chosen as the message type: the compose area cuts its text to the SMS limit.
    void SmsTypeChosen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildTopPanel();
    void BuildMenuPanels();
    void BuildComposeColumn();
    void BuildRecipientColumn();
    void BuildBottomPanel();
    void WireControls();
    void WireCompose();
    void InitModules();
    void initForm();
    void CheckCompanyType();
    void ApplyPanelLook();
    void LoadSkinImages();
    void InitResDll();
    void SyncClockWithServer();
    void ApplyAutoLogoutSetting();
    void CheckEventUrl();
    void CheckPasswordStatus();
    void destroyForm();
    void DestroyValues();
    // The modal login; madeAhead, a login window the caller made already, is shown (and freed)
    // instead of a new one. True when the user logged in.
    bool ShowLoginModal(TFrm_Login* madeAhead = nullptr);
    void ShowSenderPage(bool reloadAfter);
    void ShowShortBalance();
    void KeepDigitsOnly(QLineEdit* edit);
    void ImportDroppedFile(const QString& path);
    void PasteIntoPasteFrame();
    void ApplySendOutcome(const SendOutcome& outcome);

    // Registered first and unregistered first: nothing reaches a half-made or half-gone window.
    std::unique_ptr<MainWindowDoor> m_door;
    std::unique_ptr<PictureAttachment> m_pictureAttachment;
    // The compose controls' event router; detached before the window is taken apart.
    QObject* m_composeEvents = nullptr;
    IniStore m_iniStore;
    int m_autoLogoutMinutes = 60;
    int m_autoLogoutCounter = 60;
    QPoint m_lastCursor;
    bool m_senderChanging = false;
    // The last load of the sender numbers got no list from the service.
    bool m_senderListFailed = false;
    bool m_loginOpen = false;
    bool m_memoRewriting = false;
    bool m_memoSetByProgram = false;
    int m_inputToggleTag = 0;
    bool m_sending = false;
    // Every "<title>" token the merge tab's column boxes have put into the memo since the
    // window was made. Clearing that tab or leaving it forgets the columns, not the text: a
    // send that will not fill such a token still asks about it.
    QStringList m_insertedMergeTokens;
    TitleBar m_titleBar;

    // Controls, named as the window's designer named them; each bears its name as its object
    // name. Only the main window's own parts reach them: other windows go through the door.
    QFrame* PanelTop = nullptr;
    QLabel* ImageTopFrame = nullptr;
    PictureButton* ImageMini = nullptr;
    PictureButton* ImageExit = nullptr;
    PictureButton* ImageTopLog = nullptr;
    QLabel* LabelState = nullptr;
    QToolButton* RzToolbarButton1 = nullptr;
    QLineEdit* EditAutoLogoutMin = nullptr;
    QFrame* PanelMenuLeft = nullptr;
    PictureButton* ImageMenuLogo = nullptr;
    PictureButton* ImageSendSMS = nullptr;
    PictureButton* ImageSendLMS = nullptr;
    PictureButton* ImageSendMMS = nullptr;
    PictureButton* ImageSendPush = nullptr;
    QFrame* PanelMenuRight = nullptr;
    PictureButton* ImagePayResult = nullptr;
    PictureButton* ImagePaySearch = nullptr;
    PictureButton* ImagePayCharge = nullptr;
    PictureButton* ImageAddress = nullptr;
    PictureButton* ImageSetting = nullptr;
    QFrame* PanelMain = nullptr;
    QFrame* PanelMainLeft = nullptr;
    QLabel* ImagePhoneBackground = nullptr;
    QLineEdit* EditTitle = nullptr;
    QPlainTextEdit* MemoContents = nullptr;
    QLabel* lblInputToggle = nullptr;
    PictureButton* ImageDeleteKeyWord = nullptr;
    PictureButton* btnAttachImage = nullptr;
    QLabel* LabelByte = nullptr;
    QLabel* Label90ByeDesc = nullptr;
    PictureButton* btnSelectSpecialChar = nullptr;
    PictureButton* btnSetName = nullptr;
    PictureButton* btnSaveSMS = nullptr;
    PictureButton* btnIventory = nullptr;
    QCheckBox* CheckBoxDenyNumber = nullptr;
    PictureButton* ImageDeny = nullptr;
    QComboBox* EditSender = nullptr;
    PictureButton* ImageSenderRefresh = nullptr;
    QCheckBox* CheckBoxReserved = nullptr;
    QDateEdit* DateTimePicker = nullptr;
    QComboBox* ComboBoxHour = nullptr;
    QComboBox* ComboBoxMinute = nullptr;
    QCheckBox* CheckBoxSplit = nullptr;
    QLineEdit* EditSplitMinute = nullptr;
    QLineEdit* EditSplitCount = nullptr;
    QFrame* PanelMainRight = nullptr;
    QFrame* PanelRightTop = nullptr;
    PictureButton* ImageTabSend = nullptr;
    PictureButton* ImageTabExcepMerge = nullptr;
    PictureButton* ImageExcelPaste = nullptr;
    QFrame* PanelRightAddress = nullptr;
    QFrame* PanelRightBottom = nullptr;
    PictureButton* btnSendMsg = nullptr;
    QCheckBox* CheckBoxAutoSaveMsg = nullptr;
    QCheckBox* CheckBoxForcePush = nullptr;
    QCheckBox* chkDupSend = nullptr;
    QFrame* RzPanelProgress = nullptr;
    QLabel* LabelSendCount = nullptr;
    QLabel* LabelLeftCount = nullptr;
    QLabel* LabelRemainCount = nullptr;
    PictureButton* ImagePreview = nullptr;
    QFrame* PanelBottom = nullptr;
    PictureButton* ImageBottom = nullptr;
    QLabel* LabelVer = nullptr;
    PictureButton* ImageRefresh = nullptr;
    PictureButton* ImageLogout = nullptr;
    PictureButton* ImageChage = nullptr;
    QLabel* LabelUserCashInfo = nullptr;
    QLineEdit* EditFake = nullptr;
    QTimer* TimerAutoLogout = nullptr;
    QTimer* TimerNetworkCheck = nullptr;
    QTimer* TimerToast = nullptr;
    ITrayIcon* TrayIcon = nullptr;
};

extern TFrm_Main* Frm_Main;
