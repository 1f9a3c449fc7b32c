/*
 * A tile in the store window for one saved message. It holds an editable title, an editable text
 * and a byte count. Select copies the text into the main window's compose area and closes the
 * store dialog. Modify and Remove send the tile's mymsgcode to the service with MyMsgControl. They
 * then read the reply from the shared ProtocolModule->myMsgList, and only on code 200 do they
 * update or remove the tile through the owning TFrmMyMsg.
 */
#include "app/compose/Framemsg.h"

#include "app/Composerules.h"
#include "app/compose/Frmmymsg.h"
#include "platform/CodeSite.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responsegetmymsglist.h"
#include "widgets/Controlmaker.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Mergerecipientframe.h"
#include "widgets/Picturebutton.h"
#include "widgets/Sendtype.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// How long the LMS switch notice stays up, in milliseconds.
constexpr int kBalloonMs = 15000;

// Each button is 56 by 24. The three tiles' buttons sit at x 8, 72 and 136, 64 pixels apart, on
// one row at y 156.
PictureButton* MakeButton(QWidget* parent, const char* name, const char* base, const QString& hint, int x, int y)
{
    auto* button = ControlMaker::MakeButton(parent, name, hint, QRect(x, y, 56, 24));
    button->SetPictureBase(QLatin1String(base));
    return button;
}

} // namespace

// The store window is passed in so that the clicks can call its accept, RemoveTile and
// UpdateTileContent; it must outlive the tile.
TFrameMsg::TFrameMsg(TFrmMyMsg* inventory, const QString& mymsgcode, QWidget* parent)
    : QFrame(parent), m_mymsgcode(mymsgcode), m_inventory(inventory)
{
    setObjectName(QStringLiteral("FrameMsg"));
    setFixedSize(kWidth, kHeight);
    BuildControls();
    // These connections come after BuildControls because the controls must exist first.
    connect(MemoContents, &QPlainTextEdit::textChanged, this, &TFrameMsg::MemoContentsChange);
    connect(ImageSelect, &PictureButton::clicked, this, &TFrameMsg::ImageSelectClick);
    connect(ImageModify, &PictureButton::clicked, this, &TFrameMsg::ImageModifyClick);
    connect(ImageRemove, &PictureButton::clicked, this, &TFrameMsg::ImageRemoveClick);
}

void TFrameMsg::BuildControls()
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    EditTitle = new QLineEdit(this);
    EditTitle->setObjectName(QStringLiteral("EditTitle"));
    EditTitle->setPlaceholderText(QStringLiteral("제목입력"));
    EditTitle->setGeometry(2, 2, kWidth - 4, 24);
    MemoContents = new QPlainTextEdit(this);
    MemoContents->setObjectName(QStringLiteral("MemoContents"));
    MemoContents->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoContents->setGeometry(2, 28, kWidth - 4, 106);
    LabelByte = new QLabel(this);
    LabelByte->setObjectName(QStringLiteral("LabelByte"));
    LabelByte->setTextFormat(Qt::PlainText);
    LabelByte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelByte->setGeometry(2, 136, kWidth - 8, 18);
    ImageSelect = MakeButton(this, "ImageSelect", "BTN_MSG_SELECT", QStringLiteral("문자내용에 복사합니다."), 8, 156);
    ImageModify = MakeButton(this, "ImageModify", "BTN_MSG_MODIFY", QStringLiteral("문자내용을 수정합니다."), 72, 156);
    ImageRemove = MakeButton(this, "ImageRemove", "BTN_MSG_DELETE", QStringLiteral("삭제하기"), 136, 156);
}

void TFrameMsg::MemoContentsChange()
{
    // Unlike the preview frame, no byte limit is held here; the count is only shown.
    LabelByte->setText(QStringLiteral("%1 Byte").arg(ComposeRules::ByteCount(MemoContents->toPlainText())));
}

void TFrameMsg::ImageSelectClick()
{
    CodeSiteMethod method("TFrameMsg::ImageSelectClick");
    MainWindowAccess& main = MainWindowAccess::Get();
    // The type is read before any switch below. A text that moves SMS to LMS therefore still
    // counts as SMS at the title step and gets an empty title.
    const int type = main.SendType();
    const QString text = MemoContents->toPlainText();
    // A long text needs LMS; only SMS is switched, so an MMS keeps its picture and a push
    // stays a push.
    if (type == SendType::kSms && ComposeRules::ByteCount(text) > ComposeRules::SmsByteLimit) {
        main.SelectSendType(SendType::kLms);
        main.ShowBalloon(QStringLiteral("알림"),
                         QStringLiteral("선택하신 문자내용이 90byte이상이어서 장문발송으로 전환되었습니다."), kBalloonMs);
    }
    main.SetTitleText(type == SendType::kSms ? QString() : EditTitle->text());
    // The merge columns are reset and the merge header is unchecked before the text goes in; with
    // no merge frame that step is skipped.
    main.SetMergeColumns({});
    if (IMergeRecipientFrame* merge = main.MergeFrame())
        merge->HeaderChecked(false);
    main.ClearMemoPlaceholder();
    main.SetMemoText(text);
    // Closing the store dialog this way makes its modal run end as accepted.
    m_inventory->accept();
}

void TFrameMsg::ImageModifyClick()
{
    CodeSiteMethod method("TFrameMsg::ImageModifyClick");
    MainWindowAccess& main = MainWindowAccess::Get();
    // The text goes through MessageForSend as the save path does; the title is sent as typed.
    ProtocolManager::MyMsgControl(this, QStringLiteral("mode=edit"), m_mymsgcode,
                                  ComposeRules::MessageForSend(MemoContents->toPlainText()), EditTitle->text());
    const ResponseGetMyMsgList& reply = *ProtocolModule->myMsgList;
    if (reply.code != 200) {
        main.ShowToast(reply.msg);
        return;
    }
    // This tile already holds the text, so UpdateTileContent finds it equal and sets nothing here.
    m_inventory->UpdateTileContent(m_mymsgcode, MemoContents->toPlainText());
    main.ShowToast(QStringLiteral("수정되었습니다."));
}

void TFrameMsg::ImageRemoveClick()
{
    CodeSiteMethod method("TFrameMsg::ImageRemoveClick");
    MainWindowAccess& main = MainWindowAccess::Get();
    ProtocolManager::MyMsgControl(this, QStringLiteral("mode=delete"), m_mymsgcode,
                                  ComposeRules::MessageForSend(MemoContents->toPlainText()), QString());
    // A failed delete leaves the tile in place and shows the service's message.
    const ResponseGetMyMsgList& reply = *ProtocolModule->myMsgList;
    if (reply.code != 200) {
        main.ShowToast(reply.msg);
        return;
    }
    // Freed once this click has been handled.
    m_inventory->RemoveTile(m_mymsgcode);
    main.ShowToast(QStringLiteral("삭제되었습니다."));
}
