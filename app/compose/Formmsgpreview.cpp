/*
 * Shows a frameless preview of the message as recipients would get it, with a summary of the send
 * settings. ShowPreview builds the recipient list through SendFlow and checks the merge column,
 * the recipients, the message and the sender length. Only then does it fill the summary labels and
 * build tiles, each with its own number, name and merge values. ArrangePreviews places the tiles
 * in a three-column grid inside a scroll area and re-runs each tile's change handling. m_previews
 * holds the tiles; ClearPreviews deletes them, from SetInfo and from the destructor.
 */
#include "app/compose/Formmsgpreview.h"

#include "app/Composerules.h"
#include "app/Sendflow.h"
#include "app/compose/Framemessagepreview.h"
#include "platform/CodeSite.h"
#include "platform/Texttrim.h"
#include "service/Sendmsgdata.h"
#include "service/Utilmodule.h"
#include "widgets/Controlmaker.h"
#include "widgets/Dragmover.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Mergerecipientframe.h"
#include "widgets/Picturebutton.h"
#include "widgets/Pushrecipientframe.h"
#include "widgets/Sendtype.h"
#include "widgets/Titlebar.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <algorithm>

namespace {

using ControlMaker::MakeLabel;

// A picture the resource library lacks leaves the control empty; the window still works.
void SetPicture(QLabel* control, const char* name)
{
    ControlMaker::SetPicture(control, name, QStringLiteral("TFormMsgPreview::FormCreate"));
}

constexpr int kWidth = 684;
constexpr int kHeight = 633;
constexpr int kGap = 10;
constexpr int kColumns = 3;
// Sender length bounds, both inclusive, measured after TrimBlanks.
constexpr int kSenderMin = 8;
constexpr int kSenderMax = 11;

QString Used(bool on, const QString& what)
{
    return what + (on ? QStringLiteral(" 사용함") : QStringLiteral(" 사용안함"));
}

// A recipient line is the name, "=" and the number; the name ends at the first "=".
QString NameOf(const QString& line)
{
    // Only the first "=" splits: "a=b=c" gives name "a" and phone "b=c", while a line without "="
    // gives an empty name and the whole line as phone.
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

QString PhoneOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.mid(eq + 1);
}

} // namespace

TFormMsgPreview::TFormMsgPreview(QWidget* owner) : QDialog(owner, Qt::Window | Qt::FramelessWindowHint)
{
    CodeSiteMethod method("TFormMsgPreview::TFormMsgPreview");
    setObjectName(QStringLiteral("FormMsgPreview"));
    setWindowTitle(QStringLiteral("문자 미리보기"));
    setFixedSize(kWidth, kHeight);
    BuildControls();
    FormCreate();
}

// Deleting a child also removes it from m_tileArea, so Qt's own child cleanup does not delete
// these tiles a second time.
TFormMsgPreview::~TFormMsgPreview() { ClearPreviews(); }

void TFormMsgPreview::BuildControls()
{
    m_titleBar = TitleBar::Place(this,
                                 {.title = QStringLiteral("문자 미리보기 화면"), .whiteTitle = false, .mini = false,
                                  .exitHint = QStringLiteral("창 닫기")},
                                 {.width = kWidth, .exit = QRect(kWidth - 32, 7, 24, 24)});
    m_titleBar.HandOut(
        {.panel = &PanelTop, .frame = &ImageTopFrame, .logo = &ImageTopLogo, .title = &Label2, .exit = &ImageExit});

    PanelMsgList = new QScrollArea(this);
    PanelMsgList->setObjectName(QStringLiteral("PanelMsgList"));
    PanelMsgList->setGeometry(12, 45, kWidth - 24, 400);
    PanelMsgList->setFrameShape(QFrame::NoFrame);
    PanelMsgList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget hands ownership to the scroll area, which scrolls it
    // once ArrangePreviews makes it taller than 400 pixels.
    m_tileArea = new QWidget;
    m_tileArea->setObjectName(QStringLiteral("TileArea"));
    PanelMsgList->setWidget(m_tileArea);

    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setGeometry(0, 453, kWidth, kHeight - 453);
    LabelInfo = MakeLabel(PanelBottom, "LabelInfo", QString(), QRect(16, 10, kWidth - 32, 20));
    LabelInfoTwo = MakeLabel(PanelBottom, "LabelInfoTwo", QString(), QRect(16, 34, kWidth - 32, 20));
    LabelLine3 = MakeLabel(PanelBottom, "LabelLine3", QString(), QRect(16, 58, kWidth - 32, 20));
    LabelLine4 = MakeLabel(PanelBottom, "LabelLine4", QString(), QRect(16, 82, kWidth - 32, 20));
    ImageBottom = MakeLabel(PanelBottom, "ImageBottom", QString(), QRect(0, 120, kWidth, 60));
    Label1 = MakeLabel(PanelBottom, "Label1", QStringLiteral("미리보기 화면은 6개만 보여집니다."), QRect(16, 136, 300, 20));
    ImageNoSendMsg = new PictureButton(PanelBottom);
    ImageNoSendMsg->setObjectName(QStringLiteral("ImageNoSendMsg"));
    ImageNoSendMsg->setToolTip(QStringLiteral("창닫기"));
    ImageNoSendMsg->setGeometry(kWidth - 88, 132, 72, 28);

    // Both the top panel and the bottom picture act as drag handles for the frameless window.
    for (QWidget* handle : {static_cast<QWidget*>(PanelTop), static_cast<QWidget*>(ImageBottom)})
        DragMover::Install(handle);
    // The title bar's exit and the leave button both just close the dialog.
    connect(ImageExit, &PictureButton::clicked, this, &TFormMsgPreview::ImageNoSendMsgClick);
    connect(ImageNoSendMsg, &PictureButton::clicked, this, &TFormMsgPreview::ImageNoSendMsgClick);
}

void TFormMsgPreview::FormCreate()
{
    CodeSiteMethod method("TFormMsgPreview::FormCreate");
    m_titleBar.LoadPictures(QStringLiteral("TFormMsgPreview::FormCreate"));
    ImageNoSendMsg->SetPictures(QStringLiteral("BTN_LEAVE_NOR"), QStringLiteral("BTN_LEAVE_PRS"));
    SetPicture(ImageBottom, "BG_LOGIN_BOTTOM");
    // ImageBottom was made after the labels, so without lower() it would cover Label1 and the
    // leave button, which share its band from y 120 to 180.
    ImageBottom->lower();
    // The note stands on the bottom bar's picture.
    QPalette onBar = Label1->palette();
    onBar.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(onBar);
    PanelBottom->setAutoFillBackground(true);
    QPalette bottom = PanelBottom->palette();
    bottom.setColor(QPalette::Window, QColor(235, 235, 235));
    PanelBottom->setPalette(bottom);
}

bool TFormMsgPreview::SenderLengthOk(const QString& sender)
{
    const qsizetype length = TrimBlanks(sender).size();
    return length >= kSenderMin && length <= kSenderMax;
}

QString TFormMsgPreview::ReservationText(const ComposeValues& compose)
{
    // Hours and minutes are zero-padded to two digits, so if ToClock gives 9 and 5 the text ends
    // "09시 05분".
    return compose.reserveDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + QStringLiteral("%1시 %2분")
              .arg(SendFlowRules::ToClock(compose.reserveHourText), 2, 10, QLatin1Char('0'))
              .arg(SendFlowRules::ToClock(compose.reserveMinuteText), 2, 10, QLatin1Char('0'));
}

// Stops at the first failed check, returning its Outcome: missing merge receiver column, no
// recipients, empty message, then sender length. Only after all of them pass do the summary, tiles
// and window appear.
TFormMsgPreview::Outcome TFormMsgPreview::ShowPreview(const ComposeValues& compose, const SendSources& sources)
{
    CodeSiteMethod method("TFrm_Main::ImagePreviewClick");
    MainWindowAccess& main = MainWindowAccess::Get();
    SendFlow flow(main, compose, sources);
    const bool push = compose.sendType == SendType::kPush;
    const bool mergeTab = !push && compose.sendTab == SendTab::ExcelMerge;
    SendMsgData job;
    const QStringList lines = flow.BuildRecipientList(job);
    // Without a receiver column the merge frame has told the user already.
    if (mergeTab && sources.merge && sources.merge->ReceiverColumn() < 0)
        return Outcome::NoList;
    int count = static_cast<int>(lines.size());
    // When a push goes to all checked members, the count comes from GetMemberCount and an empty
    // list does not stop the preview; the grid then stays without tiles.
    if (push && sources.push && sources.push->SendAllChecked()) {
        count = sources.push->GetMemberCount();
    } else if (lines.isEmpty()) {
        main.ShowToast(SendFlowRules::NoRecipientText());
        return Outcome::NoRecipients;
    }
    // Only EmptyMessage stops here; any other result goes on to the sender check.
    if (flow.CheckBeforeStart() == SendFlow::Start::EmptyMessage)
        return Outcome::EmptyMessage;
    if (!SenderLengthOk(compose.sender)) {
        main.ShowToast(QStringLiteral("보내는 사람 번호는 8자리 이상 11자리 이내로 입력 바랍니다."));
        return Outcome::BadSender;
    }
    // SetInfo also deletes the tiles of an earlier showing, so a repeated ShowPreview starts from
    // an empty grid.
    SetInfo(SendTypeName(compose.sendType), count, compose.reserved, compose.split,
            compose.sender, ReservationText(compose), compose.denyTicked);
    // Each recipient's merge values come from its own grid row, as the send takes them.
    const bool merge = mergeTab && !compose.mergeColumns.isEmpty() && sources.merge;
    // At most kMaxPreviews tiles are built however long the list is, while the summary still shows
    // the full count.
    for (int i = 0; i < lines.size() && i < kMaxPreviews; ++i) {
        const QString text = merge ? flow.ApplyMergeFields(compose.memoText, i) : compose.memoText;
        AddPreview(PhoneOf(lines.at(i)), text, NameOf(lines.at(i)));
    }
    ArrangePreviews();
    CenterOnMainWindow();
    show();
    raise();
    activateWindow();
    return Outcome::Shown;
}

void TFormMsgPreview::CenterOnMainWindow()
{
    const QWidget* main = MainWindowAccess::Get().Window();
    if (!main)
        return;
    // Centers this frame on the main window's frame; without a main window the dialog keeps its
    // position.
    QRect placed = frameGeometry();
    placed.moveCenter(main->frameGeometry().center());
    move(placed.topLeft());
}

void TFormMsgPreview::SetInfo(const QString& typeName, int count, bool reserved, bool split, const QString& sender,
                              const QString& reservation, bool denyTicked)
{
    ClearPreviews();
    LabelInfo->setText(QStringLiteral("[ 발송 유형 : %1 ] ").arg(typeName));
    LabelInfoTwo->setText(
        QStringLiteral("[ 전체 발송 개수 : %1건 ] [ 보내는 사람 번호 : %2 ]").arg(QString::number(count), sender));
    LabelLine3->setText(QStringLiteral("[ 분할발송 사용 : %1 ] [ 수신거부 사용 : %2 ] ")
                            .arg(Used(split, QStringLiteral("분할발송")), Used(denyTicked, QStringLiteral("수신거부"))));
    LabelLine4->setText(QStringLiteral("[ 예약발송 사용 : %1 ] [ 예약 발송일 : %2 ]")
                            .arg(Used(reserved, QStringLiteral("예약발송")), reservation));
}

void TFormMsgPreview::AddPreview(const QString& phone, const QString& text, const QString& name)
{
    try {
        auto* tile = new TFrameMessagePreview(m_tileArea);
        // Each tile is stacked below the previous one for now; ArrangePreviews moves every tile
        // into the grid afterwards.
        const int top = m_previews.isEmpty() ? 0 : m_previews.last()->geometry().bottom() + 1;
        tile->move(0, top);
        QString message = text;
        // Every name token in the message becomes this recipient's name, which is empty for a line
        // without "=".
        message.replace(ComposeRules::NameToken(), name);
        tile->MemoContents->setPlainText(message);
        tile->LabelNumber->setText(QStringLiteral("받는 번호 : ") + phone);
        tile->LabelByte->setText(
            QString::number(ComposeRules::ByteCount(tile->MemoContents->toPlainText())) + QStringLiteral(" Byte"));
        tile->show();
        m_previews.append(tile);
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("TFormMsgPreview::AddPreview"), e);
    }
}

void TFormMsgPreview::ArrangePreviews()
{
    for (int i = 0; i < m_previews.size(); ++i) {
        TFrameMessagePreview* tile = m_previews.at(i);
        // Example: tile 4 goes to column 1, row 1, at x = tile width + 10 and y = tile height +
        // 10.
        tile->move((i % kColumns) * (TFrameMessagePreview::kWidth + kGap),
                   (i / kColumns) * (TFrameMessagePreview::kHeight + kGap));
        // The limit of the type shown now applies.
        tile->MemoContentsChange();
        tile->LabelByte->setText(
            QString::number(ComposeRules::ByteCount(tile->MemoContents->toPlainText())) + QStringLiteral(" Byte"));
    }
    // Rows round up: 4 tiles give 2 rows and a height of two tile heights plus one gap. With 0
    // tiles, max keeps the height at 0 instead of -10.
    const int rows = (static_cast<int>(m_previews.size()) + kColumns - 1) / kColumns;
    m_tileArea->resize(kColumns * TFrameMessagePreview::kWidth + (kColumns - 1) * kGap,
                       std::max(0, rows * (TFrameMessagePreview::kHeight + kGap) - kGap));
}

void TFormMsgPreview::ClearPreviews()
{
    // The list is cleared right after deleting, so it never keeps pointers to deleted tiles.
    qDeleteAll(m_previews);
    m_previews.clear();
}

void TFormMsgPreview::ImageNoSendMsgClick() { close(); }
