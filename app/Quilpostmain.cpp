/*
 * Builds and runs the main window. The constructor lays out every control at fixed pixel positions
 * and wires its signals. FormCreate then runs the start-up in a set order: resource library check,
 * modules, version check, form set-up, login and the post-login steps. It returns false whenever
 * the start must stop. MainMenuSelector, the door and the frame dock manager all work on this
 * window's public controls. The login response held by ProtocolModule feeds most post-login steps,
 * and the destructor, destroyForm and DestroyValues undo the start-up.
 */
#include "app/Quilpostmain.h"

#include "app/Frmevent.h"
#include "app/Frmlogin.h"
#include "app/Frmweb.h"
#include "app/Mainwindowdoor.h"
#include "app/Programstart.h"
#include "app/compose/Pictureattachment.h"
#include "app/push/Framepush.h"
#include "platform/CodeSite.h"
#include "platform/Opener.h"
#include "platform/SystemTrayIcon.h"
#include "recipients/Frameaddressmanage.h"
#include "recipients/Frameexcelpaste.h"
#include "recipients/Frameexcelsendmode.h"
#include "service/Inimodule.h"
#include "service/Moneycalculator.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Systemutil.h"
#include "service/Utilmodule.h"
#include "widgets/Controlmaker.h"
#include "widgets/Dialogseam.h"
#include "widgets/Dragmover.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"
#include "widgets/Standardtexts.h"
#include "widgets/Titlebar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

#include <algorithm>
#include <exception>
#include <memory>

// The destructor clears this pointer only while it still points at the window being destroyed.
TFrm_Main* Frm_Main = nullptr;

namespace {

// Every field has a fixed width, so texts in this format sort in time order; SyncClockWithServer
// compares them as strings for that reason.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kMissingLibrary = QStringLiteral(
    "설치 경로에 QuillonRes.dll 파일(중요 파일)이 없습니다.\n\n홈페이지 방문 후 프로그램 다운로드 후\n재설치 부탁드립니다.");
const QString kClockBehind = QStringLiteral(
    "고객님 컴퓨터 현재 시간이 잘못 설정되어 있습니다.\n날짜 및 시간 변경을 하시기 바랍니다.");

using ControlMaker::Make;

using ControlMaker::MakeLabel;

// Auto-fill is needed for the Window colour that SetPanelColour sets to be painted at all.
QFrame* MakePanel(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* panel = ControlMaker::MakePanel(parent, name, bounds);
    panel->setAutoFillBackground(true);
    return panel;
}

// The tag defaults to 0; the type and page buttons pass their selector codes or page indexes.
PictureButton* MakePicture(QWidget* parent, const char* name, int x, int y, int tag = 0)
{
    auto* picture = Make<PictureButton>(parent, name);
    picture->move(x, y);
    picture->SetTag(tag);
    return picture;
}

void SetPanelColour(QWidget* panel, const QColor& colour)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
}

void SetFontColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A date and time as the service writes them; invalid when the text does not read as one.
QDateTime ReadDateTime(const QString& text)
{
    // The text is trimmed first and the ISO form is the fallback. A text that matches neither
    // stays invalid, and callers take that as no date.
    QDateTime when = QDateTime::fromString(text.trimmed(), kDateTimeFormat);
    if (!when.isValid())
        when = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return when;
}

// The main window opens in the middle of the screen's free area; on a screen smaller than
// the window its top-left corner stays on the screen, so the title bar can be dragged.
void CentreOnScreen(QWidget& window)
{
    // Falls back to the primary screen; with no screen at all, the window keeps its position.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // For a free area of 1920 by 1040 at the origin, a 920 by 760 window goes to (500, 140). On an
    // 800 by 600 area, the offsets (-60, -80) are clamped to (0, 0).
    window.move(std::max(area.left(), area.left() + (area.width() - window.width()) / 2),
                std::max(area.top(), area.top() + (area.height() - window.height()) / 2));
}

} // namespace

TFrm_Main::TFrm_Main(QWidget* parent)
    : QWidget(parent),
      m_door(std::make_unique<MainWindowDoor>(*this)),
      m_pictureAttachment(std::make_unique<PictureAttachment>(*m_door))
{
    setObjectName(QStringLiteral("Frm_Main"));
    // Frameless: the title bar is drawn by TitleBar, and moving is done through the drag handles
    // set up in WireControls.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The absolute layout assumes this size: the rows at 0, 37, 101 and 731, with the bottom row
    // 29 high, end exactly at 760.
    setFixedSize(920, 760);
    CentreOnScreen(*this);
    QFont font(QStringLiteral("나눔바른고딕"));
    font.setPixelSize(11);
    setFont(font);
    // Drops are refused until FormCreate finishes the post-login steps.
    setAcceptDrops(false);
    // The selector must be attached before LoadSkinImages calls its Select methods.
    m_menuSelector.Attach(this);
    BuildControls();
    WireControls();
    WireCompose();
}

TFrm_Main::~TFrm_Main()
{
    // The child widgets go only after this body and the members: a focus change while they
    // go (the memo losing the focus of a visible window) must not reach the compose handlers
    // or the door of a window whose own part is already gone.
    m_door.reset();
    // The compose event object is deleted and the memo disconnected before any child goes, so no
    // late signal reaches a handler.
    delete m_composeEvents;
    m_composeEvents = nullptr;
    disconnect(MemoContents, nullptr, this, nullptr);
    // The parentless toast and event popup are not children and must be deleted here.
    destroyForm();
    DestroyValues();
    if (Frm_Main == this)
        Frm_Main = nullptr;
}

void TFrm_Main::BuildControls()
{
    BuildTopPanel();
    BuildMenuPanels();
    PanelMain = MakePanel(this, "PanelMain", QRect(0, 101, 920, 630));
    BuildComposeColumn();
    BuildRecipientColumn();
    BuildBottomPanel();
    EditFake = Make<QLineEdit>(this, "EditFake");
    // An off-screen edit that only serves as a focus target, as in SelectTopMenu.
    EditFake->setGeometry(-200, -200, 20, 20);
    TimerAutoLogout = Make<QTimer>(this, "TimerAutoLogout");
    // One tick per minute; the auto-logout counter is kept in minutes.
    TimerAutoLogout->setInterval(60000);
    TimerNetworkCheck = Make<QTimer>(this, "TimerNetworkCheck");
    TimerNetworkCheck->setInterval(5000);
    TimerToast = Make<QTimer>(this, "TimerToast");
    // Parented to the window, so the tray icon goes with it.
    TrayIcon = new SystemTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
}

void TFrm_Main::BuildTopPanel()
{
    // The logo and the buttons take their pictures' sizes.
    m_titleBar = TitleBar::Place(
        this, {.miniHint = QStringLiteral("창 최소화하기"), .exitHint = QStringLiteral("종료하기")},
        {.width = 920, .logo = QRect(0, 0, 0, 0), .mini = QRect(852, 7, 0, 0), .exit = QRect(884, 7, 0, 0)});
    // HandOut fills these members with the title bar's parts, which WireControls and
    // LoadSkinImages use afterwards.
    m_titleBar.HandOut(
        {.panel = &PanelTop, .frame = &ImageTopFrame, .logo = &ImageTopLog, .mini = &ImageMini, .exit = &ImageExit});
    PanelTop->setAutoFillBackground(true);
    LabelState = MakeLabel(PanelTop, "LabelState", QStringLiteral("분 후 자동로그아웃됨"), QRect(676, 10, 130, 18));
    QFont underlined = LabelState->font();
    underlined.setUnderline(true);
    LabelState->setFont(underlined);
    LabelState->setCursor(Qt::PointingHandCursor);
    EditAutoLogoutMin = Make<QLineEdit>(PanelTop, "EditAutoLogoutMin");
    EditAutoLogoutMin->setGeometry(640, 8, 32, 20);
    EditAutoLogoutMin->setAlignment(Qt::AlignRight);
    // The 60 shown here matches the fallback used in ApplyAutoLogoutSetting.
    EditAutoLogoutMin->setText(QStringLiteral("60"));
    EditAutoLogoutMin->setToolTip(QStringLiteral("시간 변경 후 엔터 키를 누르시면 자동로그아웃 시간변경됨"));
    RzToolbarButton1 = Make<QToolButton>(PanelTop, "RzToolbarButton1");
    RzToolbarButton1->setGeometry(812, 7, 24, 24);
    RzToolbarButton1->setText(QStringLiteral("?"));
    RzToolbarButton1->setToolTip(QStringLiteral("도움말 페이지 이동"));
}

void TFrm_Main::BuildMenuPanels()
{
    PanelMenuLeft = MakePanel(this, "PanelMenuLeft", QRect(0, 37, 363, 64));
    ImageMenuLogo = MakePicture(PanelMenuLeft, "ImageMenuLogo", 0, 0);
    ImageSendSMS = MakePicture(PanelMenuLeft, "ImageSendSMS", 150, 0, MainMenuSelector::kSms);
    ImageSendSMS->setToolTip(QStringLiteral("단문문자"));
    ImageSendLMS = MakePicture(PanelMenuLeft, "ImageSendLMS", 220, 0, MainMenuSelector::kLms);
    ImageSendLMS->setToolTip(QStringLiteral("장문문자"));
    ImageSendMMS = MakePicture(PanelMenuLeft, "ImageSendMMS", 290, 0, MainMenuSelector::kMms);
    ImageSendMMS->setToolTip(QStringLiteral("멀티 미디어(사진포함) 문자전송"));
    // The push button takes the MMS button's place and starts hidden.
    ImageSendPush = MakePicture(PanelMenuLeft, "ImageSendPush", 290, 0, MainMenuSelector::kPush);
    ImageSendPush->setToolTip(QStringLiteral("푸시 문자 전송"));
    ImageSendPush->hide();

    PanelMenuRight = MakePanel(this, "PanelMenuRight", QRect(363, 37, 557, 64));
    const char* names[] = {"ImagePayResult", "ImagePaySearch", "ImagePayCharge", "ImageAddress", "ImageSetting"};
    PictureButton** targets[] = {&ImagePayResult, &ImagePaySearch, &ImagePayCharge, &ImageAddress, &ImageSetting};
    // The tags 0 to 4 follow the order that SelectTopMenu indexes by, at x positions 8, 116, 224,
    // 332 and 440.
    for (int tag = 0; tag < 5; ++tag)
        *targets[tag] = MakePicture(PanelMenuRight, names[tag], 8 + tag * 108, 0, tag);
}

void TFrm_Main::BuildComposeColumn()
{
    PanelMainLeft = MakePanel(PanelMain, "PanelMainLeft", QRect(0, 0, 334, 630));
    ImagePhoneBackground = Make<QLabel>(PanelMainLeft, "ImagePhoneBackground");
    ImagePhoneBackground->setGeometry(0, 0, 334, 430);
    ImagePhoneBackground->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    EditTitle = Make<QLineEdit>(PanelMainLeft, "EditTitle");
    EditTitle->setGeometry(40, 58, 254, 24);
    EditTitle->setMaxLength(50);
    EditTitle->setToolTip(QStringLiteral("제목을 입력하세요."));
    MemoContents = Make<QPlainTextEdit>(PanelMainLeft, "MemoContents");
    MemoContents->setGeometry(40, 86, 254, 262);
    MemoContents->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoContents->setToolTip(QStringLiteral("문자내용 입력"));
    QFont memoFont = MemoContents->font();
    memoFont.setPixelSize(13);
    MemoContents->setFont(memoFont);
    lblInputToggle = MakeLabel(PanelMainLeft, "lblInputToggle", QStringLiteral("입력창 크게"), QRect(40, 358, 64, 18));
    ImageDeleteKeyWord = MakePicture(PanelMainLeft, "ImageDeleteKeyWord", 104, 354);
    ImageDeleteKeyWord->setToolTip(QStringLiteral("메시지 내용을 삭제합니다."));
    // Stays disabled until a type that takes a picture is chosen.
    btnAttachImage = MakePicture(PanelMainLeft, "btnAttachImage", 28, 440);
    btnAttachImage->setToolTip(QStringLiteral("이미지 첨부(멀티문자만 가능)"));
    btnAttachImage->setEnabled(false);
    // Starts at x 220, the position that SelectSendType and ShowTypeLimit move it back and forth
    // from.
    LabelByte = MakeLabel(PanelMainLeft, "LabelByte", QStringLiteral("0"), QRect(220, 358, 30, 18));
    LabelByte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetFontColour(LabelByte, Qt::red);
    Label90ByeDesc = MakeLabel(PanelMainLeft, "Label90ByeDesc", QStringLiteral("/2000 byte"), QRect(252, 358, 64, 18));
    btnSelectSpecialChar = MakePicture(PanelMainLeft, "btnSelectSpecialChar", 30, 384);
    btnSelectSpecialChar->setToolTip(QStringLiteral("특수문자를 추가합니다."));
    btnSetName = MakePicture(PanelMainLeft, "btnSetName", 102, 384);
    btnSetName->setToolTip(QStringLiteral("연락처에 저장된 이름을 대체합니다."));
    btnSaveSMS = MakePicture(PanelMainLeft, "btnSaveSMS", 174, 384);
    btnSaveSMS->setToolTip(QStringLiteral("입력하신 문자 내용을 서버에 저장합니다."));
    btnIventory = MakePicture(PanelMainLeft, "btnIventory", 246, 384);
    btnIventory->setToolTip(QStringLiteral("서버에 저장된 문자내용 목록 불러오기"));
    CheckBoxDenyNumber = Make<QCheckBox>(PanelMainLeft, "CheckBoxDenyNumber");
    CheckBoxDenyNumber->setGeometry(28, 476, 200, 20);
    CheckBoxDenyNumber->setText(QStringLiteral("광고문자(무료수신거부)"));
    ImageDeny = MakePicture(PanelMainLeft, "ImageDeny", 246, 474);
    ImageDeny->setToolTip(QStringLiteral("수신거부 관리 화면"));
    MakeLabel(PanelMainLeft, "LabelSender", QStringLiteral("보내는 번호"), QRect(28, 508, 70, 20));
    EditSender = Make<QComboBox>(PanelMainLeft, "EditSender");
    EditSender->setGeometry(100, 506, 150, 24);
    EditSender->setEditable(false);
    ImageSenderRefresh = MakePicture(PanelMainLeft, "ImageSenderRefresh", 256, 506);
    ImageSenderRefresh->setToolTip(QStringLiteral("발신번호 목록을 새로고침합니다"));
    CheckBoxReserved = Make<QCheckBox>(PanelMainLeft, "CheckBoxReserved");
    CheckBoxReserved->setGeometry(28, 544, 70, 20);
    CheckBoxReserved->setText(QStringLiteral("예약발송"));
    DateTimePicker = Make<QDateEdit>(PanelMainLeft, "DateTimePicker");
    DateTimePicker->setGeometry(100, 542, 100, 24);
    DateTimePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker->setCalendarPopup(true);
    ComboBoxHour = Make<QComboBox>(PanelMainLeft, "ComboBoxHour");
    ComboBoxHour->setGeometry(204, 542, 50, 24);
    ComboBoxMinute = Make<QComboBox>(PanelMainLeft, "ComboBoxMinute");
    ComboBoxMinute->setGeometry(258, 542, 50, 24);
    CheckBoxSplit = Make<QCheckBox>(PanelMainLeft, "CheckBoxSplit");
    CheckBoxSplit->setGeometry(28, 580, 70, 20);
    CheckBoxSplit->setText(QStringLiteral("분할발송"));
    EditSplitMinute = Make<QLineEdit>(PanelMainLeft, "EditSplitMinute");
    EditSplitMinute->setGeometry(100, 578, 44, 24);
    EditSplitMinute->setText(QStringLiteral("10"));
    MakeLabel(PanelMainLeft, "LabelSplitMinute", QStringLiteral("분 간격"), QRect(148, 580, 40, 20));
    EditSplitCount = Make<QLineEdit>(PanelMainLeft, "EditSplitCount");
    EditSplitCount->setGeometry(190, 578, 56, 24);
    EditSplitCount->setText(QStringLiteral("1000"));
    MakeLabel(PanelMainLeft, "LabelSplitCount", QStringLiteral("건씩"), QRect(250, 580, 40, 20));
}

void TFrm_Main::BuildRecipientColumn()
{
    PanelMainRight = MakePanel(PanelMain, "PanelMainRight", QRect(334, 0, 586, 630));
    PanelRightTop = MakePanel(PanelMainRight, "PanelRightTop", QRect(0, 0, 586, 44));
    // The tabs carry the tags 1 to 3.
    ImageTabSend = MakePicture(PanelRightTop, "ImageTabSend", 0, 6, 1);
    ImageTabExcepMerge = MakePicture(PanelRightTop, "ImageTabExcepMerge", 195, 6, 2);
    ImageExcelPaste = MakePicture(PanelRightTop, "ImageExcelPaste", 390, 6, 3);
    PanelRightAddress = MakePanel(PanelMainRight, "PanelRightAddress", QRect(0, 44, 586, 436));
    PanelRightBottom = MakePanel(PanelMainRight, "PanelRightBottom", QRect(0, 480, 586, 150));
    RzPanelProgress = MakePanel(PanelRightBottom, "RzPanelProgress", QRect(10, 8, 300, 84));
    MakeLabel(RzPanelProgress, "LabelSendCountCaption", QStringLiteral("발송 대기 문자      :"), QRect(10, 6, 150, 20));
    MakeLabel(RzPanelProgress, "LabelLeftCountCaption", QStringLiteral("전송 후 잔여 문자 :"), QRect(10, 32, 150, 20));
    MakeLabel(RzPanelProgress, "LabelRemainCountCaption", QStringLiteral("전송가능 건수      :"), QRect(10, 58, 150, 20));
    LabelSendCount = MakeLabel(RzPanelProgress, "LabelSendCount", QStringLiteral("0건"), QRect(160, 6, 130, 20));
    LabelLeftCount = MakeLabel(RzPanelProgress, "LabelLeftCount", QStringLiteral("0건"), QRect(160, 32, 130, 20));
    LabelRemainCount = MakeLabel(RzPanelProgress, "LabelRemainCount", QStringLiteral("0건"), QRect(160, 58, 130, 20));
    for (QLabel* label : {LabelSendCount, LabelLeftCount, LabelRemainCount})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ImagePreview = MakePicture(PanelRightBottom, "ImagePreview", 486, 62);
    ImagePreview->setToolTip(QStringLiteral("발송전 문자내용 미리보기"));
    btnSendMsg = MakePicture(PanelRightBottom, "btnSendMsg", 396, 8);
    btnSendMsg->setToolTip(QStringLiteral("메시지 발송을 시도합니다."));
    CheckBoxAutoSaveMsg = Make<QCheckBox>(PanelRightBottom, "CheckBoxAutoSaveMsg");
    CheckBoxAutoSaveMsg->setGeometry(10, 104, 260, 20);
    CheckBoxAutoSaveMsg->setText(QStringLiteral("발송 후 문자내용 자동저장(&A)"));
    CheckBoxForcePush = Make<QCheckBox>(PanelRightBottom, "CheckBoxForcePush");
    CheckBoxForcePush->setGeometry(280, 104, 120, 20);
    CheckBoxForcePush->hide();
    chkDupSend = Make<QCheckBox>(PanelRightBottom, "chkDupSend");
    chkDupSend->setGeometry(420, 104, 140, 20);
    chkDupSend->setText(QStringLiteral("중복 번호 허용"));
    chkDupSend->hide();
}

void TFrm_Main::BuildBottomPanel()
{
    PanelBottom = MakePanel(this, "PanelBottom", QRect(0, 731, 920, 29));
    ImageBottom = MakePicture(PanelBottom, "ImageBottom", 0, 0);
    LabelVer = MakeLabel(PanelBottom, "LabelVer", QString(), QRect(10, 6, 90, 18));
    LabelUserCashInfo = MakeLabel(PanelBottom, "LabelUserCashInfo", QString(), QRect(110, 6, 480, 18));
    ImageRefresh = MakePicture(PanelBottom, "ImageRefresh", 700, 4);
    ImageLogout = MakePicture(PanelBottom, "ImageLogout", 730, 4);
    ImageChage = MakePicture(PanelBottom, "ImageChage", 808, 4);
}

void TFrm_Main::WireControls()
{
    for (QWidget* handle : {static_cast<QWidget*>(ImageBottom), static_cast<QWidget*>(LabelVer)})
        DragMover::Install(handle);
    connect(ImageExit, &PictureButton::clicked, this, &TFrm_Main::ImageExitClick);
    connect(ImageMini, &PictureButton::clicked, this, &TFrm_Main::ImageMiniClick);
    connect(ImageRefresh, &PictureButton::clicked, this, &TFrm_Main::ImageRefreshClick);
    connect(ImageLogout, &PictureButton::clicked, this, &TFrm_Main::ImageLogoutClick);
    connect(ImageSenderRefresh, &PictureButton::clicked, this, &TFrm_Main::ImageSenderRefreshClick);
    // activated fires only on the user's choice, so setting the text from code does not run the
    // change handler.
    connect(EditSender, qOverload<int>(&QComboBox::activated), this, &TFrm_Main::EditSenderChange);
    connect(CheckBoxReserved, &QCheckBox::toggled, this, &TFrm_Main::CheckBoxReservedClick);
    connect(CheckBoxSplit, &QCheckBox::toggled, this, &TFrm_Main::CheckBoxSplitClick);
    connect(EditSplitMinute, &QLineEdit::textChanged, this, &TFrm_Main::EditSplitMinuteChange);
    connect(EditSplitCount, &QLineEdit::textChanged, this, &TFrm_Main::EditSplitCountChange);
    connect(TimerAutoLogout, &QTimer::timeout, this, &TFrm_Main::TimerAutoLogoutTimer);
    connect(EditAutoLogoutMin, &QLineEdit::textChanged, this, &TFrm_Main::EditAutoLogoutMinChange);
    connect(EditAutoLogoutMin, &QLineEdit::returnPressed, this, &TFrm_Main::EditAutoLogoutMinReturn);
    // The label's events pass through this window's event filter.
    LabelState->installEventFilter(this);
    connect(TrayIcon, &ITrayIcon::RestoreRequested, this, &TFrm_Main::TrayIconRestoreApp);
    for (PictureButton* type : {ImageSendSMS, ImageSendLMS, ImageSendMMS, ImageSendPush})
        connect(type, &PictureButton::clicked, this, &TFrm_Main::ImageSendSMSClick);
    for (PictureButton* page : {ImagePayResult, ImagePaySearch, ImagePayCharge, ImageAddress, ImageSetting})
        connect(page, &PictureButton::clicked, this, &TFrm_Main::onRightMenuClick);
    for (PictureButton* tab : {ImageTabSend, ImageTabExcepMerge, ImageExcelPaste})
        connect(tab, &PictureButton::clicked, this, &TFrm_Main::onTabMenuClicked);
    connect(ImageMenuLogo, &PictureButton::clicked, this, &TFrm_Main::ImageMenuLogoClick);
    // Both logos lead to the same handler.
    connect(ImageTopLog, &PictureButton::clicked, this, &TFrm_Main::ImageMenuLogoClick);
    connect(RzToolbarButton1, &QToolButton::clicked, this, &TFrm_Main::RzToolbarButton1Click);
    connect(ImageChage, &PictureButton::clicked, this, &TFrm_Main::ImageChageClick);
    connect(ImageDeny, &PictureButton::clicked, this, &TFrm_Main::ImageDenyClick);
}

bool TFrm_Main::FormCreate()
{
    CodeSiteMethod method("TFrm_Main::FormCreate");
    // Without the resource library, nothing else is built: the box is shown and the start stops.
    if (!m_moduleSelector.EnsureResourceDll()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("에러"), kMissingLibrary, QMessageBox::Ok);
        StandardTexts::SetKoreanButtons(box);
        DialogSeam::Exec(box);
        return false;
    }
    InitModules();
    // The version request travels while the frames are built; its answer is acted on after
    // them, where the check stands in the start-up.
    m_updateChecker.StartCheck(this);
    initForm();
    // The login window is made while the version answer travels, which the start would only
    // wait for; it is shown when the check lets the start go on, and never otherwise.
    auto login = std::make_unique<TFrm_Login>(this);
    // When the check stops the start, the unique pointer deletes the unshown login window.
    if (!m_updateChecker.CheckVersion(this))
        return false;
    // release passes the window to ShowLoginModal, which deletes it. A refused or cancelled login
    // stops the start.
    if (!ShowLoginModal(login.release()))
        return false;
    // Each step stands on its own: one that fails (a picture the library lacks, a value the
    // service wrote oddly) is logged and costs only itself, never the balance, the sender
    // numbers or the auto-logout that follow it.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"CheckCompanyType", [this] { CheckCompanyType(); }},
        {"ApplyPanelLook", [this] { ApplyPanelLook(); }},
        {"LoadSkinImages", [this] { LoadSkinImages(); }},
        {"InitResDll", [this] { InitResDll(); }},
        {"SyncClockWithServer", [this] { SyncClockWithServer(); }},
        {"RefreshBalance", [this] { RefreshBalance(false); }},
        {"phone_default", [this] { EditSender->setCurrentText(ProtocolModule->login->phone_default); }},
        {"ApplyAutoLogoutSetting", [this] { ApplyAutoLogoutSetting(); }},
        {"CheckEventUrl", [this] { CheckEventUrl(); }},
        {"CheckPasswordStatus", [this] { CheckPasswordStatus(); }},
        {"LoadSenderPhoneList", [this] { LoadSenderPhoneList(); }},
    };
    for (const auto& [name, step] : steps) {
        try {
            step();
        } catch (const std::exception& e) {
            // Only std::exception is caught; the step's name goes into the log line.
            CodeSite::SendException(QStringLiteral("TFrm_Main::FormCreate ") + QLatin1String(name), e);
        }
    }
    // The window opens on the account side until a type or tab is chosen.
    m_isSendView = false;
    setAcceptDrops(true);
    // Auto-logout counting starts only once the start-up has succeeded.
    TimerAutoLogout->start();
    return true;
}

void TFrm_Main::InitModules()
{
    CodeSiteMethod method("TFrm_Main::InitModules");
    // The settings file lives under the user's documents folder; the store and the settings module
    // are pointed at the same path.
    const QString path = GetMyDocumentsPath(GetIniFileName());
    IniMod = new TIniMod(&m_iniStore, path);
    m_iniStore.SetFileName(path);
    m_moduleSelector.GetUtilModule();
    // Warnings from the utility module appear over whichever window is active; DestroyValues
    // removes the hook.
    TUtilModule::SetWarningBoxHook([](const QString& text) {
        QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, QApplication::activeWindow());
        StandardTexts::SetKoreanButtons(box);
        DialogSeam::Exec(box);
    });
    const ResponseLogin& login = *ProtocolModule->login;
    // The calculator takes the login response's money and prices as they stand when this runs.
    m_moneyCalculator = new MoneyCalculator(login.money, login.pay_sms, login.pay_lms, login.pay_mms);
    m_excelColumnList = new QStringList;
    m_hasNameField = false;
    setWindowTitle(m_moduleSelector.GetAppName());
    for (int hour = 0; hour < 24; ++hour)
        ComboBoxHour->addItem(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    for (int minute = 0; minute < 60; ++minute)
        ComboBoxMinute->addItem(QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')));
}

void TFrm_Main::initForm()
{
    CodeSiteMethod method("TFrm_Main::initForm");
    try {
        // Parentless, so destroyForm deletes them.
        m_toast = new TFrmToast(nullptr);
        m_eventPopup = new TFrm_Event(nullptr);
        // Both handlers run once with the boxes in their built, unticked state.
        CheckBoxReservedClick();
        CheckBoxSplitClick();
        m_frameDockManager.SetDockSites(PanelRightAddress, PanelMain, PanelMainRight);
        m_frameDockManager.SetMainForm(this);
        // The account is read from the login response at each call, so it follows the current
        // login.
        m_frameDockManager.SetAccountSource([] {
            const ResponseLogin& login = *ProtocolModule->login;
            return FrameDockManager::Account{login.usercode, login.userid};
        });
        InstallAddressFrame(m_frameDockManager);
        InstallExcelSendModeFrame(m_frameDockManager);
        InstallExcelPasteFrame(m_frameDockManager);
        InstallPushFrame(m_frameDockManager);
        // The address frame is the one shown first, matching the default tab.
        m_frameDockManager.ShowAddressFrame();
        EditSender->setCurrentText(ProtocolModule->login->phone_default);
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("TFrm_Main::initForm"), e);
    }
}

void TFrm_Main::PrepareFrames()
{
    // The same three set-up steps as in FormCreate, without the version check or a login.
    InitModules();
    initForm();
    LoadSkinImages();
}

bool TFrm_Main::ShowLoginModal(TFrm_Login* madeAhead)
{
    // The QPointer turns null if the dialog is deleted during exec, and deleting null does
    // nothing. A window made ahead is used instead of a new one.
    QPointer<QDialog> login = madeAhead ? madeAhead : new TFrm_Login(this);
    m_loginOpen = true;
    // m_loginOpen is true only while the login dialog runs.
    const int result = DialogSeam::Exec(*login);
    m_loginOpen = false;
    delete login;
    return result == TFrm_Login::kResultLoggedIn;
}

void TFrm_Main::CheckCompanyType()
{
    CodeSiteMethod method("TFrm_Main::CheckCompanyType");
    const ResponseLogin& login = *ProtocolModule->login;
    // Only the exact text "Y" shows a control; any other value, including an empty one, hides it.
    const auto yes = [](const QString& flag) { return flag == QLatin1String("Y"); };
    ImageSendSMS->setVisible(yes(login.view_sms));
    ImageSendLMS->setVisible(yes(login.view_lms));
    ImageSendMMS->setVisible(yes(login.view_mms));
    ImagePayCharge->setVisible(yes(login.view_charge));
    // The charge flag governs both charge buttons.
    ImageChage->setVisible(yes(login.view_charge));
    ImageSetting->setVisible(yes(login.view_setting));
    // The help button is hidden in brand editions.
    RzToolbarButton1->setVisible(!m_moduleSelector.IsBrandEdition());
}

void TFrm_Main::ApplyPanelLook()
{
    SetPanelColour(PanelMenuLeft, QColor(87, 154, 223));
    SetPanelColour(PanelMenuRight, QColor(101, 167, 234));
    for (QWidget* panel : {PanelMainLeft, PanelMainRight, PanelMain})
        SetPanelColour(panel, QColor(235, 235, 235));
    SetPanelColour(RzPanelProgress, Qt::white);
    // The duplicate-send box gets its own background shade.
    SetPanelColour(chkDupSend, QColor(245, 245, 245));
    SetFontColour(LabelUserCashInfo, Qt::white);
    SetFontColour(LabelVer, Qt::white);
}

void TFrm_Main::LoadSkinImages()
{
    CodeSiteMethod method("TFrm_Main::LoadSkinImages");
    m_titleBar.LoadPictures(QStringLiteral("TFrm_Main::LoadSkinImages"), "BG_MAIN_TOP_MAIN");
    const std::pair<PictureButton*, const char*> buttons[] = {
        {ImageRefresh, "BTN_REFRESH"},
        {ImageSendSMS, "BTN_TOP_SMS_SEND"}, {ImageSendLMS, "BTN_TOP_LMS_SEND"},
        {ImageSendMMS, "BTN_TOP_MMS_SEND"}, {ImageSendPush, "BTN_TOP_PUSH_SEND"},
        {ImagePayResult, "BTN_TOP_SEND_RESULT"}, {ImagePaySearch, "BTN_TOP_PAY_RESULT"},
        {ImagePayCharge, "BTN_TOP_PAY_CHARGE"}, {ImageAddress, "BTN_TOP_ADDRESS"},
        {ImageSetting, "BTN_TOP_SETTING"}, {btnSelectSpecialChar, "BTN_SPECIAL_CHAR"},
        {btnSetName, "BTN_SET_NAME"}, {btnSaveSMS, "BTN_SAVE_TEXT"}, {btnIventory, "BTN_INFO"},
        {btnSendMsg, "BTN_SEND_MSG"}, {ImageTabSend, "TAB_NORMAL_SEND"},
        {ImageTabExcepMerge, "TAB_EXCEL_SEND"}, {ImageExcelPaste, "TAB_EXCEL_PATSE_SEND"},
        {ImageLogout, "BTN_LOGOUT"}, {ImageDeny, "BTN_DENY"}, {ImagePreview, "BTN_PREVIEW"},
        {ImageChage, "BTN_CHARGE_FEE"}, {ImageSenderRefresh, "BTN_S_REFRESH"},
        {ImageDeleteKeyWord, "BTN_MSG_DELETE"},
    };
    for (const auto& [button, base] : buttons) {
        button->SetPictureBase(QLatin1String(base));
        // Each button takes the size of its picture.
        button->adjustSize();
    }
    // The attachment pair is spelled differently in its two names.
    btnAttachImage->SetPictures(QStringLiteral("BTN_ADD_IMGAE_NOR"), QStringLiteral("BTN_ADD_IMAGE_PRS"));
    btnAttachImage->adjustSize();
    const std::pair<PictureButton*, const char*> pictures[] = {
        {ImageMenuLogo, "BG_MAIN_TOPMENU_LOGO"}, {ImageBottom, "BG_MAIN_BOTTOM_MAIN"},
    };
    for (const auto& [picture, name] : pictures) {
        picture->SetPictures(QLatin1String(name), QString());
        picture->adjustSize();
    }
    // The bottom picture goes behind the version and cash labels it shares its panel with.
    ImageBottom->lower();
    // The selections come last: they reset the row pictures to the bases set above and mark SMS
    // and the address tab.
    m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    m_menuSelector.SelectSendTab(SendTab::Address);
}

void TFrm_Main::InitResDll()
{
    QPixmap background;
    // The background is loaded from the resource library and lowered behind the title and memo
    // that lie over it.
    UtilModule->LoadImage(background, QStringLiteral("BG_MAIN_SEND_MSG"));
    ImagePhoneBackground->setPixmap(background);
    ImagePhoneBackground->lower();
}

void TFrm_Main::SyncClockWithServer()
{
    CodeSiteMethod method("TFrm_Main::SyncClockWithServer");
    const QDateTime now = QDateTime::currentDateTime();
    DateTimePicker->setDate(now.date());
    // The clock is never set: the user is warned when it runs more than 60 seconds behind.
    const QString server = ProtocolModule->login->currentdate;
    // Compared as text in the fixed-width format. For example, now at 10:00:00 plus 60 seconds
    // gives 10:01:00. A server time of 10:01:30 on the same day sorts after it and shows the
    // warning, while 10:00:50 does not. An unreadable server time skips the check.
    if (ReadDateTime(server).isValid() && now.addSecs(60).toString(kDateTimeFormat) < server)
        ShowToast(kClockBehind);
    ComboBoxHour->setCurrentIndex(now.time().hour());
    const int minute = now.time().minute();
    // Minutes 0 and 1 select index 0; from 2 on, the index equals the minute.
    ComboBoxMinute->setCurrentIndex(minute >= 2 ? minute : 0);
}

void TFrm_Main::ApplyAutoLogoutSetting()
{
    const QString stored = IniMod->ReadPreference(QStringLiteral("autologout"), QString());
    bool ok = false;
    const int minutes = stored.toInt(&ok);
    // An unreadable value counts as absent: 60 minutes.
    m_autoLogoutMinutes = ok && minutes >= 0 ? minutes : 60;
    m_autoLogoutCounter = m_autoLogoutMinutes;
    // The blocker stops the change handler from running for this programmatic text.
    const QSignalBlocker blocker(EditAutoLogoutMin);
    EditAutoLogoutMin->setText(QString::number(m_autoLogoutMinutes));
}

void TFrm_Main::CheckEventUrl()
{
    CodeSiteMethod method("TFrm_Main::CheckEventUrl");
    const ResponseLogin& login = *ProtocolModule->login;
    // No popup without both an address and an expiry.
    if (login.eventurl.isEmpty() || login.expiredEvent.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime expires = ReadDateTime(login.expiredEvent);
    // An unreadable or past expiry means no popup.
    if (!expires.isValid() || expires < now)
        return;
    const QString hidden = IniMod->ReadPreference(QStringLiteral("HideEventViewOneDay"), QString());
    if (!hidden.isEmpty()) {
        const QDateTime until = ReadDateTime(hidden);
        // A stored date still in the future suppresses the popup; an unreadable stored date does
        // not.
        if (until.isValid() && until > now)
            return;
    }
    if (!FrmWeb)
        FrmWeb = new TFrmWeb(this);
    if (login.eventHeight > 0 && login.eventWidth > 0) {
        // The service's size is clamped to the screen so the window's bar stays reachable.
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        // For example, 1200 by 900 on a 1024 by 728 free area becomes 1024 by 728. The 1024 by 768
        // fallback applies only without a screen.
        FrmWeb->resize(qMin(login.eventWidth, screen.width()), qMin(login.eventHeight, screen.height()));
    }
    // When the page does not open, the window stays hidden.
    if (!FrmWeb->OpenUrl(login.eventurl))
        return;
    FrmWeb->ShowBottomPanel();
    FrmWeb->show();
}

void TFrm_Main::CheckPasswordStatus()
{
    const ResponseLogin& login = *ProtocolModule->login;
    // Only the exact text "false" opens the password page.
    if (login.passwd_status != QLatin1String("false"))
        return;
    QUrl url(login.passwd_url);
    QUrlQuery query(url);
    // The user id is percent-encoded before it is added as the userid item, and the page opens in
    // the system browser.
    query.addQueryItem(QStringLiteral("userid"), QString::fromLatin1(QUrl::toPercentEncoding(login.userid)));
    url.setQuery(query);
    Opener::OpenWebUrl(url.toString(QUrl::FullyEncoded));
}

void TFrm_Main::ShowToast(const QString& message, int)
{
    // Without a toast, the message is dropped.
    if (m_toast)
        m_toast->ShowMessage(message);
}

void TFrm_Main::destroyForm()
{
    try {
        delete m_toast;
        m_toast = nullptr;
        delete m_eventPopup;
        m_eventPopup = nullptr;
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("TFrm_Main::destroyForm"), e);
    }
}

void TFrm_Main::DestroyValues()
{
    // The hook is removed first, so no warning box appears while the modules go.
    TUtilModule::SetWarningBoxHook(nullptr);
    if (IniMod) {
        delete IniMod;
        IniMod = nullptr;
    }
    if (UtilModule) {
        delete UtilModule;
        UtilModule = nullptr;
    }
    delete m_moneyCalculator;
    m_moneyCalculator = nullptr;
    delete m_excelColumnList;
    m_excelColumnList = nullptr;
}

void TFrm_Main::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The application does not quit when its last window closes, so closing the main window ends
    // the event loop here.
    QApplication::quit();
}
