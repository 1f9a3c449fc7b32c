/*
 * Builds the merge tab's recipient frame and runs its workbook flow. A load, from the select
 * button or a dropped file, hands the frame to CExcelUtil as the target whose ClearColumns and
 * ShowSheet rebuild the column boxes, both column selectors and the grid. The first receiver
 * choice after a load has the excel util check the receiver column; later choices only refresh the
 * counts. Busy(), made of the select button's tag and m_cleaning, stops a load, a check or a clear
 * from starting while another one runs the event queue. Recipients are counted and listed from
 * grid row 1 on, in the column the receiver selector currently names.
 */
#include "Frameexcelsendmode.h"

#include "CodeSite.h"
#include "Controlmaker.h"
#include "Eventpump.h"
#include "Framedockmanager.h"
#include "Framestyle.h"
#include "Mainwindowaccess.h"
#include "Mergesheet.h"
#include "Picturebutton.h"
#include "Stringgridmodel.h"
#include "Stringgridview.h"
#include "Texttrim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <exception>

// Shown as a balloon over the receiver selector after every load, whether or not it succeeded.
const QString TFrameExcelSendMode::kChooseReceiverHint = QStringLiteral("발송하실 수신번호 컬럼을 선택해주세요.");

namespace {

const QString kLargeSend =
    QStringLiteral("5만건 이상 대량문자 발송 시\n분할발송으로 발송부탁드립니다.\n예) 10분당 10,000건 씩 발송)");
// The check is "greater than", so the large-send toast appears from 50,000 recipients on, and only
// while split sending is not ticked.
constexpr int kLargeSendCount = 49999;
constexpr int kWheelPage = 11;
constexpr int kColumnWidth = 100;
// How long the receiver hint stays up, in milliseconds (QToolTip's display time).
constexpr int kBalloonMs = 5500;

// Where the check box of a column (counted from 1) lies in the box area: four boxes on the
// first line; from the fifth on, a second line that grows to the right.
QPoint ColumnBoxPosition(int column)
{
    // Worked through: column 1 goes to (2, 7) and column 4 to (362, 7); column 5 starts the second
    // line at (2, 27) and column 6 goes to (122, 27), each box 120 pixels right of the one before.
    return column <= 4 ? QPoint(120 * column - 118, 7) : QPoint(120 * column - 598, 27);
}

} // namespace

TFrameExcelSendMode::TFrameExcelSendMode(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("FrameExcelSendMode"));
    resize(576, 588);
    FrameStyle::SetFrameFont(this);
    BuildControls();
    InitSkin();
    m_columnOrder = 0;
    // With no load yet there is nothing to check, so a receiver choice at this point only
    // refreshes the counts.
    m_cleanPending = false;
}

TFrameExcelSendMode::~TFrameExcelSendMode()
{
    CodeSite::SendMsg(QStringLiteral("TFrameExcelSendMode::~TFrameExcelSendMode()"));
    HeaderClear();
}

void TFrameExcelSendMode::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelTop = FrameStyle::WhitePanel(this, "PanelTop");
    PanelTop->setFixedHeight(47);
    LabelDescription = FrameStyle::RedLabel(
        PanelTop, "LabelDescription",
        QStringLiteral("* 엑셀의 첫번째 행(1행)은 데이터의 제목(이름,휴대폰,날짜 등)이 들어가야합니다.\n"
                       "* 엑셀머지 내용에 따라 메세지가 일부가 표시안될 수 있으니 미리보기로 확인 후 발송하세요."),
        13);
    LabelDescription->setGeometry(8, 4, 568, 40);
    layout->addWidget(PanelTop);

    PanelList = FrameStyle::WhitePanel(this, "PanelList");
    auto* listLayout = new QVBoxLayout(PanelList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);

    ScrollBoxCheckBox = new QScrollArea(PanelList);
    ScrollBoxCheckBox->setObjectName(QStringLiteral("ScrollBoxCheckBox"));
    ScrollBoxCheckBox->setFrameShape(QFrame::NoFrame);
    ScrollBoxCheckBox->setFixedHeight(61);
    ScrollBoxCheckBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box area keeps the size FitBoxArea gives it, so it can be wider than the viewport and
    // scroll sideways.
    ScrollBoxCheckBox->setWidgetResizable(false);
    ScrollBoxCheckBox->setPalette(PanelList->palette());
    ScrollBoxCheckBox->viewport()->setAutoFillBackground(true);
    ScrollBoxCheckBox->viewport()->setBackgroundRole(QPalette::Window);
    m_boxArea = new QWidget;
    m_boxArea->setObjectName(QStringLiteral("ScrollBoxCheckBoxArea"));
    m_boxArea->setAutoFillBackground(true);
    m_boxArea->setPalette(PanelList->palette());
    // The scroll area takes ownership of the box area, which is created without a parent.
    ScrollBoxCheckBox->setWidget(m_boxArea);
    auto* boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(6, 0, 0, 0);
    boxRow->addWidget(ScrollBoxCheckBox);
    listLayout->addLayout(boxRow);

    m_model = new StringGridModel(3, this);
    ListView = new StringGridView(kWheelPage, kColumnWidth, {}, PanelList);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setModel(m_model);
    m_model->SetRowCount(2);
    auto* gridRow = new QHBoxLayout;
    gridRow->setContentsMargins(12, 0, 0, 0);
    gridRow->addWidget(ListView);
    listLayout->addLayout(gridRow, 1);

    BuildBottomPanel();
    listLayout->addWidget(PanelBottom);
    layout->addWidget(PanelList, 1);
    // The first sizing happens once the scroll box has its fixed height; resizeEvent, every load
    // and every clear size it again.
    FitBoxArea();

    connect(ImageSelectExcel, &PictureButton::clicked, this, &TFrameExcelSendMode::ImageSelectExcelClick);
    connect(ImageClear, &PictureButton::clicked, this, &TFrameExcelSendMode::ImageClearClick);
    // Only the user's own choice: refilling the list chooses nothing and checks nothing.
    connect(ComboBoxSelectRecvNum, &QComboBox::activated, this, &TFrameExcelSendMode::ComboBoxSelectRecvNumChange);
    // A number edited in place may add or take away a recipient.
    connect(ListView, &CellGridView::EditFinished, this, [] { MainWindowAccess::Get().RefreshBalance(false); });
}

void TFrameExcelSendMode::BuildBottomPanel()
{
    PanelBottom = FrameStyle::WhitePanel(PanelList, "PanelBottom");
    PanelBottom->setFixedHeight(51);
    ImageSelectExcel = ControlMaker::MakeButton(PanelBottom, "ImageSelectExcel",
                                                QStringLiteral("엑셀파일을 불러옵니다."), QRect(12, 12, 84, 28));
    ImageClear = ControlMaker::MakeButton(PanelBottom, "ImageClear", QStringLiteral("목록을 초기화합니다."),
                                          QRect(102, 12, 72, 28));
    Label1 = ControlMaker::MakeLabel(PanelBottom, "Label1", QStringLiteral("수신번호 선택"), QRect(186, 12, 78, 28));
    ComboBoxSelectRecvNum = ControlMaker::MakeSelector(PanelBottom, "ComboBoxSelectRecvNum");
    ComboBoxSelectRecvNum->setToolTip(QStringLiteral("발송하실 수신번호 컬럼을\n선택해주세요."));
    ComboBoxSelectRecvNum->setGeometry(266, 13, 150, 26);
    Label2 = ControlMaker::MakeLabel(PanelBottom, "Label2", QStringLiteral("예약날짜 컬럼선택"));
    Label2->hide();
    ComboBoxSelectSenderNum = ControlMaker::MakeSelector(PanelBottom, "ComboBoxSelectSenderNum");
    ComboBoxSelectSenderNum->hide();
    CheckBoxDuplicate = new QCheckBox(QStringLiteral("중복 번호 허용(&D)"), PanelBottom);
    CheckBoxDuplicate->setObjectName(QStringLiteral("CheckBoxDuplicate"));
    CheckBoxDuplicate->setGeometry(428, 12, 140, 28);
}

void TFrameExcelSendMode::InitSkin()
{
    try {
        ImageSelectExcel->SetPictureBase(QStringLiteral("BTN_EXCEL_SELECT"));
        ImageClear->SetPictureBase(QStringLiteral("BTN_RESET"));
    } catch (const std::exception& e) {
        // A missing picture leaves the button without one; the frame still works.
        CodeSite::SendException(QStringLiteral("TFrameExcelSendMode::InitSkin"), e);
    }
}

void TFrameExcelSendMode::FitBoxArea()
{
    const QRect boxes = m_boxArea->childrenRect();
    // Example: if the boxes end at x = 442, the area is 450 wide unless the viewport is wider. Its
    // height is 61 - 14 = 47, which leaves room for the horizontal scroll bar.
    m_boxArea->resize(std::max(boxes.right() + 8, ScrollBoxCheckBox->viewport()->width()),
                      ScrollBoxCheckBox->height() - 14);
}

void TFrameExcelSendMode::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FitBoxArea();
}

// Tag 1 is set only for the length of LoadWorkbook; m_cleaning is set only while the receiver
// column is being checked.
bool TFrameExcelSendMode::Busy() const { return ImageSelectExcel->Tag() == 1 || m_cleaning; }

void TFrameExcelSendMode::HeaderClear()
{
    CodeSite::SendMsg(QStringLiteral("TFrameExcelSendMode::HeaderClear()"));
    ClearColumns();
}

void TFrameExcelSendMode::ClearColumns()
{
    // The list is emptied after the delete so that HeaderChecked never walks pointers to deleted
    // boxes.
    qDeleteAll(m_columnCheckBoxes);
    m_columnCheckBoxes.clear();
}

QCheckBox* TFrameExcelSendMode::MakeColumnBox(int column, const QString& title)
{
    auto* box = new QCheckBox(m_boxArea);
    box->setObjectName(QStringLiteral("ColumnCheckBox%1").arg(column));
    QString caption = title;
    box->setText(caption.replace(u'&', QStringLiteral("&&"))); // a title shows its "&" as it is
    // The property keeps the raw title for the excel util to read, while the visible text has its
    // ampersands doubled.
    box->setProperty(CExcelUtil::kColumnNameProperty, title);
    // The column number, counted from 1 like the box positions.
    box->setProperty("Tag", column);
    box->setAttribute(Qt::WA_TranslucentBackground);
    box->move(ColumnBoxPosition(column));
    box->resize(80, box->sizeHint().height());
    // Using the box as the context object ends the connection when the box is deleted.
    connect(box, &QCheckBox::toggled, box, [this, box] { m_excelUtil.OnColumnVariableClick(box); });
    box->show();
    return box;
}

void TFrameExcelSendMode::ShowSheet(MergeSheet sheet)
{
    ComboBoxSelectSenderNum->clear();
    ComboBoxSelectRecvNum->clear();
    EventPump pump(0);
    for (int i = 1; i <= sheet.columnCount; ++i) {
        pump.Row();
        // QList::value yields an empty title when the sheet has fewer titles than columns.
        const QString title = sheet.titles.value(i - 1);
        ComboBoxSelectRecvNum->addItem(title);
        ComboBoxSelectSenderNum->addItem(title);
        m_columnCheckBoxes.append(MakeColumnBox(i, title));
    }
    // Filling the list selects nothing: the receiver is the user's own choice.
    ComboBoxSelectRecvNum->setCurrentIndex(-1);
    ComboBoxSelectSenderNum->setCurrentIndex(-1);
    // The column count is set before the rows, so that the rows are taken in at the sheet's width.
    m_model->SetColumnCount(sheet.columnCount);
    m_model->SetRows(sheet.TakeGrid());
}

void TFrameExcelSendMode::HeaderChecked(bool ticked)
{
    CodeSite::SendMsg(QStringLiteral("TFrameExcelSendMode::HeaderChecked()"));
    // Clicks on the header from any other tab leave the boxes alone, so no tokens change in the
    // merge message.
    if (MainWindowAccess::Get().CurrentSendTab() != SendTab::ExcelMerge)
        return;
    for (QCheckBox* box : std::as_const(m_columnCheckBoxes))
        box->setChecked(ticked);
}

// An empty name makes the load ask for the file in a dialog.
void TFrameExcelSendMode::ImageSelectExcelClick() { LoadWorkbook(QString()); }

void TFrameExcelSendMode::ImportDroppedFile(const QString& path)
{
    CodeSiteMethod method("TFrameExcelSendMode::ImportDroppedFile");
    LoadWorkbook(path);
}

void TFrameExcelSendMode::LoadWorkbook(const QString& fileName)
{
    // The load runs the event queue while it works: a second press does nothing.
    if (Busy())
        return;
    CodeSite::SendMsg(QStringLiteral("TFrameExcelSendMode::ImageSelectExcelClick()"));
    // Marks the load as running for Busy(); it is reset at the end of this method.
    ImageSelectExcel->SetTag(1);
    // Drops any open cell editor before the grid is rebuilt under it.
    ListView->DiscardEditor();
    const int result = m_excelUtil.OpenExcelForSendMode(*this, fileName);
    FitBoxArea();
    if (result != 0) {
        // A nonzero result becomes the column order that NameOf reads; zero leaves the previous
        // order.
        m_columnOrder = result;
        WarnLargeSendWithoutSplit();
        MainWindowAccess::Get().RefreshBalance(true);
    }
    // Also after a cancelled or failed load: the user is pointed to the receiver column.
    QToolTip::showText(ComboBoxSelectRecvNum->mapToGlobal(QPoint(0, 0)), kChooseReceiverHint, ComboBoxSelectRecvNum,
                       QRect(), kBalloonMs);
    // Set even after a cancelled load, so the next receiver choice runs the column check.
    m_cleanPending = true;
    ImageSelectExcel->SetTag(0);
}

void TFrameExcelSendMode::WarnLargeSendWithoutSplit()
{
    MainWindowAccess& main = MainWindowAccess::Get();
    if (GetAddressCount() > kLargeSendCount && !main.IsSplitSendTicked())
        main.ShowToast(kLargeSend);
}

void TFrameExcelSendMode::ComboBoxSelectRecvNumChange()
{
    // Index -1 follows a clear or a refill of the selector, so there is no column to check.
    if (ComboBoxSelectRecvNum->currentIndex() < 0 || Busy())
        return;
    // A later choice checks nothing, but it changes which numbers go out: the counts follow.
    if (!m_cleanPending) {
        MainWindowAccess::Get().RefreshBalance(true);
        return;
    }
    // The rollback sets m_cleaning back to false on every exit, including an exception thrown by
    // the check.
    const QScopedValueRollback<bool> cleaning(m_cleaning, true);
    ListView->DiscardEditor();
    m_excelUtil.CleanReceiverColumn(*m_model, *ComboBoxSelectRecvNum, *CheckBoxDuplicate);
    // Cleared only after the check, so every later choice takes the short path above.
    m_cleanPending = false;
    MainWindowAccess::Get().RefreshBalance(true);
    // The first moment the recipients of the workbook are known.
    WarnLargeSendWithoutSplit();
}

void TFrameExcelSendMode::ImageClearClick()
{
    CodeSite::SendMsg(QStringLiteral("TFrameExcelSendMode::ImageClearClick()"));
    if (Busy())
        return;
    ListView->DiscardEditor();
    m_model->SetRowCount(0);
    ComboBoxSelectRecvNum->clear();
    HeaderClear();
    FitBoxArea();
    m_model->ClearRow(0);
    MainWindowAccess::Get().RefreshBalance(true);
}

int TFrameExcelSendMode::ReceiverColumn() const { return ComboBoxSelectRecvNum->currentIndex(); }

int TFrameExcelSendMode::ColumnCount() const { return m_model->ColumnCount(); }

QString TFrameExcelSendMode::Cell(int column, int gridRow) const { return m_model->Cell(gridRow, column); }

bool TFrameExcelSendMode::DuplicatesAllowed() const { return CheckBoxDuplicate->isChecked(); }

QString TFrameExcelSendMode::NameOf(int gridRow) const
{
    // Order 1 means the name is in column 0; any other order means it is in column 1. Example:
    // with order 0 the name of row 3 is read from (3, 1).
    return TrimBlanks(m_model->Cell(gridRow, m_columnOrder == 1 ? 0 : 1));
}

int TFrameExcelSendMode::GetAddressCount() const
{
    const int column = ReceiverColumn();
    if (column < 0)
        return 0;
    int count = 0;
    // Row 0 holds the titles, never a recipient.
    for (int row = 1; row < m_model->RowCount(); ++row)
        if (CExcelUtil::IsMobileNumber(TrimBlanks(m_model->CellView(row, column))))
            ++count;
    return count;
}

IMergeRecipientFrame::Recipients TFrameExcelSendMode::GetMergeRecipients() const
{
    CodeSite::SendMsg(QStringLiteral("TFrameExcelSendMode::GetAddressList()"));
    Recipients recipients;
    const int column = ReceiverColumn();
    if (column < 0)
        return recipients;
    // Uses the same test as GetAddressCount, so the number of lines matches the count.
    for (int row = 1; row < m_model->RowCount(); ++row) {
        const QStringView phone = TrimBlanks(m_model->CellView(row, column));
        if (!CExcelUtil::IsMobileNumber(phone))
            continue;
        recipients.lines.append(NameOf(row) + QLatin1Char('=') + phone.toString());
        // gridRows runs parallel to lines and gives the grid row each line came from.
        recipients.gridRows.append(row);
    }
    return recipients;
}

void InstallExcelSendModeFrame(FrameDockManager& manager)
{
    // Each call to the factory creates a new frame, parented to the owner it is given.
    manager.SetExcelSendModeFrameFactory([](QWidget* owner) -> QWidget* { return new TFrameExcelSendMode(owner); });
}
