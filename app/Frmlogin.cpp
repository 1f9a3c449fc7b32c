#include "app/Frmlogin.h"

#include "widgets/Controlmaker.h"
#include "widgets/Dialogseam.h"

#include "app/Frmweb.h"
#include "app/Loginrefusal.h"
#include "app/Loginrules.h"
#include "platform/Browser.h"
#include "platform/CodeSite.h"
#include "platform/Opener.h"
#include "recipients/Denyutil.h"
#include "service/Deployment.h"
#include "service/Inimodule.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Systemutil.h"
#include "service/Utilmodule.h"
#include "widgets/Dragmover.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"
#include "widgets/Titlebar.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <optional>

namespace {

using ControlMaker::MakeButton;
using ControlMaker::MakeEdit;
using ControlMaker::MakeLabel;
using ControlMaker::MakePanel;

// A picture the resource library lacks leaves the control empty; the window still works.
void SetPicture(QLabel* control, const char* name)
{
    ControlMaker::SetPicture(control, name, QStringLiteral("TFrm_Login::LoadPictures"));
}

const QString kSaveIdChecked = QStringLiteral("login_save_id_checked");
const QString kLastLoginId = QStringLiteral("lastloginid");
const QString kMaxDenyDate = QStringLiteral("maxdentdate");

constexpr int kMaxInputLength = 20;
constexpr int kWebEngineLoadDelayMs = 500;

// The settings' way of writing a flag: -1 for true, 0 for false.
QString FlagText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

// Reads a stored flag as the settings wrote it (a number, 0 meaning false) or as a word;
// anything else leaves the box as it is.
std::optional<bool> ParseFlag(const QString& text)
{
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    if (isNumber)
        return number != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace

TFrm_Login::TFrm_Login(QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::FramelessWindowHint)
{
    CodeSiteMethod guard("TFrm_Login::TFrm_Login");
    setObjectName(QStringLiteral("Frm_Login"));
    setWindowTitle(QStringLiteral("로그인"));
    setFixedSize(766, 712);
    setModal(true);
    m_toast = new TFrmToast(this);
    BuildControls();
    FormCreate();
}

void TFrm_Login::BuildControls()
{
    BuildTop();
    BuildMain();
    for (QWidget* area : {static_cast<QWidget*>(PanelTop), static_cast<QWidget*>(PanelMainPanel)})
        DragMover::Install(area);
    for (QLabel* link : {lbl_pw, LabelCompany, LabelReg}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    connect(ImageLogin, &PictureButton::clicked, this, &TFrm_Login::btnOKClick);
    connect(ImageExit, &PictureButton::clicked, this, &TFrm_Login::ButtonExitClick);
    connect(ImageMini, &PictureButton::clicked, this, &TFrm_Login::ImageMiniClick);
    connect(txtShopID, &QLineEdit::returnPressed, this, &TFrm_Login::btnOKClick);
    connect(txtPassword, &QLineEdit::returnPressed, this, &TFrm_Login::btnOKClick);
    connect(CheckBoxIdSave, &QCheckBox::clicked, this, &TFrm_Login::CheckBoxIdSaveClick);
}

void TFrm_Login::BuildTop()
{
    const QString hint = QStringLiteral("종료하기");
    m_titleBar = TitleBar::Place(this, {.miniHint = hint, .exitHint = hint},
                                 {.width = 766, .logo = QRect(10, 5, 150, 27), .mini = QRect(700, 6, 25, 25),
                                  .exit = QRect(732, 6, 25, 25)});
    m_titleBar.HandOut(
        {.panel = &PanelTop, .frame = &ImageTopFrame, .logo = &ImageTopLog, .mini = &ImageMini, .exit = &ImageExit});
    LabelVersion = MakeLabel(PanelTop, "LabelVersion", QString(), QRect(160, 12, 120, 16));
}

void TFrm_Login::BuildMain()
{
    PanelMainPanel = MakePanel(this, "PanelMainPanel", QRect(0, 37, 766, 675));
    // The pictures' places have the pictures' sizes (the title 420 x 90, the dividers and the
    // description 640 wide), centred on the window: a smaller place shows only a picture's
    // top-left part, which cut the longer editions' titles short.
    ImageTopLogo = MakeLabel(PanelMainPanel, "ImageTopLogo", QString(), QRect(173, 24, 420, 90));
    ImageTopDiver = MakeLabel(PanelMainPanel, "ImageTopDiver", QString(), QRect(63, 118, 640, 3));

    txtShopID = MakeEdit(PanelMainPanel, "txtShopID", QStringLiteral("아이디"), QRect(233, 140, 184, 34));
    txtShopID->setMaxLength(kMaxInputLength);
    txtPassword = MakeEdit(PanelMainPanel, "txtPassword", QStringLiteral("비밀번호"), QRect(233, 178, 184, 34));
    txtPassword->setMaxLength(kMaxInputLength);
    txtPassword->setEchoMode(QLineEdit::Password);

    CheckBoxIdSave = ControlMaker::Make<QCheckBox>(PanelMainPanel, "CheckBoxIdSave", QRect(233, 224, 150, 22));
    CheckBoxIdSave->setText(QStringLiteral("아이디 저장"));
    CheckBoxIdSave->setChecked(true);

    // The login picture stands beside the two boxes, as high as both together.
    ImageLogin = MakeButton(PanelMainPanel, "ImageLogin", QString(), QRect(421, 140, 112, 72));

    ImageBottomDiver = MakeLabel(PanelMainPanel, "ImageBottomDiver", QString(), QRect(63, 345, 640, 3));
    lbl_pw = MakeLabel(PanelMainPanel, "lbl_pw", QStringLiteral("아이디 / 비밀번호 찾기"), QRect(233, 360, 200, 20));
    LabelReg = MakeLabel(PanelMainPanel, "LabelReg", QStringLiteral("계정"), QRect(233, 390, 30, 20));
    LabelRegTailWord =
        MakeLabel(PanelMainPanel, "LabelRegTailWord", QStringLiteral("이 아직 없으세요?"), QRect(263, 390, 120, 20));
    // "계정" (a link of its own) and the rest of the sentence read as one line of text.
    LabelReg->resize(LabelReg->sizeHint().width(), LabelReg->height());
    LabelRegTailWord->setGeometry(LabelReg->geometry().right() + 1, LabelReg->y(),
                                  LabelRegTailWord->sizeHint().width(), LabelReg->height());
    LabelCompany = MakeLabel(PanelMainPanel, "LabelCompany", QStringLiteral("회원가입 바로가기"), QRect(400, 390, 133, 20));
    LabelCompany->setToolTip(QStringLiteral("회원가입 홈페이지로 이동"));
    ImageDesc = MakeLabel(PanelMainPanel, "ImageDesc", QString(), QRect(63, 420, 640, 170));
    ImageBottom = MakeLabel(PanelMainPanel, "ImageBottom", QString(), QRect(0, 595, 766, 40));
    PanelMainFormBottom = MakePanel(PanelMainPanel, "PanelMainFormBottom", QRect(0, 635, 766, 40));
}

void TFrm_Login::FormCreate()
{
    CodeSiteMethod guard("TFrm_Login::FormCreate");
    if (IniMod) {
        const QString saveChecked = IniMod->ReadPreference(kSaveIdChecked, QString());
        if (!saveChecked.isEmpty()) {
            if (const auto flag = ParseFlag(saveChecked))
                CheckBoxIdSave->setChecked(*flag);
        }
        // The saved id comes back whatever the box says: unticking only stops saving.
        txtShopID->setText(IniMod->LoadId());
    }
    setResult(kResultClosed);
    if (m_moduleSelector.IsZepra()) {
        for (QWidget* control : {static_cast<QWidget*>(lbl_pw), static_cast<QWidget*>(LabelRegTailWord),
                                 static_cast<QWidget*>(LabelReg), static_cast<QWidget*>(LabelCompany),
                                 static_cast<QWidget*>(ImageDesc)})
            control->hide();
    }
    LabelVersion->setText(QStringLiteral("V.") + GetFileVersionString());
    LoadPictures();
    LabelVersion->adjustSize();
    LabelVersion->move(ImageTopLog->geometry().right() + 1, LabelVersion->y());
    PanelTop->setStyleSheet(QStringLiteral("QFrame#PanelTop { background-color: #E0E0E0; }"));
    PanelMainFormBottom->setStyleSheet(QStringLiteral("QFrame#PanelMainFormBottom { background-color: #F4F4F4; }"));
}

void TFrm_Login::LoadPictures()
{
    // A picture the resource library lacks costs a button its look only (PictureButton).
    m_titleBar.LoadPictures(QStringLiteral("TFrm_Login::LoadPictures"));
    ImageLogin->SetPictures(QStringLiteral("BTN_LOGIN"), QString());
    SetPicture(ImageTopLogo, "BG_LOGIN_TITLE");
    SetPicture(ImageTopDiver, "BG_LOGIN_LINE_TOP");
    SetPicture(ImageBottomDiver, "BG_LOGIN_LINE_BOT");
    SetPicture(ImageDesc, "BG_LOGIN_DESC");
    SetPicture(ImageBottom, "BG_LOGIN_BOTTOM");
}

void TFrm_Login::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
    // The web engine loads while the user types, so that the web pages after the login do
    // not hold the main window back; not before the window has had time to show itself.
    QTimer::singleShot(kWebEngineLoadDelayMs, this, [] { BrowserFactory::LoadInBackground(); });
}

void TFrm_Login::FormShow()
{
    CodeSiteMethod guard("TFrm_Login::FormShow");
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    raise();
    activateWindow();
    if (!txtShopID->text().isEmpty() && txtPassword->isEnabled())
        txtPassword->setFocus();
    if (m_moduleSelector.IsBrandEdition())
        lbl_pw->hide();
}

bool TFrm_Login::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lbl_pw) {
            lbl_pwClick();
            return true;
        }
        if (watched == LabelCompany || watched == LabelReg) {
            LabelCompanyClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Login::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the edit boxes (it logs in); the dialog's own Enter handling would
    // press a default button of the message box and close the message it just showed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrm_Login::reject()
{
    done(kResultClosed);
}

void TFrm_Login::btnOKClick()
{
    CodeSiteMethod guard("TFrm_Login::btnOKClick");
    // The request's wait keeps the window responsive; a second Enter must not start
    // another login meanwhile.
    if (m_busy)
        return;
    m_busy = true;
    try {
        const QString message = LoginRules::InputMessage(txtShopID->text(), txtPassword->text());
        if (!message.isEmpty())
            ShowToast(message);
        else if (RequestLogin())
            OnLoggedIn();
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("TFrm_Login::btnOKClick"), e);
    }
    m_busy = false;
}

bool TFrm_Login::RequestLogin()
{
    CodeSiteMethod guard("TFrm_Login::RequestLogin");
    // The id and password go exactly as typed; the request makes them ANSI text.
    ProtocolManager::login(this, txtShopID->text(), txtPassword->text());
    return CheckLoginResult();
}

bool TFrm_Login::CheckLoginResult()
{
    CodeSiteMethod guard("TFrm_Login::CheckLoginResult");
    ResponseLogin& reply = *ProtocolModule->login;
    CodeSite::Send(QStringLiteral("login code"), reply.code);
    if (reply.code == 200) {
        // Kept in memory only, for the main window's re-login.
        reply.userpw = txtPassword->text();
        return true;
    }
    const QString question = LoginRules::RefusalQuestion(reply.code, m_moduleSelector.IsBrandEdition());
    if (!question.isEmpty())
        LoginRefusal::Ask(this, question);
    ShowToast(reply.msg);
    return false;
}

void TFrm_Login::OnLoggedIn()
{
    CodeSiteMethod guard("TFrm_Login::OnLoggedIn");
    const QString id = txtShopID->text();
    if (IniMod) {
        if (CheckBoxIdSave->isChecked())
            IniMod->SaveId(id);
        if (LoginRules::IsAnotherUser(id, IniMod->ReadPreference(kLastLoginId, QString())))
            ForgetOtherUsersCache();
        IniMod->WritePreference(kLastLoginId, id);
    }
    done(kResultLoggedIn);
}

void TFrm_Login::ForgetOtherUsersCache()
{
    CodeSiteMethod guard("TFrm_Login::ForgetOtherUsersCache");
    // The cache and its date belong to the previous user: the next filtered send then finds
    // no cache and fetches the new user's whole list.
    const QString path = GetMyDocumentsPath(DenyUtil::GetDenyListFileName());
    if (QFile::exists(path) && !QFile::remove(path))
        CodeSite::SendError(QStringLiteral("Opt-out cache could not be deleted: ") + path);
    IniMod->WritePreference(kMaxDenyDate, QString());
}

void TFrm_Login::ShowToast(const QString& text)
{
    m_toast->ShowMessage(text);
}

void TFrm_Login::ButtonExitClick()
{
    done(kResultClosed);
}

void TFrm_Login::ImageMiniClick()
{
    showMinimized();
}

void TFrm_Login::lbl_pwClick()
{
    CodeSiteMethod guard("TFrm_Login::lbl_pwClick");
    Opener::OpenWebUrl(MakeFindPwUrl(m_moduleSelector.GetHomeUrl()));
}

void TFrm_Login::LabelCompanyClick()
{
    CodeSiteMethod guard("TFrm_Login::LabelCompanyClick");
    ShowAgreement();
}

void TFrm_Login::ShowAgreement()
{
    CodeSiteMethod guard("TFrm_Login::ShowAgreement");
    if (!m_moduleSelector.IsCaldor()) {
        Opener::OpenWebUrl(MakeAgreeUrl(m_moduleSelector.GetHomeUrl()));
        return;
    }
    // Caldor shows the terms inside the program, from the main site over plain http.
    TFrmWeb web(nullptr);
    web.OpenUrl(MakeAppAgreeUrl(QStringLiteral("http://") + Deployment::MainHttpHost()));
    DialogSeam::Exec(web);
}

void TFrm_Login::CheckBoxIdSaveClick()
{
    if (IniMod)
        IniMod->WritePreference(kSaveIdChecked, FlagText(CheckBoxIdSave->isChecked()));
}
