/*
 * Carries one send from the compose values to the service's reply. SendFlowRules holds the pieces
 * that need no window: the checks, the texts shown, the merge substitution and the pass that fills
 * the recipient arrays. SendFlow::Run chains them in a fixed order: the job header, the recipients
 * of the push frame or active tab, the leftover-merge-token and confirmation questions, the
 * opt-out refresh, the array pass, the encrypted upload and the report. A failing step shows its
 * own toast and returns an empty SendOutcome, so the caller settles nothing. GatherRecipients sets
 * the merge state and count that the later steps read.
 */
#include "app/Sendflow.h"

#include "app/Composerules.h"
#include "platform/AnsiCodec.h"
#include "platform/CodeSite.h"
#include "platform/Texttrim.h"
#include "recipients/Denyutil.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Sendmsgdata.h"
#include "widgets/Formtoast.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Mergerecipientframe.h"
#include "widgets/Pushrecipientframe.h"
#include "widgets/Recipientframe.h"
#include "widgets/Sendtype.h"

#include <QApplication>

#include <algorithm>

namespace {

constexpr int kPumpEvery = 25;
// Both bounds are inclusive and count ANSI bytes: "01012345678" has 11 and passes, while 7 or 13
// bytes fail.
constexpr int kSenderMin = 8;
constexpr int kSenderMax = 12;

// The Y/N flag form that the job fields use.
QString Yes(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

// Dereferenced without a check, so a send requires ProtocolModule->login to be set.
const ResponseLogin& Login() { return *ProtocolModule->login; }

// The account can force opt-out filtering. With denytype Y every send filters, whether the box is
// ticked or not.
bool DenyTypeForced() { return Login().denytype == QLatin1String("Y"); }

} // namespace

// ---------------------------------------------------------------------------------------
// SendFlowRules

bool SendFlowRules::SenderLengthOk(const QString& sender)
{
    // The text is trimmed before conversion, so the count is in code-page bytes and not in UTF-16
    // units.
    const int length = AnsiCodec::ToAnsi(TrimBlanks(sender)).size();
    return length >= kSenderMin && length <= kSenderMax;
}

bool SendFlowRules::IsEmptyMessage(const QString& memoText)
{
    return memoText.isEmpty() || ComposeRules::IsPlaceholder(memoText);
}

bool SendFlowRules::ReservationInPast(const QDate& date, int hour, int minute, const QDateTime& now)
{
    // The reserved moment is midnight plus the seconds: hour 14 and minute 30 give 14:30:00 on the
    // reserved date.
    const QDateTime reserved(date, QTime(0, 0).addSecs(hour * 3600 + minute * 60));
    // Seconds and milliseconds of now are dropped. At 14:30:45 a reservation for 14:30 is not in
    // the past, but one for 14:29 is.
    const QDateTime thisMinute(now.date(), QTime(now.time().hour(), now.time().minute()));
    return thisMinute > reserved;
}

int SendFlowRules::ToCount(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 12 " gives 12. "", "abc" or "1.5" fail toInt and give
    // 0.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Hour and minute boxes use the count parsing, so a non-numeric entry reads as 0.
int SendFlowRules::ToClock(const QString& text) { return ToCount(text); }

QString SendFlowRules::ConfirmationText(const Confirmation& c)
{
    QString text = QStringLiteral("[발송 유형 : %1]\n[발송 개수 : %2건]\n[보내는 사람 번호 : %3]\n")
                       .arg(c.typeName, QString::number(c.count), c.sender);
    if (c.reserved) {
        // Hours up to 12 keep their number with the first prefix. Later hours take the second
        // prefix with 12 subtracted, so 15 shows as 3 and 12 stays 12.
        const QString half = c.reserveHour <= 12 ? QStringLiteral(" 오전 ") + QString::number(c.reserveHour)
                                                 : QStringLiteral(" 오후 ") + QString::number(c.reserveHour - 12);
        text += QStringLiteral("예약발송 설정 : ") + c.reserveDate.toString(QStringLiteral("yyyy-MM-dd")) + half
                + QStringLiteral("시 ") + c.reserveMinuteText + QStringLiteral("분\n");
    }
    // Split settings are shown as typed, while FillJob puts the trimmed values into the job.
    if (c.split)
        text += QStringLiteral("분할발송 설정 :  ") + c.splitMinuteText + QStringLiteral(" 분마다 ") + c.splitCountText
                + QStringLiteral("명에게 발송함\n");
    if (c.denyTicked)
        text += QStringLiteral("수신거부 사용함");
    text += QStringLiteral("\n\n위 내용으로 메시지를 발송하시겠습니까?");
    return text;
}

QStringList SendFlowRules::MergeFieldsIn(const QString& text, const QStringList& tokens)
{
    QStringList found;
    // Tokens of two characters or fewer, such as "<>", are ignored. A token already found in
    // another letter case is not added again, so "<Name>" and "<NAME>" give one entry.
    for (const QString& token : tokens)
        if (token.size() > 2 && text.contains(token, Qt::CaseInsensitive)
            && !found.contains(token, Qt::CaseInsensitive))
            found.append(token);
    return found;
}

QString SendFlowRules::MergeFieldsLeftText(const QStringList& fields)
{
    return QStringLiteral("메시지에 엑셀 변수가 남아 있습니다: %1\n"
                          "이 변수는 엑셀 값으로 바뀌지 않고 글자 그대로 발송됩니다.\n\n"
                          "그대로 발송하시겠습니까?")
        .arg(fields.join(u' '));
}

QString SendFlowRules::ImportantText()
{
    return QStringLiteral(
        "*광고 문자는 반드시 (광고)와 무료 거부 표기를 지켜서 발송해야 하며 불법스팸(대출, 도박, 성인, 약품 등) "
        "문자는 발송 불가합니다. 이를 어길 시 발생되는 모든 책임은 발송자 본인에게 있습니다.");
}

QString SendFlowRules::ReportText(const ResponseSendMsg& reply, int skipped)
{
    // The delivered figure here is total minus fail only, while SentCount also subtracts wrong and
    // duplicate numbers. Lines skipped locally are added to the service's opt-out count.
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
    // For example, total 10, fail 1, notnumber 2 and samenumber 1 give 6. Unreadable counts are 0,
    // so the result can go below zero.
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

QString SendFlowRules::ApplyMergeFields(const QString& text, const QStringList& columnList, int columnCount,
                                        const CellReader& cell, int gridRow)
{
    // Without column lines or a cell reader, the text is returned untouched.
    if (columnList.isEmpty() || !cell)
        return text;
    QString merged = text;
    for (const QString& line : columnList) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' is taken whole as the token, which is how ConfirmMergeFieldsLeft
        // reads it too.
        const QString token = eq < 0 ? line : line.mid(eq + 1);
        if (token.isEmpty())
            continue;
        for (int column = 0; column < columnCount; ++column) {
            // The title match against row 0 is case-sensitive, while the replacement below is not.
            // Only the first column with that title is used.
            if (QLatin1Char('<') + cell(column, 0) + QLatin1Char('>') != token)
                continue;
            QString value = cell(column, gridRow);
            // An empty cell leaves the token in the text as typed instead of erasing it.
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
            // A merge send tests the row's receiver cell, which can differ from the line's phone
            // part. Dashes are removed in both cases before the lookup.
            QString number = pass.denyNumberOf ? pass.denyNumberOf(i) : phone;
            number.remove(u'-');
            if (pass.isDenied(number)) {
                // A denied line adds nothing to any array, so the message, musercode and recipient
                // arrays stay aligned by position.
                ++skipped;
                continue;
            }
        }
        if (pass.mergedText)
            arrays.AddMsgContent(pass.mergedText(i));
        // Musercodes pair with lines by index. A line beyond the end of the list gets an empty
        // code, so every recipient still has an element.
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
QString SendFlowRules::SenderListMissingText()
{
    return QStringLiteral("발신번호 목록을 받아오지 못해 발송하지 않았습니다.\n"
                          "발신번호 새로고침 버튼을 눌러 목록을 받아온 후 발송해주세요.");
}

// ---------------------------------------------------------------------------------------
// SendFlow

SendFlow::SendFlow(MainWindowAccess& main, ComposeValues compose, SendSources sources)
    : m_main(main), m_compose(std::move(compose)), m_sources(sources)
{
}

SendFlow::Start SendFlow::CheckBeforeStart() const
{
    if (SendFlowRules::IsEmptyMessage(m_compose.memoText)) {
        m_main.ShowToast(SendFlowRules::EmptyMessageText());
        return Start::EmptyMessage;
    }
    if (!SendFlowRules::SenderLengthOk(m_compose.sender))
        return Start::NoSender;
    return Start::Ready;
}

bool SendFlow::Filtering() const { return m_compose.denyTicked || DenyTypeForced(); }

// m_mergeTab is set only in GatherRecipients, so this is false before that step. It also needs
// chosen merge columns and a merge frame.
bool SendFlow::MergeSend() const { return m_mergeTab && !m_compose.mergeColumns.isEmpty() && m_sources.merge; }

QStringList SendFlow::BuildRecipientList(SendMsgData& job)
{
    CodeSiteMethod method("SendFlow::BuildRecipientList");
    // Cleared first, so rows from an earlier build never pair with this build's lines.
    m_mergeRows.clear();
    // Push is checked before the tab, so a push send ignores whichever tab is active.
    if (m_compose.sendType == SendType::kPush) {
        if (!m_sources.push) {
            CodeSite::SendWarning(QStringLiteral("SendFlow::BuildRecipientList: no push frame"));
            return {};
        }
        QStringList lines = m_sources.push->GetAddressList();
        m_sources.push->FillPushRequest(job);
        return lines;
    }
    switch (m_compose.sendTab) {
    case SendTab::Address:
    case SendTab::ExcelPaste:
        return m_sources.recipients ? m_sources.recipients->GetRecipientLines() : QStringList();
    case SendTab::ExcelMerge: {
        if (!m_sources.merge)
            return {};
        // A missing receiver column is reported here, but the lines are still returned.
        // GatherRecipients then stops the send.
        if (m_sources.merge->ReceiverColumn() < 0)
            m_main.ShowToast(SendFlowRules::NoReceiverColumnText());
        IMergeRecipientFrame::Recipients recipients = m_sources.merge->GetMergeRecipients();
        // Grid rows are kept parallel to the lines, because line i need not come from grid row i +
        // 1 when the grid skips rows.
        m_mergeRows = recipients.gridRows;
        return recipients.lines;
    }
    case SendTab::None:
        break;
    }
    return {};
}

// An index past the kept rows gives -1. This is every index outside the merge tab, where
// m_mergeRows is empty.
int SendFlow::GridRowOf(int index) const { return index < m_mergeRows.size() ? m_mergeRows.at(index) : -1; }

QString SendFlow::ApplyMergeFields(const QString& text, int index) const
{
    const IMergeRecipientFrame* merge = m_sources.merge;
    // Without a merge frame the text goes out as written.
    if (!merge)
        return text;
    return SendFlowRules::ApplyMergeFields(
        text, m_compose.mergeColumns, merge->ColumnCount(),
        [merge](int column, int row) { return merge->Cell(column, row); }, GridRowOf(index));
}

bool SendFlow::RefreshDenyList()
{
    CodeSiteMethod method("SendFlow::RefreshDenyList");
    // With no opt-out cache there is nothing to filter with, and Run stops a filtered send.
    if (!m_sources.denyUtil)
        return false;
    // Routes the cache's messages to this flow's toast during the refresh.
    m_sources.denyUtil->SetMessageSink([this](const QString& text) { m_main.ShowToast(text); });
    // Any refresh result other than NoList lets the send go on.
    return m_sources.denyUtil->RefreshDenyList(m_main.Window()) != DenyUtil::Refresh::NoList;
}

bool SendFlow::FillJob(SendMsgData& job)
{
    // The text and title are in send form from ComposeRules. The sender is trimmed the same way
    // SenderLengthOk measured it.
    job.usercode = Login().usercode;
    job.msgcontent = ComposeRules::MessageForSend(m_compose.memoText);
    job.msgtype = QString::number(m_compose.sendType);
    job.msgtitle = ComposeRules::TitleForSend(m_compose.title);
    job.sendernum = TrimBlanks(m_compose.sender);
    job.imgfilename = m_compose.attachedImageName;
    if (m_compose.reserved) {
        job.reservcheck = QStringLiteral("Y");
        job.reservdate = m_compose.reserveDate.toString(QStringLiteral("yyyy-MM-dd"));
        job.reservhour = m_compose.reserveHourText;
        job.reservmin = m_compose.reserveMinuteText;
        // The reservation is checked on the parsed box values after the fields are written. On
        // failure Run returns an empty outcome, so the half-filled job is dropped.
        if (SendFlowRules::ReservationInPast(m_compose.reserveDate, SendFlowRules::ToClock(job.reservhour),
                                             SendFlowRules::ToClock(job.reservmin), QDateTime::currentDateTime())) {
            m_main.ShowToast(SendFlowRules::PastReservationText());
            return false;
        }
    }
    if (m_compose.split) {
        job.splitcheck = QStringLiteral("Y");
        job.splitmin = TrimBlanks(m_compose.splitMinuteText);
        job.splitman = TrimBlanks(m_compose.splitCountText);
    }
    // The flag is Y whenever Filtering holds, which includes the case the account forces.
    job.denyoption = Yes(Filtering());
    CodeSite::SendMsg(QStringLiteral("SendMsgData::MakeJsonHeader = ") + job.MakeJsonHeader());
    return true;
}

bool SendFlow::Confirm(const SendMsgData& job, int count)
{
    SendFlowRules::Confirmation c;
    c.typeName = SendTypeName(m_compose.sendType);
    // m_count comes from GatherRecipients. It is the line count, or the member count for a push to
    // all members.
    c.count = count;
    c.sender = job.sendernum;
    c.reserved = m_compose.reserved;
    c.reserveDate = m_compose.reserveDate;
    // The hour is parsed for the morning/afternoon split, while the minute is shown as text.
    c.reserveHour = SendFlowRules::ToClock(m_compose.reserveHourText);
    c.reserveMinuteText = m_compose.reserveMinuteText;
    c.split = m_compose.split;
    c.splitMinuteText = m_compose.splitMinuteText;
    c.splitCountText = m_compose.splitCountText;
    c.denyTicked = m_compose.denyTicked;
    const int answer = m_main.Ask(SendFlowRules::ConfirmationText(c), QStringLiteral("문자 발송하기"),
                                  QStringLiteral("취소"), SendFlowRules::ImportantText());
    // Any answer other than kResultOk cancels the send.
    return answer == TFrmToast::kResultOk;
}

bool SendFlow::ConfirmMergeFieldsLeft() const
{
    // The tokens the merge tab put in: every one its column boxes inserted (clearing the tab
    // or leaving it keeps them in the text), those of the columns still chosen and every
    // column title of the workbook loaded there. A merge send fills the chosen ones whose
    // column the workbook has; nothing else fills any.
    QStringList titles;
    // Only non-empty titles become tokens. Each is wrapped in angle brackets, the form the merge
    // compares against.
    if (const IMergeRecipientFrame* merge = m_sources.merge)
        for (int column = 0; column < merge->ColumnCount(); ++column)
            if (const QString title = merge->Cell(column, 0); !title.isEmpty())
                titles.append(QLatin1Char('<') + title + QLatin1Char('>'));
    QStringList tokens = m_compose.insertedMergeTokens + titles;
    QStringList filled;
    for (const QString& line : m_compose.mergeColumns) {
        // Without '=', indexOf gives -1 and mid(0) takes the whole line, as ApplyMergeFields does.
        const QString token = line.mid(line.indexOf(u'=') + 1);
        tokens.append(token);
        // A chosen token counts as filled only in a merge send, and only when a workbook title
        // matches it exactly. This mirrors the case-sensitive title match of ApplyMergeFields.
        if (MergeSend() && titles.contains(token))
            filled.append(token);
    }
    // Filled tokens are dropped in any letter case, since the replacement itself ignores case.
    tokens.removeIf([&filled](const QString& token) { return filled.contains(token, Qt::CaseInsensitive); });
    const QStringList left = SendFlowRules::MergeFieldsIn(m_compose.memoText, tokens);
    if (left.isEmpty())
        return true;
    return m_main.Ask(SendFlowRules::MergeFieldsLeftText(left), QStringLiteral("그대로 발송"),
                      QStringLiteral("취소"))
        == TFrmToast::kResultOk;
}

SendOutcome SendFlow::Run()
{
    CodeSiteMethod method("SendFlow::Run");
    SendMsgData job;
    QStringList lines;
    // The order matters: GatherRecipients sets m_mergeTab and m_count, which the merge-token
    // question and the confirmation read. Each step shows its own message, so the empty outcome
    // needs none here.
    if (!FillJob(job) || !GatherRecipients(job, lines) || !ConfirmMergeFieldsLeft() || !Confirm(job, m_count))
        return {};
    // The opt-out list is fetched only after the user has confirmed. If the fetch fails, a
    // filtered send stops instead of going out unfiltered.
    if (Filtering() && !RefreshDenyList()) {
        m_main.ShowToast(SendFlowRules::NoOptOutListText());
        return {};
    }
    // Progress stays up through the array pass and the upload, and every later exit hides it.
    m_main.ShowProgress(m_main.Window());
    SendRecipientArrays arrays;
    const int skipped = FillArrays(job, lines, arrays);
    // The empty-lines test covers a push to all members: with no lines, zero skips must not read
    // as everyone having opted out.
    if (!lines.isEmpty() && skipped == lines.size()) {
        m_main.HideProgress();
        m_main.ShowToast(SendFlowRules::AllOptedOutText());
        return {};
    }
    ResponseSendMsg reply;
    // Upload reports its own failure. Once it returns true the outcome counts as uploaded,
    // whatever the reply code.
    if (!Upload(job, arrays, reply))
        return {};
    return Report(reply, skipped);
}

bool SendFlow::GatherRecipients(SendMsgData& job, QStringList& lines)
{
    const bool push = m_compose.sendType == SendType::kPush;
    // A push send never counts as the merge tab, even when that tab is active.
    m_mergeTab = m_compose.sendTab == SendTab::ExcelMerge && !push;
    // The receiver column is read once here, so the opt-out lookup in FillArrays uses the column
    // that was checked.
    m_receiverColumn = m_sources.merge ? m_sources.merge->ReceiverColumn() : -1;
    lines = BuildRecipientList(job);
    m_count = lines.size();
    if (m_mergeTab) {
        // The duplicate setting comes from the merge frame, and it is N when there is no frame.
        job.allowphone = Yes(m_sources.merge && m_sources.merge->DuplicatesAllowed());
        if (m_receiverColumn < 0)
            return false; // BuildRecipientList has said so
    }
    if (push && m_sources.push && m_sources.push->SendAllChecked()) {
        // The service sends to every member: the listed members are confirmed, and the send
        // goes on with whatever members are ticked, none included.
        m_count = m_sources.push->GetMemberCount();
    } else if (lines.isEmpty()) {
        m_main.ShowToast(SendFlowRules::NoRecipientText());
        return false;
    }
    // MMS needs an attached picture name, while other types may send without one.
    if (m_compose.sendType == SendType::kMms && m_compose.attachedImageName.isEmpty()) {
        m_main.ShowToast(SendFlowRules::NoPictureText());
        return false;
    }
    return true;
}

int SendFlow::FillArrays(const SendMsgData& job, const QStringList& lines, SendRecipientArrays& arrays)
{
    SendFlowRules::RecipientPass pass;
    // processEvents keeps the window repainting during long passes. btnSendMsgClick's m_sending
    // guard stops a second send from starting inside this one.
    pass.pump = [] { QApplication::processEvents(); };
    const bool merge = MergeSend();
    if (Filtering()) {
        DenyUtil* deny = m_sources.denyUtil;
        // With no cache, no number counts as denied.
        pass.isDenied = [deny](const QString& number) { return deny && deny->IsDenyNumber(number); };
        if (merge) {
            // Each recipient's own row decides, whatever rows the grid skipped.
            const IMergeRecipientFrame* frame = m_sources.merge;
            const int column = m_receiverColumn;
            // Reads the receiver cell of the recipient's own grid row instead of line i's phone
            // part.
            pass.denyNumberOf = [this, frame, column](int i) { return frame->Cell(column, GridRowOf(i)); };
        }
    }
    if (merge)
        pass.mergedText = [this, &job](int i) { return ApplyMergeFields(job.msgcontent, i); };
    // Push sends always carry a musercode array. Other types carry one only when the job already
    // holds codes.
    pass.withMusercodes = m_compose.sendType == SendType::kPush || !job.musercodes.isEmpty();
    return SendFlowRules::FillRecipients(arrays, lines, job.musercodes, pass);
}

bool SendFlow::Upload(SendMsgData& job, const SendRecipientArrays& arrays, ResponseSendMsg& reply)
{
    CodeSiteMethod method("SendFlow::Upload");
    const ResponseLogin& login = Login();
    QString error;
    // The key and IV from the login reply are passed as their UTF-8 bytes.
    if (!SendFile::Write(job, arrays, login.aeskey.toUtf8(), login.aesiv.toUtf8(), &error)) {
        CodeSite::SendError(QStringLiteral("SendFlow::Upload: the send file was not written: ") + error);
        m_main.HideProgress();
        m_main.ShowToast(SendFlowRules::SendFileFailedText());
        return false;
    }
    CodeSite::SendMsg(QStringLiteral("JsonFilePath = ") + job.msgfile);
    // The reply is taken as it comes, and Report judges its code.
    reply = ProtocolManager::SendMsg(m_main.Window(), job);
    m_main.HideProgress();
    // After the call returns, the job's musercodes are cleared and its send file is deleted.
    job.musercodes.clear();
    SendFile::Remove(job);
    return true;
}

SendOutcome SendFlow::Report(const ResponseSendMsg& reply, int skipped)
{
    SendOutcome outcome;
    outcome.uploaded = true;
    // 999 gets the generic failure text, and any other code but 200 shows the service's own
    // message. Both count as uploaded but not accepted, so the caller resets the compose state
    // without deducting.
    if (reply.code == 999) {
        m_main.ShowToast(SendFlowRules::ServiceFailureText());
        return outcome;
    }
    if (reply.code != 200) {
        m_main.ShowToast(reply.msg);
        return outcome;
    }
    QString report = SendFlowRules::ReportText(reply, skipped);
    // With auto-save on, the message in send form is stored through MyMsgControl and a line is
    // added to the report.
    if (m_compose.autoSave) {
        ProtocolManager::MyMsgControl(m_main.Window(), QStringLiteral("mode=add"), QString(),
                                      ComposeRules::MessageForSend(m_compose.memoText),
                                      ComposeRules::TitleForSend(m_compose.title));
        report += SendFlowRules::AutoSavedLine();
    }
    m_main.ShowToast(report);
    // Reserved sends also show a balloon for ReservedBalloonMs, which is 53 seconds.
    if (m_compose.reserved)
        m_main.ShowBalloon(SendFlowRules::ReservedBalloonTitle(), SendFlowRules::ReservedBalloonText(m_compose.autoSave),
                           SendFlowRules::ReservedBalloonMs);
    outcome.accepted = true;
    // A reply whose counts do not add up must not raise the balance.
    outcome.sentCount = std::max(0, SendFlowRules::SentCount(reply));
    CodeSite::SendMsg(QStringLiteral("TFrm_Main::btnSendMsgClick nSucessCount = ") + QString::number(outcome.sentCount));
    return outcome;
}
