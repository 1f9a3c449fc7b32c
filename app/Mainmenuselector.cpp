/*
 * Switches the main window's three rows of choices: the message type, the right-hand account page
 * and the recipient tab. Each Select method records the choice, returns every button of its row to
 * the normal picture, marks the chosen one, shows the frame or page that goes with it and
 * refreshes the balance line. All state lives in the main window reached through the attached
 * pointer, so Attach must run before any Select call. The Make…Url helpers append fixed paths to a
 * base address the caller supplies.
 */
#include "app/Mainmenuselector.h"

#include "app/Quilpostmain.h"
#include "platform/CodeSite.h"
#include "service/Protocolmod.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>

namespace {

// Unmarks each button and restores its picture set by base name. Callers mark the chosen button
// afterwards, so this reset has to run first or it would undo the mark.
void ShowNormal(std::initializer_list<std::pair<PictureButton*, const char*>> buttons)
{
    for (const auto& [button, base] : buttons) {
        button->SetSelected(false);
        button->SetPictureBase(QLatin1String(base));
    }
}

} // namespace

// Each helper only appends a fixed path that already begins with a slash, so the base should not
// end with one.
QString MakeManualUrl(const QString& base) { return base + QStringLiteral("/manual/manual.html"); }
QString MakeOrderUrl(const QString& base) { return base + QStringLiteral("/order/order.html"); }
QString MakeNoticeUrl(const QString& base) { return base + QStringLiteral("/rboard/rboard.html?db=notice"); }

void MainMenuSelector::ResetTypePictures()
{
    ShowNormal({{m_main->ImageSendSMS, "BTN_TOP_SMS_SEND"}, {m_main->ImageSendLMS, "BTN_TOP_LMS_SEND"},
                {m_main->ImageSendMMS, "BTN_TOP_MMS_SEND"}, {m_main->ImageSendPush, "BTN_TOP_PUSH_SEND"}});
}

void MainMenuSelector::ResetTopMenuPictures()
{
    ShowNormal({{m_main->ImagePayResult, "BTN_TOP_SEND_RESULT"}, {m_main->ImagePaySearch, "BTN_TOP_PAY_RESULT"},
                {m_main->ImagePayCharge, "BTN_TOP_PAY_CHARGE"}, {m_main->ImageAddress, "BTN_TOP_ADDRESS"},
                {m_main->ImageSetting, "BTN_TOP_SETTING"}});
}

// Drops the main window's attached picture and disables the attach button, since only MMS carries
// a picture.
void MainMenuSelector::ForgetAttachedPicture()
{
    m_main->ReleaseAttachedPicture();
    m_main->btnAttachImage->setEnabled(false);
}

// Only 90 selects the short limit text; any other byte count shows the 2000 text. The counter
// label keeps its height and only moves sideways.
void MainMenuSelector::ShowTypeLimit(int bytes, int byteLabelLeft)
{
    m_main->Label90ByeDesc->setText(bytes == 90 ? QStringLiteral("/ 90byte") : QStringLiteral("/ 2000byte"));
    m_main->LabelByte->move(byteLabelLeft, m_main->LabelByte->y());
}

// The order matters: both rows are reset before one button is marked, and the webview and push
// frame are hidden before the push case may show its frame again.
void MainMenuSelector::SelectSendType(int type)
{
    CodeSiteMethod method("MainMenuSelector::SelectSendType");
    sendType = type;
    ResetTopMenuPictures();
    m_main->m_isSendView = true;
    ResetTypePictures();
    // The attach button is enabled for every type, and the SMS and LMS cases then disable it again
    // through ForgetAttachedPicture.
    m_main->btnAttachImage->setEnabled(true);
    // 220 is the counter's position for the 90-byte limit; ShowTypeLimit moves it to 212 for the
    // 2000-byte types.
    m_main->LabelByte->move(220, m_main->LabelByte->y());
    m_main->m_frameDockManager.HideWebview();
    m_main->m_frameDockManager.HidePushFrame();
    switch (type) {
    case kSms:
        m_main->ImageSendSMS->SetSelected(true);
        ForgetAttachedPicture();
        // The memo takes the focus only when a title was typed and the memo accepts input, so the
        // cursor does not stay in the title that is cleared next.
        if (!m_main->EditTitle->text().isEmpty() && m_main->MemoContents->isEnabled())
            m_main->MemoContents->setFocus();
        m_main->EditTitle->clear();
        ShowTypeLimit(90, 220);
        emit m_main->SmsTypeChosen();
        break;
    case kLms:
        ForgetAttachedPicture();
        m_main->ImageSendLMS->SetSelected(true);
        ShowTypeLimit(2000, 212);
        break;
    case kMms:
        m_main->ImageSendMMS->SetSelected(true);
        ShowTypeLimit(2000, 212);
        // The hint appears at the attach button's top-left corner for 4500 milliseconds.
        QToolTip::showText(m_main->btnAttachImage->mapToGlobal(QPoint(0, 0)),
                           QStringLiteral("MMS는 이미지 추가를 하실수 있습니다."), m_main->btnAttachImage, {}, 4500);
        break;
    case kPush:
        m_main->ImageSendPush->SetSelected(true);
        ShowTypeLimit(2000, 212);
        // Every switch to push unticks the force box before the push frame, hidden above, is shown
        // again.
        m_main->CheckBoxForcePush->setChecked(false);
        m_main->m_frameDockManager.ShowPushFrame();
        break;
    // An unknown type leaves every type button unmarked, with the webview and push frame hidden.
    default:
        break;
    }
    m_main->RefreshBalance(false);
}

void MainMenuSelector::SelectTopMenu(int tag)
{
    CodeSiteMethod method("MainMenuSelector::SelectTopMenu");
    ResetTypePictures();
    ResetTopMenuPictures();
    m_main->m_isSendView = false;
    // The focus goes to the off-screen edit so that no compose control keeps it while a page is
    // shown.
    if (m_main->EditFake->isEnabled())
        m_main->EditFake->setFocus();
    PictureButton* chosen[] = {m_main->ImagePayResult, m_main->ImagePaySearch, m_main->ImagePayCharge,
                               m_main->ImageAddress, m_main->ImageSetting};
    // An out-of-range tag marks nothing and shows no page, but both rows are still reset and
    // topMenu still records the tag.
    if (tag >= 0 && tag <= 4)
        chosen[tag]->SetSelected(true);
    // Tag 2 opens the notice page rather than a docked webview.
    if (tag == 2)
        m_main->OpenNoticePage();
    else if (tag >= 0 && tag <= 4)
        m_main->m_frameDockManager.ShowWebview(tag);
    // A full refresh runs only when leaving page 0 for another page. For example, topMenu 0 and
    // tag 3 runs ImageRefreshClick, while topMenu 3 and tag 1, or topMenu 0 and tag 0, only
    // refresh the balance.
    if (topMenu == tag || topMenu != 0)
        m_main->RefreshBalance(false);
    else
        m_main->ImageRefreshClick();
    topMenu = tag;
}

void MainMenuSelector::SelectSendTab(SendTab tab)
{
    CodeSiteMethod method("MainMenuSelector::SelectSendTab");
    sendTab = tab;
    // None leaves all three tabs unmarked and shows no frame, though the send view flag is still
    // set.
    ShowNormal({{m_main->ImageTabSend, "TAB_NORMAL_SEND"}, {m_main->ImageTabExcepMerge, "TAB_EXCEL_SEND"},
                {m_main->ImageExcelPaste, "TAB_EXCEL_PATSE_SEND"}});
    m_main->m_isSendView = true;
    switch (tab) {
    case SendTab::Address:
        m_main->ImageTabSend->SetSelected(true);
        m_main->btnSetName->setEnabled(true);
        m_main->m_frameDockManager.ShowAddressFrame();
        // Returning to the address tab empties the merge column list that the door hands to other
        // windows.
        m_main->m_excelColumnList->clear();
        break;
    case SendTab::ExcelMerge:
        m_main->ImageTabExcepMerge->SetSelected(true);
        m_main->m_frameDockManager.ShowExcelSendModeFrame();
        break;
    case SendTab::ExcelPaste:
        m_main->ImageExcelPaste->SetSelected(true);
        m_main->m_frameDockManager.ShowExcelPasteFrame();
        break;
    case SendTab::None:
        break;
    }
    m_main->RefreshBalance(false);
}
