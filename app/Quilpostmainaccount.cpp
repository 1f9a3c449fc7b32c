// The main window's account state: balance and counters, sender numbers, reservation and
// split boxes, auto-logout, logout and re-login, and the window chrome.
#include "app/Quilpostmain.h"

#include "app/Frmweb.h"
#include "app/Programstart.h"
#include "app/compose/Formmsgpreview.h"
#include "platform/AnsiCodec.h"
#include "platform/CodeSite.h"
#include "platform/TrayIcon.h"
#include "recipients/Formdeny.h"
#include "service/Inimodule.h"
#include "service/Moneycalculator.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Responsesenderphonelist.h"
#include "service/Senderphonedata.h"
#include "service/Systemutil.h"
#include "widgets/Dialogseam.h"
#include "widgets/Formtoast.h"
#include "widgets/Framewebview.h"
#include "widgets/Picturebutton.h"
#include "widgets/Recipientframe.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// Keeps the main window's account panel in step with the login reply held by ProtocolModule:
// RefreshBalance feeds its money fields to the money calculator and writes the balance, sendable,
// send and remaining counts for the active tab's recipients. The sender combo is filled by a
// sender-phone-list request and ends with an add-sender entry that opens the sender web page. An
// auto-logout timer counts down one step per tick while the cursor stands still and then shows the
// login modal. Logout clears the compose area and waits for the same modal, and a refused login
// quits the application. ShowVersion lays out the version and balance labels side by side.
const QString kAddSender = QStringLiteral("발신번호 추가하기...");
const QString kShortBalance =
    QStringLiteral("잔액이 부족합니다.\n하단 요금충전 버튼을 눌러 충전 후 이용바랍니다.");
const QString kRegisterSender = QStringLiteral(
    "발신번호를 등록하셔야 발송이 가능합니다.\n보내는 번호란에 발신번호를 선택하신 후 발송을 해주시기 "
    "바랍니다.\n\n발신번호 등록 화면으로 이동하시겠습니까?");
const QString kUnlimited = QStringLiteral("무제한");
const QString kSenderListFailed = QStringLiteral(
    "발신번호 목록을 받아오지 못했습니다.\n잠시 후 발신번호 새로고침 버튼을 눌러 다시 시도해주세요.");

// The money calculator's formatted amount, followed by the count unit the labels show.
QString Count(int n) { return MoneyCalculator::FormatAmount(n) + QStringLiteral("건"); }

// 0 for a frame that does not exist yet.
int FrameCount(QWidget* frame)
{
    // A widget that is not a recipient frame also counts 0.
    const auto* recipients = dynamic_cast<const IRecipientFrame*>(frame);
    return recipients ? recipients->GetAddressCount() : 0;
}

} // namespace

// The base is used as given, and the path brings its own leading slash.
QString TFrm_Main::MakeAppWebUrl(const QString& base) { return base + QStringLiteral("/appweb/phonelist.html"); }

// Only ASCII digits pass. An empty text passes too, which is what stops the chopping loop in
// KeepDigitsOnly.
bool TFrm_Main::IsDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int TFrm_Main::RecipientCountOfActiveTab() const
{
    // A tab whose frame does not exist yet counts 0, and so does no tab.
    switch (m_menuSelector.sendTab) {
    case SendTab::Address: return FrameCount(m_frameDockManager.AddressFrame());
    case SendTab::ExcelMerge: return FrameCount(m_frameDockManager.ExcelSendModeFrame());
    case SendTab::ExcelPaste: return FrameCount(m_frameDockManager.ExcelPasteFrame());
    case SendTab::None: break;
    }
    return 0;
}

void TFrm_Main::RefreshBalance(bool warnIfShort)
{
    CodeSiteMethod method("TFrm_Main::RefreshBalance");
    // Every figure shown comes from the last login reply; ImageRefreshClick repeats the login to
    // get fresh ones.
    const ResponseLogin& login = *ProtocolModule->login;
    m_moneyCalculator->SetValues(login.money, login.pay_sms, login.pay_lms, login.pay_mms);
    const int type = m_menuSelector.sendType;
    LabelUserCashInfo->setText(m_moneyCalculator->BalanceText(type, login.company));
    const int sendable = m_moneyCalculator->SendableCount(type);
    const int count = RecipientCountOfActiveTab();
    const int remaining = m_moneyCalculator->RemainingAfter(type, count);
    // Nothing left after these recipients (a balance they use up exactly included) is a
    // short balance.
    if (warnIfShort && remaining <= 0)
        ShowShortBalance();
    // Push messages show unlimited in both counts, and the sendable-count label keeps whatever
    // text it had before.
    if (type == MainMenuSelector::kPush) {
        LabelLeftCount->setText(kUnlimited);
        LabelSendCount->setText(kUnlimited);
    } else {
        LabelLeftCount->setText(Count(remaining));
        LabelSendCount->setText(Count(count));
        LabelRemainCount->setText(Count(sendable));
    }
    // An empty note resets the version label, dropping any note a caller added, and lays the
    // balance label out again beside it.
    ShowVersion(QString());
    // The tray entry gets the version label's current text, so it follows each refresh.
    if (TrayIcon && TrayIcon->IsAvailable())
        TrayIcon->Show(windowIcon(), QStringLiteral("문자 발송") + LabelVer->text());
}

// The warning joins a message that is still on screen instead of replacing it: what the
// caller has just reported (a check's summary, what was added) stays readable.
void TFrm_Main::ShowShortBalance()
{
    // The message of a hidden toast does not count as shown. A shown text that already ends with
    // the warning is left alone, so repeated refreshes do not stack the warning.
    const QString shown = m_toast && m_toast->isVisible() ? m_toast->Message() : QString();
    if (shown.isEmpty())
        ShowToast(kShortBalance);
    else if (!shown.endsWith(kShortBalance))
        ShowToast(shown + QStringLiteral("\n\n") + kShortBalance);
}

void TFrm_Main::LoadSenderPhoneList()
{
    CodeSiteMethod method("TFrm_Main::LoadSenderPhoneList");
    // The reply object is shared and reused. It is emptied first so that rows from an earlier
    // answer cannot pass for this one.
    ResponseSenderPhoneList& reply = *ProtocolModule->senderPhoneList;
    reply.ClearList();
    // Refused because another request is waiting: the list on screen stays as it is.
    if (!ProtocolManager::SenderPhoneList(this))
        return;
    // The combo's signals stay blocked while its items change, so adding or selecting the
    // add-sender entry does not open the sender page through EditSenderChange.
    const QSignalBlocker blocker(EditSender);
    // No list arrived (no answer in time, a broken or oversized one, a refusal): that is no
    // empty list. The numbers on screen stay and the user hears why nothing was loaded.
    m_senderListFailed = reply.code != 200;
    if (m_senderListFailed) {
        // The add-sender entry is added only when it is missing, and only then is the selection
        // cleared to no entry.
        if (EditSender->findText(kAddSender) < 0) {
            EditSender->addItem(kAddSender);
            EditSender->setCurrentIndex(-1);
        }
        ShowToast(kSenderListFailed);
        return;
    }
    EditSender->clear();
    // The first number is chosen unless a row is flagged y (in any case), and with several flagged
    // rows the last one wins. For example, rows A, B(y), C(y) choose index 2. With no rows nothing
    // is chosen and the add-sender entry is the only item.
    int defaultIndex = reply.rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < reply.rows.size(); ++i) {
        EditSender->addItem(reply.rows.at(i).phone);
        if (reply.rows.at(i).defaultphone.toLower() == QLatin1String("y"))
            defaultIndex = i;
    }
    // The add-sender entry always comes after the numbers, so the indexes counted above point at
    // numbers only.
    EditSender->addItem(kAddSender);
    EditSender->setCurrentIndex(defaultIndex);
}

void TFrm_Main::EditSenderChange(int index)
{
    // Only choosing the add-sender entry opens the page. The flag stops a second page from opening
    // while the first one runs and the list reloads.
    if (m_senderChanging || EditSender->itemText(index) != kAddSender)
        return;
    m_senderChanging = true;
    ShowSenderPage(true);
    m_senderChanging = false;
}

void TFrm_Main::ShowSenderPage(bool reloadAfter)
{
    const ResponseLogin& login = *ProtocolModule->login;
    // The QPointer turns null if the page is destroyed while it runs, and the delete below then
    // does nothing.
    QPointer<TFrmWeb> page = new TFrmWeb(this);
    page->NavigatePost(MakeAppWebUrl(m_moduleSelector.GetHomeUrl()),
                       TFrameWebview::AccountPostText(login.usercode, login.userid));
    DialogSeam::Exec(*page);
    delete page;
    // Reloading replaces the chosen add-sender entry with the refreshed numbers and their default.
    if (reloadAfter)
        LoadSenderPhoneList();
}

void TFrm_Main::ShowRegisterSenderPhone()
{
    // Any answer but cancel opens the page, and the sender list is not reloaded afterwards.
    if (m_toast->Ask(kRegisterSender, QStringLiteral("발신번호 등록하기"), QStringLiteral("취소"))
        != TFrmToast::kResultCancel)
        ShowSenderPage(false);
}

void TFrm_Main::ImageSenderRefreshClick() { LoadSenderPhoneList(); }

void TFrm_Main::CheckBoxReservedClick()
{
    const bool on = CheckBoxReserved->isChecked();
    DateTimePicker->setEnabled(on);
    ComboBoxHour->setEnabled(on);
    ComboBoxMinute->setEnabled(on);
}

void TFrm_Main::CheckBoxSplitClick()
{
    const bool on = CheckBoxSplit->isChecked();
    EditSplitMinute->setEnabled(on);
    EditSplitCount->setEnabled(on);
}

void TFrm_Main::KeepDigitsOnly(QLineEdit* edit)
{
    // Characters are chopped from the end until the text, passed through AnsiCodec::ThroughAnsi,
    // is all digits. For example, 12a becomes 12, and 1a2 becomes 1, because everything from the
    // first bad character onwards goes. An empty text counts as digits, so the loop always ends.
    QString text = edit->text();
    while (!IsDigits(AnsiCodec::ThroughAnsi(text)))
        text.chop(1);
    if (text != edit->text()) {
        // The corrected text is written with signals blocked so that the change handler does not
        // run on it again, and the caret goes to the end.
        const QSignalBlocker blocker(edit);
        edit->setText(text);
        edit->setCursorPosition(text.size());
    }
}

void TFrm_Main::EditSplitMinuteChange() { KeepDigitsOnly(EditSplitMinute); }
void TFrm_Main::EditSplitCountChange() { KeepDigitsOnly(EditSplitCount); }

void TFrm_Main::TimerAutoLogoutTimer()
{
    // A request in flight pumps the queue; a tick then would stack a login over its wait.
    if (m_loginOpen || ProtocolManager::IsJobActive())
        return;
    // Any cursor move since the last tick restarts the countdown from the configured value.
    const QPoint cursor = QCursor::pos();
    if (cursor != m_lastCursor) {
        m_lastCursor = cursor;
        m_autoLogoutCounter = m_autoLogoutMinutes;
    }
    // The timer stops while the login modal runs, so no tick arrives over it, and the counter
    // starts over for the next countdown. A refused login ends the application.
    if (m_autoLogoutCounter == 0) {
        TimerAutoLogout->stop();
        m_autoLogoutCounter = m_autoLogoutMinutes;
        if (!ShowLoginModal()) {
            QApplication::quit();
            return;
        }
        // After a login the sender numbers and balance belong to whoever logged in, so both are
        // reloaded before the countdown resumes.
        LoadSenderPhoneList();
        RefreshBalance(false);
        TimerAutoLogout->start();
    } else if (m_autoLogoutCounter > 0) {
        --m_autoLogoutCounter;
    }
    // The edit shows the remaining count. Blocking its signals keeps EditAutoLogoutMinChange from
    // running on this write.
    const QSignalBlocker blocker(EditAutoLogoutMin);
    EditAutoLogoutMin->setText(QString::number(m_autoLogoutCounter));
}

void TFrm_Main::EditAutoLogoutMinChange()
{
    // Typing changes only the running counter; the configured minutes and the stored preference
    // change only on Return.
    const QString text = EditAutoLogoutMin->text();
    bool ok = false;
    const int minutes = text.toInt(&ok);
    if (text.isEmpty()) {
        ShowToast(QStringLiteral("자동 로그아웃 시간은 0분 이상 설정하셔야 합니다."));
    } else if (ok) {
        m_autoLogoutCounter = minutes;
        return;
    } else {
        ShowToast(QStringLiteral("숫자 입력만 해주세요."));
        EditAutoLogoutMin->setFocus();
    }
    // Writing 60 fires this handler again, because signals are not blocked, and that second run
    // sets the counter to 60.
    EditAutoLogoutMin->setText(QStringLiteral("60"));
}

void TFrm_Main::EditAutoLogoutMinReturn()
{
    const QString text = EditAutoLogoutMin->text();
    // The text is stored as typed, and toInt gives 0 for a text that is not a number.
    IniMod->WritePreference(QStringLiteral("autologout"), text);
    m_autoLogoutMinutes = text.toInt();
    m_autoLogoutCounter = m_autoLogoutMinutes;
    ShowToast(text + QStringLiteral("분 후 자동 로그아웃 되도록 설정 변경됨..."));
}

void TFrm_Main::LabelStateClick()
{
    ShowToast(QStringLiteral("고객의 안전한 앱 사용을 위해 자동으로 로그아웃합니다."));
}

void TFrm_Main::ImageLogoutClick()
{
    CodeSiteMethod method("TFrm_Main::ImageLogoutClick");
    // The window stays hidden while the login modal runs.
    hide();
    // Unchecking the advertisement box fires its toggled handler, which takes the advertisement
    // template out of the memo before the memo is cleared.
    for (QCheckBox* box : {CheckBoxDenyNumber, CheckBoxReserved, CheckBoxSplit, CheckBoxAutoSaveMsg})
        box->setChecked(false);
    EditTitle->clear();
    MemoContents->clear();
    ShowMemoPlaceholder();
    if (FormMsgPreview)
        FormMsgPreview->hide();
    if (FrmDeny)
        FrmDeny->ResetOnLogout();
    if (auto* grid = dynamic_cast<IRecipientFrame*>(m_frameDockManager.AddressFrame()))
        grid->ResetOnLogout();
    // The logged-out session's password is not kept in the login reply.
    ProtocolModule->login->userpw.clear();
    // A refused login quits. Otherwise the new account's sender numbers and balance are loaded
    // before the window comes back.
    if (!ShowLoginModal()) {
        QApplication::quit();
        return;
    }
    LoadSenderPhoneList();
    RefreshBalance(false);
    show();
}

void TFrm_Main::ImageRefreshClick()
{
    const ResponseLogin& login = *ProtocolModule->login;
    // The login call's result is not checked; RefreshBalance shows whatever the login reply holds
    // afterwards.
    ProtocolManager::login(this, login.userid, login.userpw);
    RefreshBalance(false);
}

void TFrm_Main::ImageExitClick() { close(); }
void TFrm_Main::ImageMiniClick() { showMinimized(); }

void TFrm_Main::TrayIconRestoreApp()
{
    // Restores the window from minimized and brings it to the front with focus.
    showNormal();
    raise();
    activateWindow();
}

// The version at the bottom, with a note after it (the manager link); the balance beside it
// moves over so that neither is cut.
void TFrm_Main::ShowVersion(const QString& note)
{
    // For example, a version text 120 pixels wide gives cashLeft 10 + 120 + 10 = 140 and a balance
    // width of 590 - 140 = 450. A shorter text still takes 90 pixels, which gives 110 and 480. A
    // version label wider than 570 pixels leaves the balance label 0 wide.
    constexpr int kVersionLeft = 10;
    constexpr int kVersionMinWidth = 90;
    constexpr int kCashGap = 10;
    constexpr int kCashRight = 590;
    LabelVer->setText(QStringLiteral("v.") + GetFileVersionString() + note);
    LabelVer->resize(std::max(kVersionMinWidth, LabelVer->sizeHint().width()), LabelVer->height());
    const int cashLeft = kVersionLeft + LabelVer->width() + kCashGap;
    LabelUserCashInfo->setGeometry(cashLeft, LabelUserCashInfo->y(), std::max(0, kCashRight - cashLeft),
                                   LabelUserCashInfo->height());
}
