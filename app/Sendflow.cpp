#include "Sendflow.h"

#include "AnsiCodec.h"
#include "CodeSite.h"
#include "Composerules.h"
#include "Formtoast.h"
#include "Moneycalculator.h"
#include "Picturebutton.h"
#include "Protocolmanager.h"
#include "Protocolmod.h"
#include "Quilpostmain.h"
#include "Recipientframe.h"
#include "Responselogin.h"
#include "Responsesendmsg.h"
#include "Sendmsgdata.h"
#include "TrayIcon.h"


#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

constexpr int kPumpEvery = 25;
constexpr int kConfirmHeight = 450;
constexpr int kToastHeight = 283;
constexpr int kSenderMin = 8;
constexpr int kSenderMax = 12;
const char* const kImportantName = "Impotant";

QString Yes(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

// Enables the send button again on every way out.
class SendButtonGuard
{
public:
    explicit SendButtonGuard(TFrm_Main& main) : m_main(main) { m_main.btnSendMsg->setEnabled(false); }
    ~SendButtonGuard() { m_main.btnSendMsg->setEnabled(true); }

private:
    TFrm_Main& m_main;
};

QComboBox* ReceiverCombo(QWidget* mergeFrame)
{
    return mergeFrame ? mergeFrame->findChild<QComboBox*>(QStringLiteral("ComboBoxSelectRecvNum")) : nullptr;
}

QAbstractItemModel* MergeGrid(QWidget* mergeFrame)
{
    auto* view = mergeFrame ? mergeFrame->findChild<QAbstractItemView*>(QStringLiteral("ListView")) : nullptr;
    return view ? view->model() : nullptr;
}

QString GridCell(const QAbstractItemModel* grid, int column, int row)
{
    if (!grid || row < 0 || row >= grid->rowCount() || column < 0 || column >= grid->columnCount())
        return QString();
    return grid->index(row, column).data().toString();
}

QStringList FrameLines(QWidget* frame)
{
    const auto* recipients = dynamic_cast<const IRecipientFrame*>(frame);
    return recipients ? recipients->GetRecipientLines() : QStringList();
}

const ResponseLogin& Login() { return *ProtocolModule->login; }


bool DenyTypeForced() { return Login().denytype == QLatin1String("Y"); }

// The confirmation's notice on spam and the advertisement marks: a label of the message box
// shown only while the send is being confirmed.
QLabel* ImportantLabel(TFrmToast* toast)
{
    if (auto* label = toast->findChild<QLabel*>(QLatin1String(kImportantName)))
        return label;
    auto* panel = toast->findChild<QFrame*>(QStringLiteral("PanelMain"));
    auto* label = new QLabel(panel ? static_cast<QWidget*>(panel) : toast);
    label->setObjectName(QLatin1String(kImportantName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(12, 0, 12, 0);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    if (auto* layout = panel ? qobject_cast<QBoxLayout*>(panel->layout()) : nullptr)
        layout->insertWidget(1, label);
    label->hide();
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------
// SendFlowRules

bool SendFlowRules::SenderLengthOk(const QString& sender)
{
    const int length = AnsiCodec::ToAnsi(ComposeRules::Trim(sender)).size();
    return length >= kSenderMin && length <= kSenderMax;
}

bool SendFlowRules::IsEmptyMessage(const QString& memoText)
{
    return memoText.isEmpty() || ComposeRules::IsPlaceholder(memoText);
}

bool SendFlowRules::ReservationInPast(const QDate& date, int hour, int minute, const QDateTime& now)
{
    const QDateTime reserved(date, QTime(0, 0).addSecs(hour * 3600 + minute * 60));
    const QDateTime thisMinute(now.date(), QTime(now.time().hour(), now.time().minute()));
    return thisMinute > reserved;
}

int SendFlowRules::ToCount(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

int SendFlowRules::ToClock(const QString& text) { return ToCount(text); }

QString SendFlowRules::ConfirmationText(const Confirmation& c)
{
    QString text = QStringLiteral("[발송 유형 : %1]\n[발송 개수 : %2건]\n[보내는 사람 번호 : %3]\n")
                       .arg(c.typeName, QString::number(c.count), c.sender);
    if (c.reserved) {
        const QString half = c.reserveHour <= 12 ? QStringLiteral(" 오전 ") + QString::number(c.reserveHour)
                                                 : QStringLiteral(" 오후 ") + QString::number(c.reserveHour - 12);
        text += QStringLiteral("예약발송 설정 : ") + c.reserveDate.toString(QStringLiteral("yyyy-MM-dd")) + half
                + QStringLiteral("시 ") + c.reserveMinuteText + QStringLiteral("분\n");
    }
    if (c.split)
        text += QStringLiteral("분할발송 설정 :  ") + c.splitMinuteText + QStringLiteral(" 분마다 ") + c.splitCountText
                + QStringLiteral("명에게 발송함\n");
    if (c.denyTicked)
        text += QStringLiteral("수신거부 사용함");
    text += QStringLiteral("\n\n위 내용으로 메시지를 발송하시겠습니까?");
    return text;
}

QString SendFlowRules::ImportantText()
{
    return QStringLiteral(
        "*광고 문자는 반드시 (광고)와 무료 거부 표기를 지켜서 발송해야 하며 불법스팸(대출, 도박, 성인, 약품 등) "
        "문자는 발송 불가합니다. 이를 어길 시 발생되는 모든 책임은 발송자 본인에게 있습니다.");
}

QString SendFlowRules::ReportText(const ResponseSendMsg& reply, int skipped)
{
    const int total = ToCount(reply.total);
    const int fail = ToCount(reply.fail);
    return QStringLiteral("메시지 전송에 성공하였습니다.\n\n[발송건수 : %1건] [실패건수 : %2건]\n"
                          "[잘못된번호 건수 : %3건] [수신거부된 건수 : %4건]\n[중복번호 건수: %5] [금칙어 내용:%6]")
        .arg(QString::number(total - fail), QString::number(fail), QString::number(ToCount(reply.notnumber)),
             QString::number(ToCount(reply.denyphone) + skipped), QString::number(ToCount(reply.samenumber)),
             reply.denyword);
}

QString SendFlowRules::AutoSavedLine() { return QStringLiteral("\n문자 내용이 보관함에 자동 저장되었습니다."); }

int SendFlowRules::SentCount(const ResponseSendMsg& reply)
{
    return ToCount(reply.total) - ToCount(reply.fail) - ToCount(reply.notnumber) - ToCount(reply.samenumber);
}

QString SendFlowRules::ReservedBalloonTitle() { return QStringLiteral("퀼론 알림"); }

QString SendFlowRules::ReservedBalloonText(bool autoSaved)
{
    QString text = QStringLiteral("예약 문자는 5분 전까지 발송 결과에서 '예약취소'가 가능합니다.");
    if (autoSaved)
        text += QStringLiteral("\n\n문자 내용이 보관함에 저장되었습니다.");
    return text;
}

void SendFlowRules::ResetReply(ResponseSendMsg& reply)
{
    const ResponseSendMsg fresh;
    reply.code = fresh.code;
    reply.msg = fresh.msg;
    reply.total = fresh.total;
    reply.fail = fresh.fail;
    reply.notnumber = fresh.notnumber;
    reply.denyphone = fresh.denyphone;
    reply.samenumber = fresh.samenumber;
    reply.denyword = fresh.denyword;
}

QString SendFlowRules::ApplyMergeFields(const QString& text, const QStringList& columnList, int columnCount,
                                        const CellReader& cell, int index)
{
    if (columnList.isEmpty() || !cell)
        return text;
    QString merged = text;
    for (const QString& line : columnList) {
        const qsizetype eq = line.indexOf(u'=');
        const QString token = eq < 0 ? line : line.mid(eq + 1);
        if (token.isEmpty())
            continue;
        for (int column = 0; column < columnCount; ++column) {
            if (QLatin1Char('<') + cell(column, 0) + QLatin1Char('>') != token)
                continue;
            QString value = cell(column, index + 1);
            if (!value.isEmpty()) {
                value.replace(u'"', QChar(0x2033));
                merged.replace(token, value, Qt::CaseInsensitive);
            }
            break;
        }
    }
    return merged;
}

int SendFlowRules::FillRecipients(SendRecipientArrays& arrays, const QStringList& lines,
                                  const QStringList& musercodes, const RecipientPass& pass)
{
    int skipped = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (i % kPumpEvery == 0 && pass.pump)
            pass.pump();
        const QString& line = lines.at(i);
        const QString phone = SendRecipientArrays::PhonePart(line);
        if (pass.isDenied) {
            QString number = pass.denyNumberOf ? pass.denyNumberOf(i) : phone;
            number.remove(u'-');
            if (pass.isDenied(number)) {
                ++skipped;
                continue;
            }
        }
        if (pass.mergedText)
            arrays.AddMsgContent(pass.mergedText(i));
        if (pass.withMusercodes)
            arrays.AddMusercode(i < musercodes.size() ? musercodes.at(i) : QString());
        arrays.AddRecipient(SendRecipientArrays::NamePart(line), phone);
    }
    return skipped;
}

QString SendFlowRules::EmptyMessageText() { return QStringLiteral("내용을 입력해주세요."); }
QString SendFlowRules::PastReservationText() { return QStringLiteral("예약 날짜는 현재 날짜보다 이전일 수 없습니다."); }
QString SendFlowRules::NoRecipientText()
{
    return QStringLiteral("보내실 연락처를 추가 해주세요.\n발송 가능한 연락처가 선택되지 않았습니다. 다시 확인 바랍니다.");
}
QString SendFlowRules::NoReceiverColumnText()
{
    return QStringLiteral("수신번호 선택 칼럼을 선택해주셔야 발송이 가능합니다.");
}
QString SendFlowRules::NoPictureText() { return QStringLiteral("이미지를 첨부해주세요."); }
QString SendFlowRules::AllOptedOutText() { return QStringLiteral("모든 연락처가 수신거부 번호에 등록된 번호입니다."); }
QString SendFlowRules::NoOptOutListText()
{
    return QStringLiteral("수신거부 목록을 받아오지 못해 발송하지 않았습니다.\n잠시 후 다시 시도해주세요.");
}
QString SendFlowRules::SendFileFailedText()
{
    return QStringLiteral("발송 파일을 만들지 못해 발송하지 않았습니다.\n잠시 후 다시 시도해주세요.");
}
QString SendFlowRules::ServiceFailureText()
{
    return QStringLiteral("정상적으로 발송이 되지 않았습니다.\n\n지속적으로 문제 발생시 고객센터에 문의 부탁드립니다.");
}

// ---------------------------------------------------------------------------------------
// The main window's part of the send

void TFrm_Main::btnSendMsgClick()
{
    // One send at a time: the waits of a send pump events, so a second press (or the push
    // frame's own button) could start another run inside this one.
    if (m_sending)
        return;
    m_sending = true;
    SendFlow(*this).Run();
    m_sending = false;
}

QStringList TFrm_Main::BuildRecipientList(SendMsgData& job)
{
    CodeSiteMethod method("TFrm_Main::BuildRecipientList");
    if (m_menuSelector.sendType == MainMenuSelector::kPush) {
        const auto* push = dynamic_cast<const IPushRecipientFrame*>(m_frameDockManager.PushFrame());
        if (!push) {
            CodeSite::SendWarning(QStringLiteral("TFrm_Main::BuildRecipientList: no push frame"));
            return {};
        }
        QStringList lines = push->GetAddressList();
        push->FillPushRequest(job);
        return lines;
    }
    switch (m_menuSelector.sendTab) {
    case 1:
        return FrameLines(m_frameDockManager.AddressFrame());
    case 2: {
        QWidget* merge = m_frameDockManager.ExcelSendModeFrame();
        const QComboBox* receiver = ReceiverCombo(merge);
        if (!receiver || receiver->currentIndex() < 0) {
            ShowToast(SendFlowRules::NoReceiverColumnText());
            btnSendMsg->setEnabled(true);
        }
        return FrameLines(merge);
    }
    case 3:
        return FrameLines(m_frameDockManager.ExcelPasteFrame());
    default:
        return {};
    }
}

QString TFrm_Main::ApplyMergeFields(const QString& text, int index) const
{
    const QAbstractItemModel* grid = MergeGrid(m_frameDockManager.ExcelSendModeFrame());
    if (!m_excelColumnList || !grid)
        return text;
    return SendFlowRules::ApplyMergeFields(text, *m_excelColumnList, grid->columnCount(),
                                           [grid](int column, int row) { return GridCell(grid, column, row); },
                                           index);
}

bool TFrm_Main::RefreshDenyList()
{
    CodeSiteMethod method("TFrm_Main::RefreshDenyList");
    m_denyUtil.SetMessageSink([this](const QString& text) { ShowToast(text); });
    return m_denyUtil.RefreshDenyList(this) != DenyUtil::Refresh::NoList;
}

// ---------------------------------------------------------------------------------------
// SendFlow

SendFlow::SendFlow(TFrm_Main& main) : m_main(main) {}

bool SendFlow::CheckBeforeStart()
{
    if (SendFlowRules::IsEmptyMessage(m_main.MemoContents->toPlainText())) {
        m_main.ShowToast(SendFlowRules::EmptyMessageText());
        return false;
    }
    if (!SendFlowRules::SenderLengthOk(m_main.EditSender->currentText())) {
        m_main.ShowRegisterSenderPhone();
        return false;
    }
    return true;
}

bool SendFlow::Filtering() const { return m_main.CheckBoxDenyNumber->isChecked() || DenyTypeForced(); }

bool SendFlow::FillJob(SendMsgData& job)
{
    job.usercode = Login().usercode;
    job.msgcontent = ComposeRules::MessageForSend(m_main.MemoContents->toPlainText());
    job.msgtype = QString::number(m_main.m_menuSelector.sendType);
    job.msgtitle = ComposeRules::TitleForSend(m_main.EditTitle->text());
    job.sendernum = ComposeRules::Trim(m_main.EditSender->currentText());
    job.imgfilename = m_main.m_attachedImageName;
    if (m_main.CheckBoxReserved->isChecked()) {
        job.reservcheck = QStringLiteral("Y");
        const QDate date = m_main.DateTimePicker->date();
        job.reservdate = date.toString(QStringLiteral("yyyy-MM-dd"));
        job.reservhour = m_main.ComboBoxHour->currentText();
        job.reservmin = m_main.ComboBoxMinute->currentText();
        if (SendFlowRules::ReservationInPast(date, SendFlowRules::ToClock(job.reservhour),
                                             SendFlowRules::ToClock(job.reservmin), QDateTime::currentDateTime())) {
            m_main.ShowToast(SendFlowRules::PastReservationText());
            return false;
        }
    }
    if (m_main.CheckBoxSplit->isChecked()) {
        job.splitcheck = QStringLiteral("Y");
        job.splitmin = ComposeRules::Trim(m_main.EditSplitMinute->text());
        job.splitman = ComposeRules::Trim(m_main.EditSplitCount->text());
    }
    job.denyoption = Yes(Filtering());
    CodeSite::SendMsg(QStringLiteral("SendMsgData::MakeJsonHeader = ") + job.MakeJsonHeader());
    return true;
}

int SendFlow::ReceiverColumn() const
{
    const QComboBox* receiver = ReceiverCombo(m_main.m_frameDockManager.ExcelSendModeFrame());
    return receiver ? receiver->currentIndex() : -1;
}

bool SendFlow::Confirm(const SendMsgData& job, int count)
{
    SendFlowRules::Confirmation c;
    c.typeName = m_main.m_menuSelector.GetSendTypeName();
    c.count = count;
    c.sender = job.sendernum;
    c.reserved = m_main.CheckBoxReserved->isChecked();
    c.reserveDate = m_main.DateTimePicker->date();
    c.reserveHour = SendFlowRules::ToClock(m_main.ComboBoxHour->currentText());
    c.reserveMinuteText = m_main.ComboBoxMinute->currentText();
    c.split = m_main.CheckBoxSplit->isChecked();
    c.splitMinuteText = m_main.EditSplitMinute->text();
    c.splitCountText = m_main.EditSplitCount->text();
    c.denyTicked = m_main.CheckBoxDenyNumber->isChecked();

    TFrmToast* toast = m_main.m_toast;
    if (!toast)
        return false;
    toast->SetButtons(QStringLiteral("문자 발송하기"), QStringLiteral("취소"));
    QLabel* important = ImportantLabel(toast);
    important->setText(SendFlowRules::ImportantText());
    important->show();
    toast->resize(toast->width(), kConfirmHeight);
    toast->SetMessage(SendFlowRules::ConfirmationText(c));
    const int answer = toast->exec();
    important->hide();
    toast->resize(toast->width(), kToastHeight);
    return answer == TFrmToast::kResultOk;
}

void SendFlow::Run()
{
    if (!CheckBeforeStart())
        return;
    SendButtonGuard button(m_main);
    CodeSiteMethod method("TFrm_Main::btnSendMsgClick");
    SendMsgData job;
    QStringList lines;
    if (!FillJob(job) || !GatherRecipients(job, lines) || !Confirm(job, m_count))
        return;
    if (Filtering() && !m_main.RefreshDenyList()) {
        m_main.ShowToast(SendFlowRules::NoOptOutListText());
        return;
    }
    m_main.m_frameDockManager.ShowProgress(&m_main);
    SendRecipientArrays arrays;
    const int skipped = FillArrays(job, lines, arrays);
    if (!lines.isEmpty() && skipped == lines.size()) {
        m_main.m_frameDockManager.HideProgress();
        m_main.ShowToast(SendFlowRules::AllOptedOutText());
        return;
    }
    if (!Upload(job, arrays))
        return;
    Report(skipped);
    Finish();
}

bool SendFlow::GatherRecipients(SendMsgData& job, QStringList& lines)
{
    const bool push = m_main.m_menuSelector.sendType == MainMenuSelector::kPush;
    m_mergeTab = m_main.m_menuSelector.sendTab == 2 && !push;
    m_receiverColumn = ReceiverColumn();
    lines = m_main.BuildRecipientList(job);
    m_count = lines.size();
    if (m_mergeTab) {
        QWidget* merge = m_main.m_frameDockManager.ExcelSendModeFrame();
        const auto* duplicate = merge ? merge->findChild<QCheckBox*>(QStringLiteral("CheckBoxDuplicate")) : nullptr;
        job.allowphone = Yes(duplicate && duplicate->isChecked());
        if (m_receiverColumn < 0)
            return false; // BuildRecipientList has said so
    }
    const auto* pushFrame = dynamic_cast<const IPushRecipientFrame*>(m_main.m_frameDockManager.PushFrame());
    if (push && pushFrame && pushFrame->SendAllChecked()) {
        // The service sends to every member: the listed members are confirmed, and the send
        // goes on with whatever members are ticked, none included.
        m_count = pushFrame->GetMemberCount();
    } else if (lines.isEmpty()) {
        m_main.ShowToast(SendFlowRules::NoRecipientText());
        return false;
    }
    if (m_main.m_menuSelector.sendType == MainMenuSelector::kMms && m_main.m_attachedImageName.isEmpty()) {
        m_main.ShowToast(SendFlowRules::NoPictureText());
        return false;
    }
    return true;
}

int SendFlow::FillArrays(const SendMsgData& job, const QStringList& lines, SendRecipientArrays& arrays)
{
    SendFlowRules::RecipientPass pass;
    pass.pump = [] { QApplication::processEvents(); };
    const bool merge = m_mergeTab && m_main.m_excelColumnList && !m_main.m_excelColumnList->isEmpty();
    if (Filtering()) {
        pass.isDenied = [this](const QString& number) { return m_main.m_denyUtil.IsDenyNumber(number); };
        if (merge) {
            const QAbstractItemModel* grid = MergeGrid(m_main.m_frameDockManager.ExcelSendModeFrame());
            const int column = m_receiverColumn;
            pass.denyNumberOf = [grid, column](int i) { return GridCell(grid, column, i + 1); };
        }
    }
    if (merge)
        pass.mergedText = [this, &job](int i) { return m_main.ApplyMergeFields(job.msgcontent, i); };
    pass.withMusercodes = m_main.m_menuSelector.sendType == MainMenuSelector::kPush || !job.musercodes.isEmpty();
    return SendFlowRules::FillRecipients(arrays, lines, job.musercodes, pass);
}

bool SendFlow::Upload(SendMsgData& job, const SendRecipientArrays& arrays)
{
    CodeSiteMethod method("SendFlow::Upload");
    const ResponseLogin& login = Login();
    QString error;
    if (!SendFile::Write(job, arrays, login.aeskey.toUtf8(), login.aesiv.toUtf8(), &error)) {
        CodeSite::SendError(QStringLiteral("SendFlow::Upload: the send file was not written: ") + error);
        m_main.m_frameDockManager.HideProgress();
        m_main.ShowToast(SendFlowRules::SendFileFailedText());
        return false;
    }
    CodeSite::SendMsg(QStringLiteral("JsonFilePath = ") + job.msgfile);
    // A failed or late upload must read as failure, never as the previous send's counts.
    SendFlowRules::ResetReply(*ProtocolModule->sendMsg);
    ProtocolManager::SendMsg(&m_main, job);
    m_main.m_frameDockManager.HideProgress();
    job.musercodes.clear();
    SendFile::Remove(job);
    return true;
}

void SendFlow::Report(int skipped)
{
    const ResponseSendMsg& reply = *ProtocolModule->sendMsg;
    if (reply.code == 999) {
        m_main.ShowToast(SendFlowRules::ServiceFailureText());
        return;
    }
    if (reply.code != 200) {
        m_main.ShowToast(reply.msg);
        return;
    }
    QString report = SendFlowRules::ReportText(reply, skipped);
    // A reply whose counts do not add up must not raise the balance.
    const int sent = std::max(0, SendFlowRules::SentCount(reply));
    const bool autoSave = m_main.CheckBoxAutoSaveMsg->isChecked();
    if (autoSave) {
        ProtocolManager::MyMsgControl(&m_main, QStringLiteral("mode=add"), QString(),
                                      ComposeRules::MessageForSend(m_main.MemoContents->toPlainText()),
                                      ComposeRules::TitleForSend(m_main.EditTitle->text()));
        report += SendFlowRules::AutoSavedLine();
    }
    m_main.ShowToast(report);
    if (m_main.CheckBoxReserved->isChecked() && m_main.TrayIcon)
        m_main.TrayIcon->ShowBalloon(SendFlowRules::ReservedBalloonTitle(), SendFlowRules::ReservedBalloonText(autoSave),
                                     SendFlowRules::ReservedBalloonMs);
    CodeSite::SendMsg(QStringLiteral("TFrm_Main::btnSendMsgClick nSucessCount = ") + QString::number(sent));
    if (m_main.m_moneyCalculator)
        m_main.m_moneyCalculator->Deduct(m_main.m_menuSelector.sendType, sent);
    m_main.m_attachedImageName.clear();
    ProtocolModule->file.clear();
    m_main.btnAttachImage->SetPictures(QStringLiteral("BTN_ADD_IMGAE_NOR"), QStringLiteral("BTN_ADD_IMAGE_PRS"));
}

void SendFlow::Finish()
{
    m_main.SetMemoTag(0);
    m_main.CheckBoxForcePush->setChecked(false);
    m_main.btnSendMsg->setEnabled(true);
    m_main.RefreshBalance(false);
}
