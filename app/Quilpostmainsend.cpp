// The main window's part of a send: it hands the compose area and the active tab's frames
// to the send flow and settles the balance and the attached picture afterwards.
#include "app/Quilpostmain.h"

#include "app/Mainwindowdoor.h"
#include "app/Sendflow.h"
#include "app/compose/Pictureattachment.h"
#include "platform/CodeSite.h"
#include "service/Moneycalculator.h"
#include "service/Protocolmod.h"
#include "widgets/Mergerecipientframe.h"
#include "widgets/Picturebutton.h"
#include "widgets/Pushrecipientframe.h"
#include "widgets/Recipientframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

ComposeValues TFrm_Main::ReadComposeValues() const
{
    ComposeValues values;
    values.sendType = m_menuSelector.sendType;
    values.sendTab = m_menuSelector.sendTab;
    values.memoText = MemoContents->toPlainText();
    values.title = EditTitle->text();
    values.sender = EditSender->currentText();
    values.reserved = CheckBoxReserved->isChecked();
    values.reserveDate = DateTimePicker->date();
    values.reserveHourText = ComboBoxHour->currentText();
    values.reserveMinuteText = ComboBoxMinute->currentText();
    values.split = CheckBoxSplit->isChecked();
    values.splitMinuteText = EditSplitMinute->text();
    values.splitCountText = EditSplitCount->text();
    values.denyTicked = CheckBoxDenyNumber->isChecked();
    values.autoSave = CheckBoxAutoSaveMsg->isChecked();
    values.attachedImageName = m_attachedImageName;
    if (m_excelColumnList)
        values.mergeColumns = *m_excelColumnList;
    values.insertedMergeTokens = m_insertedMergeTokens;
    return values;
}

SendSources TFrm_Main::ActiveSendSources()
{
    SendSources sources;
    QWidget* active = nullptr;
    switch (m_menuSelector.sendTab) {
    case SendTab::Address: active = m_frameDockManager.AddressFrame(); break;
    case SendTab::ExcelMerge: active = m_frameDockManager.ExcelSendModeFrame(); break;
    case SendTab::ExcelPaste: active = m_frameDockManager.ExcelPasteFrame(); break;
    case SendTab::None: break;
    }
    sources.recipients = dynamic_cast<const IRecipientFrame*>(active);
    sources.merge = dynamic_cast<const IMergeRecipientFrame*>(m_frameDockManager.ExcelSendModeFrame());
    sources.push = dynamic_cast<const IPushRecipientFrame*>(m_frameDockManager.PushFrame());
    sources.denyUtil = &m_denyUtil;
    return sources;
}

void TFrm_Main::btnSendMsgClick()
{
    // One send at a time: the waits of a send pump events, so a second press (or the push
    // frame's own button) could start another run inside this one.
    if (m_sending)
        return;
    const QScopedValueRollback<bool> sending(m_sending, true);
    SendFlow flow(*m_door, ReadComposeValues(), ActiveSendSources());
    switch (flow.CheckBeforeStart()) {
    case SendFlow::Start::EmptyMessage:
        return;
    case SendFlow::Start::NoSender:
        // The numbers could not be loaded: the user may well have some, so the send does not
        // turn into a registration.
        if (m_senderListFailed)
            ShowToast(SendFlowRules::SenderListMissingText());
        else
            ShowRegisterSenderPhone();
        return;
    case SendFlow::Start::Ready:
        break;
    }
    CodeSiteMethod method("TFrm_Main::btnSendMsgClick");
    btnSendMsg->setEnabled(false);
    const SendOutcome outcome = flow.Run();
    btnSendMsg->setEnabled(true);
    ApplySendOutcome(outcome);
}

void TFrm_Main::ApplySendOutcome(const SendOutcome& outcome)
{
    if (!outcome.uploaded)
        return;
    if (outcome.accepted) {
        if (m_moneyCalculator)
            m_moneyCalculator->Deduct(m_menuSelector.sendType, outcome.sentCount);
        ReleaseAttachedPicture();
    }
    SetMemoTag(0);
    CheckBoxForcePush->setChecked(false);
    RefreshBalance(false);
}

void TFrm_Main::ReleaseAttachedPicture()
{
    m_attachedImageName.clear();
    ProtocolModule->file.clear();
    btnAttachImage->SetPictures(QStringLiteral("BTN_ADD_IMGAE_NOR"), QStringLiteral("BTN_ADD_IMAGE_PRS"));
    if (m_pictureAttachment)
        m_pictureAttachment->Released();
}
