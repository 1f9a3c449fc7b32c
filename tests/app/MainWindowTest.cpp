/*
 * Drives the real main window, started through GuiTestBase against a local test service with a
 * scripted login, and checks what the user sees. It covers menu buttons gated by the dealer's
 * flags, balance and count labels, the sender-number list and its failures, auto-logout, logout,
 * tab and send-type switches, and the event and password pages. MainWindowFixture wraps the
 * server's edition choice and request counts, and can swap the merge tab's recipient frame for a
 * FakeRecipientFrame with a fixed count. Tests set the account, faults or stored preferences
 * before Start(), so they are in place when the window starts.
 */
#include "tests/common/GuiTestBase.h"

#include "platform/PeResourceReader.h"
#include "service/Utilmodule.h"
#include "tests/platform/PeResourceFixture.h"
#include "widgets/Mainwindowaccess.h"

#include "app/Quilpostmain.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Systemutil.h"
#include "widgets/Formtoast.h"
#include "widgets/Recipientframe.h"

#include "app/Frmweb.h"
#include "app/Programstart.h"
#include "service/HttpTransport.h"
#include "service/Inimodule.h"
#include "service/Moneycalculator.h"
#include "widgets/Picturebutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QScreen>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// A recipient frame that holds just a count.
class FakeRecipientFrame : public QFrame, public IRecipientFrame
{
public:
    using QFrame::QFrame;
    // The window reads the recipient total from count, so a test sets the number directly; the
    // recipient lines stay empty.
    int GetAddressCount() const override { return count; }
    QStringList GetRecipientLines() const override { return {}; }
    // Counts the window's logout resets of this frame.
    void ResetOnLogout() override { ++resets; }
    // Changed by tests between RefreshBalance calls to move the counters without touching a grid.
    int count = 0;
    int resets = 0;
};

// The main window started for real against the devservice, with a scripted login.
class MainWindowFixture : public GuiTestBase
{
protected:
    // Picks which program edition the test server reports; the menu test calls it before Start().
    void UseEdition(const QString& program) { server.UseEdition(program); }
    // Returns false when the start does not finish, as when the scripted login is cancelled.
    bool Start() { return StartMainWindow(); }
    // Requests the test server has received for the endpoint; tests compare it before and after an
    // action to see whether one was sent.
    int RequestCount(const QString& endpoint) const { return server.RequestCount(endpoint); }

    // Puts a fake frame with count recipients on the merge tab and makes it the active tab.
    FakeRecipientFrame* UseFakeRecipients(int count)
    {
        // Kept as a raw pointer so the test can change count later; the window owns it once the
        // factory parents it.
        auto* fake = new FakeRecipientFrame;
        fake->count = count;
        // The factory hands back this one fake, so the frame the window builds for the merge tab
        // is the object the test controls.
        main->m_frameDockManager.SetExcelSendModeFrameFactory([fake](QWidget* owner) {
            fake->setParent(owner);
            return fake;
        });
        // The factory is installed first, so that this tab switch builds the merge frame through
        // it.
        main->m_menuSelector.SelectSendTab(SendTab::ExcelMerge);
        return fake;
    }
};

// One edition plus the dealer's view flags as the service sends them, with whether that edition
// shows the help button.
struct MenuCase
{
    const char* program;
    const char* sms;
    const char* lms;
    const char* mms;
    const char* charge;
    const char* setting;
    bool helpShown;
};

class MainWindowMenus : public MainWindowFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MainWindowMenus, ShowOnlyWhatTheDealerAllows)
{
    const MenuCase c = GetParam();
    devservice::Account demo = Demo();
    // Only the flags under test vary; view_push is always Y so that the push check below proves
    // the button is hidden regardless of its flag.
    demo.dealerinfo = QJsonObject{{"sitename", "퀼론"},        {"view_sms", c.sms},
                                  {"view_lms", c.lms},          {"view_mms", c.mms},
                                  {"view_push", "Y"},           {"view_sitelink", "Y"},
                                  {"view_setting", c.setting},  {"view_charge", c.charge}};
    Service().setAccount(demo);
    UseEdition(QString::fromLatin1(c.program));
    ASSERT_TRUE(Start());
    // isHidden rather than isVisible: the window is not shown, so in Qt isVisible would be false
    // for every child.
    const auto shown = [](QWidget* w) { return !w->isHidden(); };
    // Each button is shown exactly when its flag is the literal string Y.
    EXPECT_EQ(shown(Control<PictureButton>("ImageSendSMS")), QLatin1String(c.sms) == QLatin1String("Y"));
    EXPECT_EQ(shown(Control<PictureButton>("ImageSendLMS")), QLatin1String(c.lms) == QLatin1String("Y"));
    EXPECT_EQ(shown(Control<PictureButton>("ImageSendMMS")), QLatin1String(c.mms) == QLatin1String("Y"));
    EXPECT_EQ(shown(Control<PictureButton>("ImagePayCharge")), QLatin1String(c.charge) == QLatin1String("Y"));
    // Both charge buttons follow the single view_charge flag.
    EXPECT_EQ(shown(Control<PictureButton>("ImageChage")), QLatin1String(c.charge) == QLatin1String("Y"));
    EXPECT_EQ(shown(Control<PictureButton>("ImageSetting")), QLatin1String(c.setting) == QLatin1String("Y"));
    EXPECT_FALSE(shown(Control<PictureButton>("ImageSendPush"))) << "push stays hidden whatever view_push says";
    // The help button depends on the edition alone, never on a dealer flag.
    EXPECT_EQ(shown(Control<QToolButton>("RzToolbarButton1")), c.helpShown);
}

// Two complementary flag patterns, a lowercase flag, and the second edition with every flag on, so
// that only the help button differs.
INSTANTIATE_TEST_SUITE_P(Flags, MainWindowMenus,
                         ::testing::Values(MenuCase{"quillon", "Y", "N", "Y", "N", "Y", true},
                                           MenuCase{"quillon", "N", "Y", "N", "Y", "N", true},
                                           // "y" is not "Y": the flags compare exactly.
                                           MenuCase{"quillon", "y", "Y", "Y", "Y", "Y", true},
                                           MenuCase{"nimbra", "Y", "Y", "Y", "Y", "Y", false}));

// The default demo account: the balance of 500,000 is shown with thousands separators, the SMS
// button and the send tab start pressed, and the auto-logout box holds 60 when nothing is stored.
TEST_F(MainWindowFixture, StartUpShowsTheAccount)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("퀼론"));
    EXPECT_EQ(Control<QLabel>("LabelUserCashInfo")->text(), QStringLiteral("하늘꽃집님 의 현재 잔액 : 500,000 (원)"));
    EXPECT_EQ(Control<QLabel>("LabelVer")->text(), QStringLiteral("v.") + GetFileVersionString());
    EXPECT_EQ(Control<PictureButton>("ImageSendSMS")->CurrentPicture(), QStringLiteral("BTN_TOP_SMS_SEND_PRS"));
    EXPECT_EQ(Control<PictureButton>("ImageTabSend")->CurrentPicture(), QStringLiteral("TAB_NORMAL_SEND_PRS"));
    EXPECT_EQ(Control<PictureButton>("ImageExit")->CurrentPicture(), QStringLiteral("BTN_CLOSE_NOR"));
    EXPECT_EQ(Control<QLineEdit>("EditAutoLogoutMin")->text(), QStringLiteral("60"));
    // 24 hours and 60 minutes to pick a reservation time from; the date picker and split count
    // stay disabled until their check boxes are ticked.
    EXPECT_EQ(Control<QComboBox>("ComboBoxHour")->count(), 24);
    EXPECT_EQ(Control<QComboBox>("ComboBoxMinute")->count(), 60);
    EXPECT_FALSE(Control<QDateEdit>("DateTimePicker")->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>("EditSplitCount")->isEnabled());
    EXPECT_TRUE(main->acceptDrops());
    EXPECT_FALSE(main->m_isSendView) << "drops wait for a type or tab choice";
}

TEST_F(MainWindowFixture, CancelledLoginEndsTheStart)
{
    // cancelLogin makes the scripted login come back cancelled, so Start() must report failure.
    cancelLogin = true;
    EXPECT_FALSE(Start());
}

TEST_F(MainWindowFixture, StoredAutoLogoutMinutesAreUsed)
{
    {
        // Scoped so the store is done with the file before the window starts and reads the same
        // ini in the documents folder.
        IniStore store;
        const QString path = GetMyDocumentsPath(TFrm_Main::GetIniFileName());
        store.SetFileName(path);
        TIniMod(&store, path).WritePreference(QStringLiteral("autologout"), QStringLiteral("15"));
    }
    ASSERT_TRUE(Start());
    EXPECT_EQ(Control<QLineEdit>("EditAutoLogoutMin")->text(), QStringLiteral("15"));
    // The countdown starts from the stored minutes, not from the default 60.
    EXPECT_EQ(main->AutoLogoutCounter(), 15);
}

TEST_F(MainWindowFixture, CountersFollowTheBalance)
{
    // A balance of 10,000 at 20 per SMS pays for 10000 / 20 = 500 messages; with 300 recipients,
    // 500 - 300 = 200 are left.
    devservice::Account demo = Demo();
    demo.money = 10000;
    demo.pay_sms = 20;
    Service().setAccount(demo);
    ASSERT_TRUE(Start());
    FakeRecipientFrame* recipients = UseFakeRecipients(300);
    EXPECT_EQ(Control<QLabel>("LabelRemainCount")->text(), QStringLiteral("500건"));
    EXPECT_EQ(Control<QLabel>("LabelSendCount")->text(), QStringLiteral("300건"));
    EXPECT_EQ(Control<QLabel>("LabelLeftCount")->text(), QStringLiteral("200건"));

    const QString shortBalance = QStringLiteral("잔액이 부족합니다.\n하단 요금충전 버튼을 눌러 충전 후 이용바랍니다.");
    // 499 of 500 leaves 1, still enough, so no warning appears.
    recipients->count = 499;
    main->RefreshBalance(true);
    EXPECT_EQ(Control<QLabel>("LabelLeftCount")->text(), QStringLiteral("1건"));
    EXPECT_EQ(ToastText(), QString());

    // 600 recipients exceed the 500 paid for; RefreshBalance(false) updates the counts without a
    // toast, and only RefreshBalance(true) warns.
    recipients->count = 600;
    main->RefreshBalance(false);
    EXPECT_EQ(ToastText(), QString()) << "warns only when asked";
    main->RefreshBalance(true);
    EXPECT_EQ(ToastText(), shortBalance);

    HideToast();
    recipients->count = 500; // exactly what the balance pays for: nothing is left
    // 500 - 500 = 0 left already counts as short, so the warning shows at exactly zero.
    main->RefreshBalance(true);
    EXPECT_EQ(Control<QLabel>("LabelLeftCount")->text(), QStringLiteral("0건"));
    EXPECT_EQ(ToastText(), shortBalance);

    // A message still on screen stays readable: the warning joins it, once.
    HideToast();
    main->ShowToast(QStringLiteral("엑셀파일 정리를 완료 했습니다."));
    main->RefreshBalance(true);
    main->RefreshBalance(true);
    EXPECT_EQ(ToastText(), QStringLiteral("엑셀파일 정리를 완료 했습니다.\n\n") + shortBalance);

    // Push sends are not counted against the balance: both counters read unlimited, and the cash
    // line gains a note that push sending is unlimited.
    main->m_menuSelector.SelectSendType(MainMenuSelector::kPush);
    EXPECT_EQ(Control<QLabel>("LabelSendCount")->text(), QStringLiteral("무제한"));
    EXPECT_EQ(Control<QLabel>("LabelLeftCount")->text(), QStringLiteral("무제한"));
    EXPECT_TRUE(Control<QLabel>("LabelUserCashInfo")->text().endsWith(QStringLiteral(" (원) , 푸시발송 무제한")));
}

// Which of the two registered numbers the service marks as default, with the combo index expected
// to be selected.
struct SenderCase
{
    bool firstDefault;
    bool secondDefault;
    int selected;
};

class MainWindowSenders : public MainWindowFixture, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(MainWindowSenders, ListsTheNumbersWithTheDefaultChosen)
{
    const SenderCase c = GetParam();
    devservice::Account demo = Demo();
    demo.senderPhones = {{QStringLiteral("0211112222"), c.firstDefault},
                         {QStringLiteral("01033334444"), c.secondDefault}};
    Service().setAccount(demo);
    ASSERT_TRUE(Start());
    QComboBox* sender = Control<QComboBox>("EditSender");
    // The two numbers in the service's order, plus an entry for adding a number, kept last.
    ASSERT_EQ(sender->count(), 3);
    EXPECT_EQ(sender->itemText(0), QStringLiteral("0211112222"));
    EXPECT_EQ(sender->itemText(1), QStringLiteral("01033334444"));
    EXPECT_EQ(sender->itemText(2), QStringLiteral("발신번호 추가하기..."));
    EXPECT_EQ(sender->currentIndex(), c.selected);
}

// With both marked default the second is selected, and with none marked the first is.
INSTANTIATE_TEST_SUITE_P(Defaults, MainWindowSenders,
                         ::testing::Values(SenderCase{false, true, 1}, SenderCase{true, true, 1},
                                           SenderCase{false, false, 0}, SenderCase{true, false, 0}));

// The toast for a sender list that could not be loaded, both at start-up and on refresh.
const QString kSenderListFailed =
    QStringLiteral("발신번호 목록을 받아오지 못했습니다.\n잠시 후 발신번호 새로고침 버튼을 눌러 다시 시도해주세요.");

// A reply one byte over the transport's reply limit, so it is rejected as oversized rather than
// read.
devservice::Fault OversizedReply()
{
    devservice::Fault fault{devservice::FaultKind::Oversized};
    fault.bytes = TransferLimits::kReplyBytes + 1;
    return fault;
}

struct SenderFaultCase
{
    // Also the name of the test instance, through the name generator below.
    const char* name;
    devservice::Fault fault;
    // A wait step shortened for this case (0: the program's own), so that a slow reply
    // outlasts the wait without the test waiting the program's whole 20 s.
    int stepMs = 0;
};

class MainWindowSenderFaults : public MainWindowFixture, public ::testing::WithParamInterface<SenderFaultCase> {};

// A reload that brings no list (slow, broken, oversized, refused by the service) is no empty
// list: the numbers and the user's choice stay, and the user is told.
TEST_P(MainWindowSenderFaults, KeepTheNumbersAndSaySo)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(Control<QComboBox>("EditSender")->count(), 3);
    // Index 1 rather than the default 0, so that keeping the user's choice is distinguishable from
    // resetting to the default.
    Control<QComboBox>("EditSender")->setCurrentIndex(1);
    const QString chosen = Control<QComboBox>("EditSender")->currentText();
    HideToast();
    // Only the sender-list endpoint fails, and only after a clean start, so the list shown was
    // loaded successfully.
    Service().setFault(QStringLiteral("sendphone"), GetParam().fault);
    if (GetParam().stepMs > 0)
        ProtocolManager::SetStepMs(GetParam().stepMs);
    QTest::mouseClick(Control<PictureButton>("ImageSenderRefresh"), Qt::LeftButton);
    ASSERT_EQ(Control<QComboBox>("EditSender")->count(), 3);
    EXPECT_EQ(Control<QComboBox>("EditSender")->itemText(2), QStringLiteral("발신번호 추가하기..."));
    EXPECT_EQ(Control<QComboBox>("EditSender")->currentText(), chosen);
    EXPECT_EQ(ToastText(), kSenderListFailed);
}

// The lambda reports each instance by its name field instead of by its index.
INSTANTIATE_TEST_SUITE_P(
    Faults, MainWindowSenderFaults,
    ::testing::Values(SenderFaultCase{"server_error", {devservice::FaultKind::Status500}},
                      SenderFaultCase{"broken", {devservice::FaultKind::Malformed}},
                      SenderFaultCase{"dropped", {devservice::FaultKind::Drop}},
                      // Past a wait shortened to 2 s; the reply still comes, after it.
                      SenderFaultCase{"slow", {devservice::FaultKind::Delay, 2600}, 10},
                      SenderFaultCase{"oversized", OversizedReply()}),
    [](const ::testing::TestParamInfo<SenderFaultCase>& info) { return std::string(info.param.name); });

// With the list failing from the start the combo holds only the add entry and has no selection
// (index -1); a send then must not ask the user to register a number, since numbers may exist and
// simply did not load.
TEST_F(MainWindowFixture, ASendAfterTheNumbersFailedToLoadDoesNotAskToRegisterOne)
{
    Service().setFault(QStringLiteral("sendphone"), {devservice::FaultKind::Status500});
    ASSERT_TRUE(Start());
    EXPECT_EQ(ToastText(), kSenderListFailed);
    ASSERT_EQ(Control<QComboBox>("EditSender")->count(), 1);
    EXPECT_EQ(Control<QComboBox>("EditSender")->itemText(0), QStringLiteral("발신번호 추가하기..."));
    EXPECT_EQ(Control<QComboBox>("EditSender")->currentIndex(), -1);

    HideToast();
    main->ClearMemoPlaceholder();
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("안내 문자"));
    QTest::mouseClick(Control<PictureButton>("btnSendMsg"), Qt::LeftButton);
    EXPECT_TRUE(QuestionTexts().isEmpty()) << "no registration question";
    EXPECT_EQ(ToastText(), QStringLiteral("발신번호 목록을 받아오지 못해 발송하지 않았습니다.\n"
                                          "발신번호 새로고침 버튼을 눌러 목록을 받아온 후 발송해주세요."));
    // Nothing reached the send endpoint.
    EXPECT_EQ(RequestCount(QStringLiteral("sendmsg")), 0);

    // Once the numbers load, the default one is chosen and the send goes on to its checks.
    Service().clearFaults();
    HideToast();
    QTest::mouseClick(Control<PictureButton>("ImageSenderRefresh"), Qt::LeftButton);
    ASSERT_EQ(Control<QComboBox>("EditSender")->count(), 3);
    EXPECT_EQ(Control<QComboBox>("EditSender")->currentIndex(), 0);
    EXPECT_EQ(ToastText(), QString());
}

// A list that loads but is empty is the other case: the send asks the user to register a number,
// and Cancel ends it after that one question.
TEST_F(MainWindowFixture, WithoutRegisteredNumbersASendAsksToRegisterOne)
{
    devservice::Account demo = Demo();
    demo.senderPhones.clear();
    Service().setAccount(demo);
    ASSERT_TRUE(Start());
    ASSERT_EQ(Control<QComboBox>("EditSender")->count(), 1);
    main->ClearMemoPlaceholder();
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("안내 문자"));
    // The answer given to the next question the window asks.
    answer = TFrmToast::kResultCancel;
    QTest::mouseClick(Control<PictureButton>("btnSendMsg"), Qt::LeftButton);
    ASSERT_EQ(QuestionTexts().size(), 1);
    EXPECT_TRUE(QuestionTexts().first().startsWith(QStringLiteral("발신번호를 등록하셔야 발송이 가능합니다.")));
}

TEST_F(MainWindowFixture, SenderListRefusedWhileAnotherRequestWaitsStaysAsItWas)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(Control<QComboBox>("EditSender")->count(), 3);
    const QString before = Control<QComboBox>("EditSender")->itemText(0);
    // The refresh's login waits; meanwhile the sender list is asked for again.
    Service().setFault(QStringLiteral("login"), {devservice::FaultKind::Delay, 400});
    bool asked = false;
    // asked turning true proves the refresh ran the event loop while it waited, so the second
    // request really overlapped the first.
    QTimer::singleShot(50, main, [this, &asked] {
        asked = true;
        main->LoadSenderPhoneList();
    });
    main->ImageRefreshClick();
    EXPECT_TRUE(asked);
    ASSERT_EQ(Control<QComboBox>("EditSender")->count(), 3) << "a refused request is not a failed one";
    EXPECT_EQ(Control<QComboBox>("EditSender")->itemText(0), before);
    // The selection survives as well as the entries.
    EXPECT_EQ(Control<QComboBox>("EditSender")->currentIndex(), 0);
}

// A copy of the built resource library that lacks one picture must cost only that button's image;
// the rest of the start-up still has to run.
TEST_F(MainWindowFixture, AMissingPictureCostsOnlyItsButton)
{
    // The default edition's library without the refresh button's picture, beside a program
    // of its own.
    QTemporaryDir folder;
    PeResourceReader built;
    // Reads the resources of the library produced by the build.
    ASSERT_TRUE(built.Open(QStringLiteral(QUILLON_BIN_DIR "/QuillonRes.dll")));
    QList<pefixture::Resource> resources;
    for (const QString& name : built.RcDataNames()) {
        if (name == QLatin1String("BTN_REFRESH_NOR"))
            continue;
        QByteArray bytes;
        ASSERT_TRUE(built.FindRcData(name, &bytes));
        // Each kept resource is written back with its original bytes under its own name.
        resources.append({name, 0, 10, {bytes}});
    }
    QFile library(folder.filePath(QStringLiteral("QuillonRes.dll")));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    // Builds a fresh PE image from the kept resources and writes it beside the test's own folder.
    library.write(pefixture::Build(true, resources));
    library.close();
    // The search folders are reset straight after Start() and before the assertion, so a failed
    // start cannot leave later tests loading from this folder.
    ResourceDll::SetSearchFolders({folder.path() + QLatin1Char('/')});
    const bool started = Start();
    ResourceDll::SetSearchFolders({});
    ASSERT_TRUE(started);
    // The missing picture is left empty; it is not replaced by another image.
    EXPECT_TRUE(Control<PictureButton>("ImageRefresh")->pixmap().isNull());
    EXPECT_EQ(Control<PictureButton>("ImageLogout")->CurrentPicture(), QStringLiteral("BTN_LOGOUT_NOR"));
    // Pictures that were kept still load.
    EXPECT_FALSE(Control<QLabel>("ImagePhoneBackground")->pixmap().isNull());
    // Everything after the pictures still ran: balance, sender numbers, auto-logout.
    EXPECT_EQ(Control<QLabel>("LabelUserCashInfo")->text(), QStringLiteral("하늘꽃집님 의 현재 잔액 : 500,000 (원)"));
    EXPECT_EQ(Control<QComboBox>("EditSender")->count(), 3);
    EXPECT_TRUE(Control<QTimer>("TimerAutoLogout")->isActive());
    EXPECT_TRUE(main->acceptDrops());
}

TEST_F(MainWindowFixture, DeletingTheVisibleWindowWithFocusInTheMemoRunsNoHandler)
{
    ASSERT_TRUE(Start());
    // The window is made active so that the memo really takes keyboard focus; processEvents
    // delivers the focus change before it is checked.
    QApplication::setActiveWindow(main);
    Control<QPlainTextEdit>("MemoContents")->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Control<QPlainTextEdit>("MemoContents")->hasFocus());
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("보내지 않은 글"));
    // The memo loses the focus while the window is taken apart: nothing of the compose area
    // may run on what is left of it (sanitizers and Qt's own checks catch it otherwise).
    CloseMainWindow();
    // Registration is cleared, so the teardown ran to its end.
    EXPECT_FALSE(MainWindowAccess::IsRegistered());
}

// Non-digits are dropped whether typed key by key or set as a whole: "1a" keeps "1", and "12가3"
// keeps only "12", so digits after the first non-digit are lost as well.
TEST_F(MainWindowFixture, SplitBoxesKeepDigitsOnly)
{
    ASSERT_TRUE(Start());
    Control<QCheckBox>("CheckBoxSplit")->setChecked(true);
    // Ticking the split box enables its count.
    EXPECT_TRUE(Control<QLineEdit>("EditSplitCount")->isEnabled());
    Control<QLineEdit>("EditSplitCount")->clear();
    QTest::keyClicks(Control<QLineEdit>("EditSplitCount"), QStringLiteral("1a"));
    EXPECT_EQ(Control<QLineEdit>("EditSplitCount")->text(), QStringLiteral("1"));
    Control<QLineEdit>("EditSplitMinute")->setText(QStringLiteral("12가3"));
    EXPECT_EQ(Control<QLineEdit>("EditSplitMinute")->text(), QStringLiteral("12"));
}

// An empty or non-digit value is refused with a toast and the box returns to 60; a valid value
// takes effect only on Return, which stores it in the ini and sets the minutes.
TEST_F(MainWindowFixture, AutoLogoutMinutesBox)
{
    ASSERT_TRUE(Start());
    Control<QLineEdit>("EditAutoLogoutMin")->setText(QString());
    EXPECT_EQ(ToastText(), QStringLiteral("자동 로그아웃 시간은 0분 이상 설정하셔야 합니다."));
    EXPECT_EQ(Control<QLineEdit>("EditAutoLogoutMin")->text(), QStringLiteral("60"));
    Control<QLineEdit>("EditAutoLogoutMin")->setText(QStringLiteral("x"));
    EXPECT_EQ(ToastText(), QStringLiteral("숫자 입력만 해주세요."));
    EXPECT_EQ(Control<QLineEdit>("EditAutoLogoutMin")->text(), QStringLiteral("60"));

    Control<QLineEdit>("EditAutoLogoutMin")->setText(QStringLiteral("2"));
    QTest::keyClick(Control<QLineEdit>("EditAutoLogoutMin"), Qt::Key_Return);
    EXPECT_EQ(ToastText(), QStringLiteral("2분 후 자동 로그아웃 되도록 설정 변경됨..."));
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("autologout"), QString()), QStringLiteral("2"));
    EXPECT_EQ(main->AutoLogoutMinutes(), 2);
}

TEST_F(MainWindowFixture, AutoLogoutShowsTheLoginAfterTheMinutesRunOut)
{
    ASSERT_TRUE(Start());
    Control<QLineEdit>("EditAutoLogoutMin")->setText(QStringLiteral("2"));
    QTest::keyClick(Control<QLineEdit>("EditAutoLogoutMin"), Qt::Key_Return);
    main->TimerAutoLogoutTimer(); // the first tick sees the mouse "move" from (0, 0) or not
    const int before = logins;
    const int senderRequests = RequestCount(QStringLiteral("sendphone"));
    // Stops as soon as a login is recorded and gives up after three ticks, which is enough for a
    // counter of 2.
    for (int tick = 0; tick < 3 && logins == before; ++tick)
        main->TimerAutoLogoutTimer();
    EXPECT_EQ(logins, before + 1);
    // A re-login loads the sender list once more.
    EXPECT_EQ(RequestCount(QStringLiteral("sendphone")), senderRequests + 1) << "re-login reloads the senders";
    // After the re-login the timer still runs and the counter is back at the full 2 minutes.
    EXPECT_TRUE(Control<QTimer>("TimerAutoLogout")->isActive());
    EXPECT_EQ(main->AutoLogoutCounter(), 2);
}

TEST_F(MainWindowFixture, LogoutClearsTheComposeAreaAndLogsInAgain)
{
    ASSERT_TRUE(Start());
    // Shown, so that the test can tell the window stays visible through a successful re-login.
    main->show();
    Control<QLineEdit>("EditTitle")->setText(QStringLiteral("제목"));
    Control<QCheckBox>("CheckBoxReserved")->setChecked(true);
    const int before = logins;
    main->ImageLogoutClick();
    EXPECT_EQ(logins, before + 1);
    EXPECT_TRUE(Control<QLineEdit>("EditTitle")->text().isEmpty());
    EXPECT_FALSE(Control<QCheckBox>("CheckBoxReserved")->isChecked());
    EXPECT_FALSE(Control<QDateEdit>("DateTimePicker")->isEnabled());
    EXPECT_TRUE(main->isVisible());
    // The re-login used the demo password, which the protocol module holds.
    EXPECT_EQ(ProtocolModule->login->userpw, QStringLiteral("demo1234"));

    // The second logout meets a cancelled login.
    cancelLogin = true;
    main->ImageLogoutClick();
    EXPECT_FALSE(main->isVisible()) << "a cancelled login leaves the window hidden while the program ends";
}

TEST_F(MainWindowFixture, FirstAccountPageLogsInAgainLaterOnesOnlyRedraw)
{
    ASSERT_TRUE(Start());
    const int before = RequestCount(QStringLiteral("login"));
    // Top menu 4, whose button is ImageSetting, logs in again on its first visit; going back to
    // menu 0 afterwards sends no further login.
    main->m_menuSelector.SelectTopMenu(4);
    EXPECT_EQ(RequestCount(QStringLiteral("login")), before + 1);
    EXPECT_EQ(Control<PictureButton>("ImageSetting")->CurrentPicture(), QStringLiteral("BTN_TOP_SETTING_PRS"));
    EXPECT_FALSE(main->m_isSendView);
    main->m_menuSelector.SelectTopMenu(0);
    EXPECT_EQ(RequestCount(QStringLiteral("login")), before + 1);
    // The page is held in a web view, which choosing a send type frees; LMS also switches the byte
    // limit to 2000.
    EXPECT_NE(main->m_frameDockManager.Webview(), nullptr);
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    EXPECT_EQ(main->m_frameDockManager.Webview(), nullptr) << "a type choice frees the web view";
    EXPECT_EQ(Control<PictureButton>("ImageSetting")->CurrentPicture(), QStringLiteral("BTN_TOP_SETTING_NOR"));
    EXPECT_EQ(Control<QLabel>("Label90ByeDesc")->text(), QStringLiteral("/ 2000byte"));
}

TEST_F(MainWindowFixture, NoticePageOpensInTheBrowser)
{
    ASSERT_TRUE(Start());
    // Menu 2 hands the notice board address, built from the service's host and port, to the opener
    // instead of showing it in the window.
    main->m_menuSelector.SelectTopMenu(2);
    ASSERT_EQ(opener.urls.size(), 1);
    EXPECT_EQ(opener.urls.first(),
              QStringLiteral("https://%1/rboard/rboard.html?db=notice").arg(Service().hostPort()));
}

// Switching from MMS to SMS drops the attachment name, the protocol module's file path and the
// title, disables attaching, and sets the byte limit to 90.
TEST_F(MainWindowFixture, SmsForgetsTheAttachedPicture)
{
    ASSERT_TRUE(Start());
    main->m_menuSelector.SelectSendType(MainMenuSelector::kMms);
    EXPECT_TRUE(Control<PictureButton>("btnAttachImage")->isEnabled());
    main->m_attachedImageName = QStringLiteral("demo_20261213101010.jpg");
    ProtocolModule->file = QStringLiteral("/tmp/x.jpg");
    Control<QLineEdit>("EditTitle")->setText(QStringLiteral("제목"));
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    EXPECT_TRUE(main->m_attachedImageName.isEmpty());
    EXPECT_TRUE(ProtocolModule->file.isEmpty());
    EXPECT_TRUE(Control<QLineEdit>("EditTitle")->text().isEmpty());
    EXPECT_FALSE(Control<PictureButton>("btnAttachImage")->isEnabled());
    EXPECT_EQ(Control<QLabel>("Label90ByeDesc")->text(), QStringLiteral("/ 90byte"));
}

} // namespace

namespace {

class MainWindowPages : public MainWindowFixture
{
protected:
    // Clears the global FrmWeb before the base teardown frees the window, so no later test sees a
    // pointer to the freed page.
    void TearDown() override
    {
        FrmWeb = nullptr; // owned by the main window, freed with it
        MainWindowFixture::TearDown();
    }
    // Gives the demo account an event page with the given expiry time and requested size.
    void SetEvent(const QString& expires, int width, int height)
    {
        devservice::Account demo = Demo();
        demo.eventPage = QJsonObject{{"eventurl", QStringLiteral("http://127.0.0.1:1/event.html")},
                                     {"expiredEvent", expires},
                                     {"eventHeight", height},
                                     {"eventWidth", width}};
        Service().setAccount(demo);
    }
};

// The current time shifted by days, in the format used both for the event's expiry and for the
// stored hide-until preference.
QString InDays(int days)
{
    return QDateTime::currentDateTime().addDays(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A 6000 by 5000 page is larger than the screen, so the window must shrink it to the screen's
// available geometry.
TEST_F(MainWindowPages, EventPageOpensSizedToFitTheScreen)
{
    SetEvent(InDays(3), 6000, 5000);
    ASSERT_TRUE(Start());
    ASSERT_NE(FrmWeb, nullptr);
    EXPECT_TRUE(FrmWeb->isVisible());
    const QRect screen = main->screen()->availableGeometry();
    EXPECT_LE(FrmWeb->width(), screen.width());
    EXPECT_LE(FrmWeb->height(), screen.height());
}

// The page stays closed when it expired yesterday, when the user hid it until tomorrow, and when
// the expiry cannot be read as a date.
TEST_F(MainWindowPages, EventPageStaysClosedWhenExpiredHiddenOrUnreadable)
{
    const struct
    {
        QString expires;
        QString hiddenUntil;
    } cases[] = {
        {InDays(-1), QString()},
        {InDays(3), InDays(1)},
        {QStringLiteral("not a date"), QString()},
    };
    for (const auto& c : cases) {
        SetEvent(c.expires, 300, 200);
        {
            IniStore store;
            const QString path = GetMyDocumentsPath(TFrm_Main::GetIniFileName());
            store.SetFileName(path);
            // Written every round, so the empty value clears the previous round's hide setting.
            TIniMod(&store, path).WritePreference(QStringLiteral("HideEventViewOneDay"), c.hiddenUntil);
        }
        ASSERT_TRUE(Start());
        // FrmWeb may be null when no page was made at all.
        EXPECT_TRUE(FrmWeb == nullptr || !FrmWeb->isVisible()) << c.expires.toStdString();
        CloseMainWindow();
        // Each round starts and closes its own window, and the closed window freed the page.
        FrmWeb = nullptr;
    }
}

// A password-change page opens only for a web address, with the user id appended as a query; the
// other schemes open nothing.
TEST_F(MainWindowPages, PasswordPageOpensOnlyAsAWebAddress)
{
    const struct
    {
        QString url;
        QString opened;
    } cases[] = {
        {QStringLiteral("https://example.test/pw.html"), QStringLiteral("https://example.test/pw.html?userid=demo")},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {QStringLiteral("file:///etc/passwd"), QString()},
    };
    for (const auto& c : cases) {
        devservice::Account demo = Demo();
        // A passwd_status of "false" is what makes the window open the password page at start-up.
        demo.passwd_status = QStringLiteral("false");
        demo.passwd_url = c.url;
        Service().setAccount(demo);
        // Cleared each round so that only this start's addresses are compared.
        opener.urls.clear();
        ASSERT_TRUE(Start());
        EXPECT_EQ(opener.urls.isEmpty() ? QString() : opener.urls.first(), c.opened);
        CloseMainWindow();
    }
}

} // namespace
