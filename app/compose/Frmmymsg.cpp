/*
 * A dialog that lists the saved messages the service keeps, kPageSize to a page. LoadPage clears
 * the shared ProtocolModule->myMsgList and asks for one page. On success it rebuilds the TFrameMsg
 * tiles in m_tileArea inside the scroll area and refreshes the page selector and count labels.
 * Tiles call back into RemoveTile, UpdateTileContent and accept. SaveComposeText is separate and
 * adds the compose text to the store without the window. An event filter on the list's viewport
 * gives the mouse wheel a fixed step.
 */
#include "app/compose/Frmmymsg.h"

#include "app/Composerules.h"
#include "app/compose/Framemsg.h"
#include "platform/CodeSite.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responsegetmymsglist.h"
#include "service/Utilmodule.h"
#include "widgets/Controlmaker.h"
#include "widgets/Dialogseam.h"
#include "widgets/Dragmover.h"
#include "widgets/Formtoast.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Picturebutton.h"
#include "widgets/Titlebar.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace {

using ControlMaker::MakeLabel;

// A picture the resource library lacks leaves the control empty; the window still works.
void SetPicture(QLabel* control, const char* name)
{
    // The method name passed along is the label under which a failed picture load is reported.
    ControlMaker::SetPicture(control, name, QStringLiteral("TFrmMyMsg::FormCreate"));
}

constexpr int kWidth = 667;
constexpr int kHeight = 559;
constexpr int kGap = 10;
// Three 200-pixel tiles with two 10-pixel gaps make 620 pixels, within the list's 651-pixel width.
constexpr int kColumns = 3;
constexpr int kWheelStep = 15;

// Saved texts come with LF line breaks (a CR LF pair is taken as one break).
QString TileText(const QString& content)
{
    QString text = content;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

// The window is frameless; the title bar drawn in BuildControls and the drag handles stand in for
// the frame.
TFrmMyMsg::TFrmMyMsg(QWidget* owner) : QDialog(owner, Qt::Window | Qt::FramelessWindowHint)
{
    CodeSiteMethod method("TFrmMyMsg::TFrmMyMsg");
    setObjectName(QStringLiteral("FrmMyMsg"));
    setWindowTitle(QStringLiteral("내 문자 보관함"));
    setFixedSize(kWidth, kHeight);
    // Modal to the main window only: the message box it shows stays usable.
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // BuildControls must run first because FormCreate styles controls it makes.
    BuildControls();
    FormCreate();
}

// Tiles are deleted at once here rather than left to the parent's teardown.
TFrmMyMsg::~TFrmMyMsg() { ClearTiles(); }

void TFrmMyMsg::BuildControls()
{
    m_titleBar = TitleBar::Place(
        this, {.title = QStringLiteral("내 문자 보관함"), .whiteTitle = false},
        {.width = kWidth, .mini = QRect(kWidth - 64, 7, 24, 24), .exit = QRect(kWidth - 32, 7, 24, 24)});
    m_titleBar.HandOut({.panel = &PanelTop, .frame = &ImageTopFrame, .logo = &ImageTopLogo, .title = &Label2,
                        .mini = &ImageMini, .exit = &ImageExit});

    PanelMsgList = new QScrollArea(this);
    PanelMsgList->setObjectName(QStringLiteral("PanelMsgList"));
    // The list fills the window between the title bar and the bottom panel: 651 by 477 at (8, 45).
    PanelMsgList->setGeometry(8, 45, kWidth - 16, kHeight - 45 - 37);
    PanelMsgList->setFrameShape(QFrame::NoFrame);
    PanelMsgList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tile area is made without a parent; setWidget hands it to the scroll area.
    m_tileArea = new QWidget;
    m_tileArea->setObjectName(QStringLiteral("TileArea"));
    PanelMsgList->setWidget(m_tileArea);
    // The filter catches Enter and Wheel on the viewport; see eventFilter.
    PanelMsgList->viewport()->installEventFilter(this);

    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setGeometry(0, kHeight - 29, kWidth, 29);
    ImageBottom = MakeLabel(PanelBottom, "ImageBottom", QString(), QRect(0, 0, kWidth, 29));
    LabelTotalCount = MakeLabel(PanelBottom, "LabelTotalCount", QString(), QRect(12, 5, 260, 19));
    LabelPage = MakeLabel(PanelBottom, "LabelPage", QStringLiteral("페이지 바로가기 : "), QRect(330, 5, 200, 19));
    LabelPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ComboBoxPage = new QComboBox(PanelBottom);
    ComboBoxPage->setObjectName(QStringLiteral("ComboBoxPage"));
    ComboBoxPage->setGeometry(536, 3, 110, 23);
    ComboBoxPage->addItem(QStringLiteral("1 페이지"));

    for (QWidget* handle : {static_cast<QWidget*>(PanelTop), static_cast<QWidget*>(PanelBottom),
                            static_cast<QWidget*>(ImageBottom)})
        DragMover::Install(handle);
    // activated fires only on the user's choice, not on setCurrentIndex, so SetPageCount's own
    // changes do not load pages.
    connect(ComboBoxPage, qOverload<int>(&QComboBox::activated), this, &TFrmMyMsg::ComboBoxPageSelect);
    connect(ImageExit, &PictureButton::clicked, this, &TFrmMyMsg::ImageExitClick);
    connect(ImageMini, &PictureButton::clicked, this, &TFrmMyMsg::ImageMiniClick);
}

void TFrmMyMsg::FormCreate()
{
    CodeSiteMethod method("TFrmMyMsg::FormCreate");
    m_titleBar.LoadPictures(QStringLiteral("TFrmMyMsg::FormCreate"));
    SetPicture(ImageBottom, "BG_MAIN_BOTTOM");
    // Lowered so that the count labels and selector on the bottom panel draw over the picture.
    ImageBottom->lower();
    PanelBottom->setAutoFillBackground(true);
    QPalette bottom = PanelBottom->palette();
    bottom.setColor(QPalette::Window, QColor(235, 235, 235));
    PanelBottom->setPalette(bottom);
}

int TFrmMyMsg::ShowModal()
{
    CodeSiteMethod method("TFrmMyMsg::FormShow");
    // Reset to the first entry so that each opening starts at page 1 and SetPageCount keeps index
    // 0.
    ComboBoxPage->setCurrentIndex(0);
    // A failed or empty first listing leaves the window unshown and the call returns Rejected.
    if (!LoadPage(1, kPageSize))
        return QDialog::Rejected;
    CenterOnMainWindow();
    return DialogSeam::Exec(*this);
}

void TFrmMyMsg::CenterOnMainWindow()
{
    const QWidget* main = MainWindowAccess::Get().Window();
    if (!main)
        return;
    QRect placed = frameGeometry();
    placed.moveCenter(main->frameGeometry().center());
    move(placed.topLeft());
}

bool TFrmMyMsg::SaveComposeText(MainWindowAccess& main)
{
    CodeSiteMethod method("TFrm_Main::btnSaveSMSClick");
    const QString memo = main.MemoText();
    // A compose area holding only its placeholder counts as empty.
    if (memo.isEmpty() || ComposeRules::IsPlaceholder(memo)) {
        main.ShowToast(QStringLiteral("보관함에 저장하실 메시지 내용이 없습니다."));
        return false;
    }
    // Only OK saves: Cancel and the close box both keep the store as it is.
    if (main.Ask(QStringLiteral("문자 내용을 문자 보관함에 저장하시겠습니까?"), QStringLiteral("보관함 저장"),
                 QStringLiteral("취소"))
        != TFrmToast::kResultOk)
        return true;
    // The service keeps the text as typed (Unicode), line breaks as LF.
    ProtocolManager::MyMsgControl(main.Window(), QStringLiteral("mode=add"), QString(),
                                  ComposeRules::MessageForSend(memo), ComposeRules::TitleForSend(main.TitleText()));
    const ResponseGetMyMsgList& reply = *ProtocolModule->myMsgList;
    // The result is shown either way, and true is returned even on a service failure because there
    // was text to save.
    main.ShowToast(reply.code == 200 ? QStringLiteral("메시지 내용을 보관함에 저장하였습니다.") : reply.msg);
    return true;
}

bool TFrmMyMsg::LoadPage(int page, int pageSize)
{
    CodeSiteMethod method("TFrmMyMsg::LoadPage");
    ResponseGetMyMsgList& reply = *ProtocolModule->myMsgList;
    // Cleared first so that rows from an earlier reply are not shown again if this call fills
    // nothing.
    reply.ClearList();
    ProtocolManager::myMsgInventoryList(this, QString::number(page), QString::number(pageSize));
    // A listing the service did not give is told as such, not as an empty store: the window
    // does not open, or an open one keeps the page it shows.
    if (reply.code != 200) {
        MainWindowAccess::Get().ShowToast(reply.msg);
        // When already open, true keeps the current page and tiles. On a first opening the window
        // is not visible yet, so false stops ShowModal.
        return isVisible();
    }
    // Old tiles go only after a good reply.
    ClearTiles();
    for (const MyMsgData& row : reply.rows)
        AddTile(row.mymsgcode, row.content, row.title);
    // An empty store closes an open window; at first opening it keeps the window from showing.
    if (reply.total <= 0) {
        MainWindowAccess::Get().ShowToast(QStringLiteral("보관함이 비어있습니다."));
        if (isVisible())
            reject();
        return false;
    }
    SetPageCount(reply.total);
    ArrangeTiles();
    return true;
}

void TFrmMyMsg::SetPageCount(int total)
{
    // Pages are rounded up. For example, 19 messages give 19 / 9 = 2 with a remainder, so 3 pages.
    const int pages = total / kPageSize + (total % kPageSize != 0 ? 1 : 0);
    // Signals stay blocked while the selector is emptied and refilled.
    const QSignalBlocker blocker(ComboBoxPage);
    int selected = ComboBoxPage->currentIndex();
    ComboBoxPage->clear();
    for (int page = 1; page <= pages; ++page)
        ComboBoxPage->addItem(QString::number(page) + QStringLiteral("페이지"));
    // A selection past the new last page steps back one. For example, index 2 with only 2 pages
    // left becomes index 1. Index 0 is never moved.
    if (selected > 0 && selected >= ComboBoxPage->count())
        --selected;
    ComboBoxPage->setCurrentIndex(selected);
    LabelTotalCount->setText(QStringLiteral("문자함 전체 개수 : ") + QString::number(total) + QStringLiteral(" 개"));
    LabelPage->setText(QStringLiteral("전체 ") + QString::number(pages) + QStringLiteral(" 페이지 중 "));
}

void TFrmMyMsg::AddTile(const QString& code, const QString& text, const QString& title)
{
    try {
        auto* tile = new TFrameMsg(this, code, m_tileArea);
        // A provisional place below the last tile; ArrangeTiles sets the final grid positions.
        const int top = m_tiles.isEmpty() ? 0 : m_tiles.last()->geometry().bottom() + 1;
        tile->move(0, top);
        tile->MemoContents->setPlainText(TileText(text));
        tile->EditTitle->setText(title);
        // Refreshes the byte label from the text just set.
        tile->MemoContentsChange();
        // Needed because the tile area is already shown, and a child added later stays hidden
        // until shown.
        tile->show();
        m_tiles.append(tile);
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("TFrmMyMsg::AddTile"), e);
    }
}

void TFrmMyMsg::ArrangeTiles()
{
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int column = i % kColumns;
        const int row = i / kColumns;
        // For example, tile 4 goes to column 1, row 1, at (210, 193).
        m_tiles.at(i)->move(column * (TFrameMsg::kWidth + kGap), row * (TFrameMsg::kHeight + kGap));
    }
    // Rows are rounded up. Nine tiles give 3 rows and a height of 3 × 193 − 10 = 569; no tiles
    // give height 0 through max.
    const int rows = (static_cast<int>(m_tiles.size()) + kColumns - 1) / kColumns;
    m_tileArea->resize(kColumns * TFrameMsg::kWidth + (kColumns - 1) * kGap,
                       std::max(0, rows * (TFrameMsg::kHeight + kGap) - kGap));
}

void TFrmMyMsg::ClearTiles()
{
    // Deletes at once, so this must not run from inside a tile's own click; RemoveTile uses
    // deleteLater for that.
    qDeleteAll(m_tiles);
    m_tiles.clear();
}

void TFrmMyMsg::RemoveTile(const QString& code)
{
    for (int i = 0; i < m_tiles.size(); ++i) {
        TFrameMsg* tile = m_tiles.at(i);
        if (tile->m_mymsgcode != code)
            continue;
        m_tiles.removeAt(i);
        // The tile's own click is still being handled: it goes once that is over.
        tile->hide();
        tile->deleteLater();
        break;
    }
    // Runs even when no tile matched, and closes the gap left by a removed tile. The total and
    // page labels are not changed here.
    ArrangeTiles();
}

void TFrmMyMsg::UpdateTileContent(const QString& code, const QString& text)
{
    for (TFrameMsg* tile : m_tiles) {
        // Only tiles whose text differs are set, and setting the text refreshes each one's byte
        // label.
        if (tile->m_mymsgcode == code && tile->MemoContents->toPlainText() != text)
            tile->MemoContents->setPlainText(text);
    }
}

// The selector's index counts from 0 and pages count from 1.
void TFrmMyMsg::ComboBoxPageSelect(int index) { LoadPage(index + 1, kPageSize); }

void TFrmMyMsg::ImageExitClick() { reject(); }

void TFrmMyMsg::ImageMiniClick() { showMinimized(); }

bool TFrmMyMsg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != PanelMsgList->viewport())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::Enter) {
        if (PanelMsgList->focusPolicy() != Qt::NoFocus && PanelMsgList->isEnabled())
            PanelMsgList->setFocus();
    } else if (event->type() == QEvent::Wheel) {
        // 15 pixels a notch (120 eighths of a degree), whatever the desktop's wheel setting.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        QScrollBar* bar = PanelMsgList->verticalScrollBar();
        // For example, a delta of 120 moves the list 15 pixels up and −240 moves it 30 pixels
        // down. Returning true keeps the scroll area's own wheel handling from also running.
        bar->setValue(bar->value() - delta * kWheelStep / 120);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
