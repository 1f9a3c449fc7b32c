/*
 * Builds and runs the manager login window, a frameless, fixed-size modal dialog whose title bar,
 * logo, id and password boxes, help text and store link are all laid out in code and then given
 * pictures in FormCreate. A login starts from the login picture or from Enter in either box.
 * btnOKClick checks the input with the program's login rules, sends the request through the
 * protocol manager and reads the reply the protocol module then holds. It closes with
 * kResultLinked on code 200. The exit picture, Escape and the close box all end with
 * kResultClosed. A click on the underlined label opens the app store search for the manager app.
 */
#include "app/push/Frmtolvologin.h"

#include "app/Loginrefusal.h"
#include "app/Loginrules.h"
#include "platform/CodeSite.h"
#include "platform/Opener.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responsetolvologin.h"
#include "service/Utilmodule.h"
#include "widgets/Controlmaker.h"
#include "widgets/Dialogseam.h"
#include "widgets/Dragmover.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Both boxes stop at 20 characters, and QLineEdit also cuts longer pasted text to that length.
constexpr int kMaxInputLength = 20;
// The manager service's app in the app store.
const QString kStoreSearchPage = QStringLiteral("https://play.google.com/store/search");
// The store search term; GetManagerAppStoreUrl sends it as the q item of the query.
const QString kManagerAppPackage = QStringLiteral("kr.co.tolvo.dorabel");

} // namespace

using ControlMaker::MakeButton;
using ControlMaker::MakeEdit;
using ControlMaker::MakeLabel;
using ControlMaker::MakePanel;
using ControlMaker::SetPicture;

// The window is frameless, so the title bar built in BuildTop and the drag areas set up in
// BuildControls take the place of the system caption. The size is fixed because every control is
// placed at absolute coordinates inside 766 by 686.
TFrmTolvoLogin::TFrmTolvoLogin(QWidget* owner) : QDialog(owner, Qt::Window | Qt::FramelessWindowHint)
{
    CodeSiteMethod guard("TFrmTolvoLogin::TFrmTolvoLogin");
    setObjectName(QStringLiteral("FrmTolvoLogin"));
    setWindowTitle(QStringLiteral("도라벨 로그인"));
    setFixedSize(766, 686);
    setModal(true);
    m_toast = new TFrmToast(this);
    BuildControls();
    // FormCreate needs the controls made by BuildControls, because it hands pictures to them and
    // styles PanelTop.
    FormCreate();
}

// The numbered help shown in Label1. Blank lines split it into paragraphs, and the word wrap set
// in BuildMain breaks the long lines.
QString TFrmTolvoLogin::HelpText()
{
    return QStringLiteral(
        "1. 기존 도라벨 계정이 존재 하시면 해당 계정으로 로그인 하시기 바라며 계정이 없을 경우 회원가입 해주시기 "
        "바랍니다.\n\n2. 도라벨 연동을 하시면 고객과 소통이 가능해집니다.\n\n3. 고객이 푸시 메시지를 받은 후 '문의 "
        "하기'를 할 경우 도라벨 App에 게시글에 문의 내용이 등록되고 푸시 알림을 해줍니다.\n게시글에 댓글을 통해 "
        "고객과 소통이 가능합니다.\n\n4. 고객이 푸시 메시지를 받은 후 '예약 하기'를 할 경우 도라벨 App 에 일정에 "
        "해당 날짜로 고객 메시지와 함께 저장되며 \n도라벨 App 를 설치 하시면 해당 날짜에 푸시 알림을 자동으로 "
        "해줍니다.");
}

// Adds two query items to the store search page: the package name as q and Korean as hl.
// FullyEncoded percent-encodes anything that may not stand in a URL, so the text can go straight
// to the web opener.
QString TFrmTolvoLogin::GetManagerAppStoreUrl()
{
    QUrl url(kStoreSearchPage);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), kManagerAppPackage);
    query.addQueryItem(QStringLiteral("hl"), QStringLiteral("ko"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// The top is built first because BuildTop fills PanelTop, which the drag install below needs.
// After that, dragging either the title strip or the main panel moves the window. The link label
// gets an event filter because a QLabel has no click signal.
void TFrmTolvoLogin::BuildControls()
{
    BuildTop();
    BuildMain();
    for (QWidget* area : {static_cast<QWidget*>(PanelTop), static_cast<QWidget*>(PanelMainPanel)})
        DragMover::Install(area);
    LabelReg->setCursor(Qt::PointingHandCursor);
    LabelReg->installEventFilter(this);
    // The login picture and Enter in either edit box all lead to btnOKClick, where m_busy stops
    // overlapping logins.
    connect(ImageLogin, &PictureButton::clicked, this, &TFrmTolvoLogin::btnOKClick);
    connect(ImageExit, &PictureButton::clicked, this, &TFrmTolvoLogin::ButtonExitClick);
    connect(ImageMini, &PictureButton::clicked, this, &TFrmTolvoLogin::ImageMiniClick);
    connect(txtShopID, &QLineEdit::returnPressed, this, &TFrmTolvoLogin::btnOKClick);
    connect(txtPassword, &QLineEdit::returnPressed, this, &TFrmTolvoLogin::btnOKClick);
}

// One hint serves both the minimise and the exit picture. Place lays out the 766-wide strip with
// the two pictures at its right edge, 32 pixels apart. HandOut then writes the widgets it made
// into this dialog's members, so PanelTop and the pictures are usable only after this call.
void TFrmTolvoLogin::BuildTop()
{
    const QString hint = QStringLiteral("종료하기");
    m_titleBar = TitleBar::Place(this, {.miniHint = hint, .exitHint = hint},
                                 {.width = 766, .mini = QRect(700, 6, 25, 25), .exit = QRect(732, 6, 25, 25)});
    m_titleBar.HandOut(
        {.panel = &PanelTop, .frame = &ImageTopFrame, .logo = &ImageTopLog, .mini = &ImageMini, .exit = &ImageExit});
}

// Lays out the main panel below the 37-pixel title strip, from y 37 to 686. The two edit boxes and
// the login picture share the column that starts at x 173, and the picture spans both box rows (y
// 178 to 250).
void TFrmTolvoLogin::BuildMain()
{
    PanelMainPanel = MakePanel(this, "PanelMainPanel", QRect(0, 37, 766, 649));
    ImageTopLogo = MakeLabel(PanelMainPanel, "ImageTopLogo", QString(), QRect(173, 24, 420, 90));
    Label3 = MakeLabel(PanelMainPanel, "Label3", QStringLiteral("도라벨"), QRect(173, 118, 420, 30));
    Label3->setAlignment(Qt::AlignCenter);
    QFont heading = Label3->font();
    heading.setPixelSize(20);
    heading.setBold(true);
    Label3->setFont(heading);
    ImageTopDiver = MakeLabel(PanelMainPanel, "ImageTopDiver", QString(), QRect(63, 156, 640, 3));

    txtShopID = MakeEdit(PanelMainPanel, "txtShopID", QString(), QRect(173, 178, 300, 34));
    txtShopID->setMaxLength(kMaxInputLength);
    txtShopID->setPlaceholderText(QStringLiteral("아이디"));
    txtPassword = MakeEdit(PanelMainPanel, "txtPassword", QString(), QRect(173, 216, 300, 34));
    txtPassword->setMaxLength(kMaxInputLength);
    txtPassword->setPlaceholderText(QStringLiteral("비밀번호"));
    txtPassword->setEchoMode(QLineEdit::Password);
    ImageLogin = MakeButton(PanelMainPanel, "ImageLogin", QString(), QRect(481, 178, 112, 72));

    Label2 = MakeLabel(PanelMainPanel, "Label2", QStringLiteral("* 고객과 소통하기위해 도라벨와 연동을 하셔야 합니다."),
                       QRect(173, 260, 420, 20));
    Label2->setStyleSheet(QStringLiteral("color: #D03030;"));
    ImageBottomDiver = MakeLabel(PanelMainPanel, "ImageBottomDiver", QString(), QRect(63, 292, 640, 3));
    LabelReg = MakeLabel(PanelMainPanel, "LabelReg", QStringLiteral("도라벨 안드로이 앱"), QRect(173, 306, 130, 20));
    QFont link = LabelReg->font();
    link.setUnderline(true);
    link.setBold(true);
    LabelReg->setFont(link);
    LabelReg->setStyleSheet(QStringLiteral("color: #2060C0;"));
    // adjustSize gives the link label the width of its text, so the tail word placed next starts 6
    // pixels past its right edge, whatever width the font produces.
    LabelReg->adjustSize();
    LabelRegTailWord = MakeLabel(PanelMainPanel, "LabelRegTailWord", QStringLiteral("바로가기!"),
                                 QRect(LabelReg->geometry().right() + 6, 306, 100, 20));
    Label1 = MakeLabel(PanelMainPanel, "Label1", HelpText(), QRect(63, 340, 640, 250));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageBottom = MakeLabel(PanelMainPanel, "ImageBottom", QString(), QRect(0, 609, 766, 40));
}

// The PanelTop style is keyed to that object name, so it colours only the strip itself and not the
// frames inside it.
void TFrmTolvoLogin::FormCreate()
{
    CodeSiteMethod guard("TFrmTolvoLogin::FormCreate");
    setResult(kResultClosed);
    LoadPictures();
    PanelTop->setStyleSheet(QStringLiteral("QFrame#PanelTop { background-color: #E0E0E0; }"));
}

// ImageLogin gets one picture and an empty second name. The four decorative labels are filled
// through SetPicture, which is given this method's name.
void TFrmTolvoLogin::LoadPictures()
{
    const QString where = QStringLiteral("TFrmTolvoLogin::LoadPictures");
    m_titleBar.LoadPictures(where);
    ImageLogin->SetPictures(QStringLiteral("BTN_LOGIN"), QString());
    SetPicture(ImageTopLogo, "BG_LOGIN_TITLE", where);
    SetPicture(ImageTopDiver, "BG_LOGIN_LINE_TOP", where);
    SetPicture(ImageBottomDiver, "BG_LOGIN_LINE_BOT", where);
    SetPicture(ImageBottom, "BG_LOGIN_BOTTOM", where);
}

// The base class shows the window first, so it has a screen and a geometry when FormShow centres
// it.
void TFrmTolvoLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Centres the window on the available area of its screen. Example: for a 1920x1040 area at the
// origin the centre is (959,519), and the dialog's centre is (382,342), so the window moves to
// (577,177). With no screen the window stays where it is. When an id is already typed, the caret
// goes to the password box.
void TFrmTolvoLogin::FormShow()
{
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    raise();
    activateWindow();
    if (!txtShopID->text().isEmpty() && txtPassword->isEnabled())
        txtPassword->setFocus();
}

// Only a left-button release on the link label opens the store, and returning true keeps the label
// from seeing that release. Every other object and event goes on to QDialog.
bool TFrmTolvoLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabelReg && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        LabelCompanyClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmTolvoLogin::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the edit boxes (it logs in).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Escape and all other keys go on to QDialog, whose Escape handling calls reject.
    QDialog::keyPressEvent(event);
}

// Escape and the close box land here, so they give the same result as the exit picture.
void TFrmTolvoLogin::reject() { done(kResultClosed); }

void TFrmTolvoLogin::btnOKClick()
{
    CodeSiteMethod guard("TFrmTolvoLogin::btnOKClick");
    // The request's wait keeps the window responsive; a second Enter must not start
    // another login meanwhile.
    if (m_busy)
        return;
    m_busy = true;
    try {
        // The input check runs before any request. When LoginRules returns a non-empty message,
        // the message is shown and nothing is sent.
        const QString message = LoginRules::InputMessage(txtShopID->text(), txtPassword->text());
        if (!message.isEmpty())
            m_toast->ShowMessage(message);
        else if (RequestManagerLogin())
            done(kResultLinked);
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("TFrmTolvoLogin::btnOKClick"), e);
    }
    // The flag is cleared after the try block, so a login that threw (the exception is logged
    // under this method's name) still leaves the button usable for another try.
    m_busy = false;
}

// ManagerLogin does not return the reply. CheckManagerLoginResult reads it from the protocol
// module afterwards, so the two calls must stay in this order.
bool TFrmTolvoLogin::RequestManagerLogin()
{
    CodeSiteMethod guard("TFrmTolvoLogin::RequestManagerLogin");
    // The id and password go exactly as typed; the request makes them ANSI text.
    ProtocolManager::ManagerLogin(this, txtShopID->text(), txtPassword->text());
    return CheckManagerLoginResult();
}

// Code 200 is the only success. Any other code is looked up in the login rules, and a non-empty
// question is asked through LoginRefusal before the toast shows the reply's own message. The
// result is then false, so the window stays open for another try.
bool TFrmTolvoLogin::CheckManagerLoginResult()
{
    CodeSiteMethod guard("TFrmTolvoLogin::CheckManagerLoginResult");
    const ResponseTolvoLogin& reply = *ProtocolModule->managerLogin;
    CodeSite::Send(QStringLiteral("manager login code"), reply.code);
    if (reply.code == 200)
        return true;
    // The same questions as the program's own login, in every edition.
    const QString question = LoginRules::RefusalQuestion(reply.code, false);
    if (!question.isEmpty())
        LoginRefusal::Ask(this, question);
    m_toast->ShowMessage(reply.msg);
    return false;
}

// The exit picture gives the same result as Escape and the close box.
void TFrmTolvoLogin::ButtonExitClick() { done(kResultClosed); }

void TFrmTolvoLogin::ImageMiniClick() { showMinimized(); }

// Opens the store search built by GetManagerAppStoreUrl; the dialog stays open.
void TFrmTolvoLogin::LabelCompanyClick()
{
    CodeSiteMethod guard("TFrmTolvoLogin::LabelCompanyClick");
    Opener::OpenWebUrl(GetManagerAppStoreUrl());
}
