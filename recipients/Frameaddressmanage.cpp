/*
 * Builds and runs the recipient grid frame: a fixed title strip, a stretching grid over an
 * AddressGridModel, and a bottom bar of picture buttons, plus a separator menu for text imports.
 * The button slots and grid hooks all work through m_model, and every path that changes rows first
 * drops the grid's open editor with DiscardEditor. Most changes to the recipients end with a
 * MainWindowAccess balance refresh. Deleting is a two-step gesture: GridClicked sets
 * m_gridClicked, and the next select-cell hook on the delete column deletes that row. The wheel
 * and DeleteRow clear that flag.
 */
#include "recipients/Frameaddressmanage.h"

#include "platform/CodeSite.h"
#include "platform/Opener.h"
#include "recipients/Addressgridmodel.h"
#include "recipients/Addressgridview.h"
#include "recipients/Excelutil.h"
#include "recipients/Filechoice.h"
#include "recipients/Frameaddrrow.h"
#include "recipients/Frmaddress.h"
#include "service/Inimodule.h"
#include "service/Jsonfields.h"
#include "widgets/Controlmaker.h"
#include "widgets/Dialogseam.h"
#include "widgets/Formtoast.h"
#include "widgets/Framedockmanager.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Picturebutton.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kShortBalance = QStringLiteral("잔액이 부족합니다.\n하단 요금충전 버튼을 눌러 충전 후 이용바랍니다.");
const QString kLargeSend =
    QStringLiteral("5만건 이상 대량 문자 발송 시\n분할발송으로 발송부탁드립니다.\n예) 10분당 10,000건 씩 발송)");
const QString kSplitMode = QStringLiteral("select_splitmode");
constexpr int kLargeSendCount = 49999;

// A white panel with a box frame; InitForm later removes the box from the three panels.
QFrame* MakePanel(QWidget* parent, const char* name)
{
    auto* panel = ControlMaker::MakePanel(parent, name);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

// Every bar button shares y 8 and a 104×36 size; the x values step by 112 (10, 122, 234, 346,
// 458), so ImageCsvConverte and the hidden ImageSelectText share the last slot.
PictureButton* MakeButton(QWidget* parent, const char* name, const QString& hint, int x)
{
    return ControlMaker::MakeButton(parent, name, hint, QRect(x, 8, 104, 36));
}

// A caption of exactly "-" turns the action into a menu separator instead of a clickable item.
QAction* MakeAction(QMenu* menu, const char* name, const QString& caption)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (caption == QLatin1String("-"))
        action->setSeparator(true);
    return action;
}

} // namespace

// BuildControls must run before WireControls and InitSkin, because both use the control pointers
// it fills.
TFrameAddressManage::TFrameAddressManage(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("FrameAddressManage"));
    resize(576, 569);
    QFont font(QStringLiteral("나눔바른고딕"));
    font.setPixelSize(12);
    setFont(font);
    BuildControls();
    WireControls();
    m_addressBook = nullptr;
    InitSkin();
}

TFrameAddressManage::~TFrameAddressManage()
{
    delete m_addressBook;
}

// The top strip (48) and bottom bar (51) have fixed heights, and PanelMain gets stretch 1, so only
// the grid grows with the frame.
void TFrameAddressManage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelTopTile = MakePanel(this, "PanelTopTile");
    PanelTopTile->setFixedHeight(48);
    ImageListTitle = new PictureButton(PanelTopTile);
    ImageListTitle->setObjectName(QStringLiteral("ImageListTitle"));
    ImageListTitle->move(0, 0);
    layout->addWidget(PanelTopTile);

    PanelMain = MakePanel(this, "PanelMain");
    auto* mainLayout = new QVBoxLayout(PanelMain);
    mainLayout->setContentsMargins(10, 0, 0, 0);
    m_model = new AddressGridModel(this);
    ListView = new AddressGridView(PanelMain);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setModel(m_model);
    mainLayout->addWidget(ListView);
    layout->addWidget(PanelMain, 1);

    BuildBottomPanel();
    layout->addWidget(PanelBottom);
}

// BtnSplitSetting and ImageSelectText are built and wired but hidden, so their slots run only if
// something shows them.
void TFrameAddressManage::BuildBottomPanel()
{
    PanelBottom = MakePanel(this, "PanelBottom");
    PanelBottom->setFixedHeight(51);
    // Deleting a row parks the focus here, which ends any edit in the grid.
    PanelBottom->setFocusPolicy(Qt::ClickFocus);
    ImageAddAddress = MakeButton(PanelBottom, "ImageAddAddress", QStringLiteral("연락처를 수동으로 입력합니다."), 10);
    ImageShowAddress = MakeButton(PanelBottom, "ImageShowAddress", QStringLiteral("주소록 화면 보기"), 122);
    ImageSelectExcel = MakeButton(PanelBottom, "ImageSelectExcel", QStringLiteral("엑셀파일로 연락처 추가"), 234);
    ImageClear = MakeButton(PanelBottom, "ImageClear", QStringLiteral("연락처를 모두 삭제합니다."), 346);
    ImageCsvConverte = MakeButton(PanelBottom, "ImageCsvConverte", QString(), 458);
    ImageSelectText = MakeButton(PanelBottom, "ImageSelectText", QStringLiteral("종료하기"), 458);
    ImageSelectText->hide();
    BtnSplitSetting = new QToolButton(PanelBottom);
    BtnSplitSetting->setObjectName(QStringLiteral("BtnSplitSetting"));
    BtnSplitSetting->setToolTip(QStringLiteral("텍스트파일 불러올때 구분자를 설정합니다."));
    BtnSplitSetting->setGeometry(540, 12, 28, 28);
    BtnSplitSetting->hide();
    BuildPopupMenu();
}

// N1, N4 and N5 only carry hint text and have no slot. Only menuSelectTab and menuSelectComma
// store a choice.
void TFrameAddressManage::BuildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = MakeAction(PopupMenu1, "N1", QStringLiteral("텍스트 파일 첨부시 구분자를 선택해주세요."));
    N4 = MakeAction(PopupMenu1, "N4", QStringLiteral("[이름] [휴대폰번호] 또는 [휴대폰번호] [이름]"));
    N5 = MakeAction(PopupMenu1, "N5", QStringLiteral("[휴대폰번호] 형태로 입력된 파일을 첨부해주세요."));
    N3 = MakeAction(PopupMenu1, "N3", QStringLiteral("-"));
    menuSelectTab = MakeAction(PopupMenu1, "menuSelectTab", QStringLiteral("탭 문자(TAB)로 구분"));
    menuSelectTab->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    menuSelectComma = MakeAction(PopupMenu1, "menuSelectComma", QStringLiteral("콤마 (,) 로 구분"));
    menuSelectComma->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    N2 = MakeAction(PopupMenu1, "N2", QStringLiteral("-"));
}

// Enter in the grid reaches ListViewKeyDown as Key_Return, whichever Enter key was pressed. The
// three hooks let the grid ask the frame about selection, edit text and wheel scrolling.
void TFrameAddressManage::WireControls()
{
    connect(ImageAddAddress, &PictureButton::clicked, this, &TFrameAddressManage::ImageAddAddressClick);
    connect(ImageShowAddress, &PictureButton::clicked, this, &TFrameAddressManage::ImageShowAddressClick);
    connect(ImageSelectExcel, &PictureButton::clicked, this, &TFrameAddressManage::ImageSelectExcelClick);
    connect(ImageSelectText, &PictureButton::clicked, this, &TFrameAddressManage::ImageSelectTextClick);
    connect(ImageClear, &PictureButton::clicked, this, &TFrameAddressManage::ImageClearClick);
    connect(ImageCsvConverte, &PictureButton::clicked, this, &TFrameAddressManage::ImageCsvConverteClick);
    connect(BtnSplitSetting, &QToolButton::clicked, this, &TFrameAddressManage::BtnSplitSettingClick);
    connect(menuSelectTab, &QAction::triggered, this, &TFrameAddressManage::menuSelectTabClick);
    connect(menuSelectComma, &QAction::triggered, this, &TFrameAddressManage::menuSelectCommaClick);
    connect(ListView, &AddressGridView::GridClicked, this, &TFrameAddressManage::ListViewClick);
    connect(ListView, &AddressGridView::EnterPressed, this, [this] { ListViewKeyDown(Qt::Key_Return); });
    // An edit that ends another way (focus elsewhere, Tab) may still have changed a phone.
    connect(ListView, &AddressGridView::EditFinished, this, [] { MainWindowAccess::Get().RefreshBalance(false); });
    ListView->SetSelectCellHook([this](int column, int row, bool& canSelect) { ListViewSelectCell(column, row, canSelect); });
    ListView->SetEditTextHook([this](int column, int row, QString& text) { ListViewGetEditText(column, row, text); });
    ListView->SetWheelHook([this](bool down) { return down ? ListViewMouseWheelDown() : ListViewMouseWheelUp(); });
}

// Each button gets its picture set by base name and is then resized to fit it. A throw on any
// picture stops the remaining ones, including the title.
void TFrameAddressManage::InitSkin()
{
    CodeSiteMethod method("TFrameAddressManage::InitSkin");
    const std::pair<PictureButton*, const char*> buttons[] = {
        {ImageShowAddress, "BTN_ADD_DIARY"}, {ImageSelectExcel, "BTN_EXCEL_SELECT"},
        {ImageSelectText, "BTN_SELECT_TEXT"}, {ImageClear, "BTN_RESET"},
        {ImageAddAddress, "BTN_ADD_INPUT"}, {ImageCsvConverte, "BTN_CSV_CONVERTE"},
    };
    try {
        for (const auto& [button, base] : buttons) {
            button->SetPictureBase(QLatin1String(base));
            button->adjustSize();
        }
        ImageListTitle->SetPictures(QStringLiteral("BG_MAIN_LIST_TITLE"), QString());
        ImageListTitle->adjustSize();
    } catch (const std::exception& e) {
        // A missing picture leaves the button without one; the frame still works.
        CodeSite::SendException(QStringLiteral("TFrameAddressManage::InitSkin"), e);
    }
}

// Called by the dock manager's factory right after construction; it clears the Box shape that
// MakePanel gave each panel.
void TFrameAddressManage::InitForm()
{
    CodeSiteMethod method("TFrameAddressManage::InitForm()");
    for (QFrame* panel : {PanelTopTile, PanelMain, PanelBottom})
        panel->setFrameShape(QFrame::NoFrame);
}

// The model holds the rows, so these accessors only forward to it.
QStringList TFrameAddressManage::GetAddressList() const
{
    return m_model->GetAddressList();
}

int TFrameAddressManage::GetAddressCount() const
{
    return m_model->GetAddressCount();
}

void TFrameAddressManage::AddPhonesTo(QStringList& target) const
{
    m_model->AddPhonesTo(target);
}

void TFrameAddressManage::SetExcelRow(int row, const QString& name, const QString& phone)
{
    m_model->SetExcelRow(row, name, phone);
}

// With force false, nothing is added once the number of recipients has reached SendableLimit. For
// example, with 120 recipients and a limit of 120 the call returns and adds nothing. With force
// true the limit is skipped.
void TFrameAddressManage::AddAddress(const QString& name, const QString& phone, const QString& source, bool force)
{
    CodeSiteMethod method("TFrameAddressManage::AddAddress");
    if (!force && GetAddressCount() >= MainWindowAccess::Get().SendableLimit())
        return;
    ListView->DiscardEditor();
    m_model->AddAddress(name, phone, source);
}

// m_gridClicked is cleared so each row deletion needs a fresh click; an armed flag cannot delete a
// second row by itself.
void TFrameAddressManage::DeleteRow(int row)
{
    CodeSiteMethod method("TFrameAddressManage::DeleteRow");
    m_gridClicked = false;
    ListView->DiscardEditor();
    m_model->DeleteRow(row);
    PanelBottom->setFocus();
    MainWindowAccess::Get().RefreshBalance(true);
}

// The model's row count is dropped to zero and then row 0 is cleared as well.
void TFrameAddressManage::ClearAll()
{
    ListView->DiscardEditor();
    m_model->SetRowCount(0);
    m_model->ClearRow(0);
}

void TFrameAddressManage::ResetOnLogout()
{
    CodeSiteMethod method("TFrameAddressManage::ResetOnLogout");
    // Setting the pointer to null makes the next ImageShowAddressClick build a new address book.
    if (m_addressBook) {
        // A handler of the book may still wait for its request further down the stack.
        m_addressBook->hide();
        m_addressBook->deleteLater();
        m_addressBook = nullptr;
    }
    ClearAll();
}

void TFrameAddressManage::ImportDroppedFile(const QString& path)
{
    CodeSiteMethod method("TFrameAddressManage::ImportDroppedFile");
    ListView->DiscardEditor();
    CExcelUtil excel;
    excel.LoadExcelToAddressGrid(*m_model, path, false);
    // The main window refreshes the balance, with its shortage warning, after the drop.
}

// The count must be above 49999, so 50,000 recipients with split sending unticked shows the toast,
// while 49,999 does not.
void TFrameAddressManage::WarnLargeSendWithoutSplit()
{
    if (GetAddressCount() > kLargeSendCount && !MainWindowAccess::Get().IsSplitSendTicked())
        MainWindowAccess::Get().ShowToast(kLargeSend);
}

void TFrameAddressManage::ImageAddAddressClick()
{
    CodeSiteMethod method("TFrameAddressManage::ImageAddAddressClick");
    // The row count, not the recipient count: a grid of one blank row passes whenever the
    // balance pays for anything at all.
    if (m_model->rowCount() - 1 >= MainWindowAccess::Get().SendableLimit()) {
        MainWindowAccess::Get().ShowToast(kShortBalance);
        return;
    }
    auto* entry = new TFrameAddrRow(this);
    entry->m_addressFrame = this;
    // The dialog is placed at the grid panel's left edge, raised by the bottom bar's height from
    // the panel's bottom edge, in global coordinates.
    const QPoint panelTop = PanelMain->mapToGlobal(QPoint(0, 0));
    entry->move(panelTop.x(), panelTop.y() + PanelMain->height() - PanelBottom->height());
    DialogSeam::Exec(*entry);
    // DialogSeam::Exec returns after the dialog closes, so the row dialog is deleted here on every
    // path.
    delete entry;
    WarnLargeSendWithoutSplit();
}

void TFrameAddressManage::ImageShowAddressClick()
{
    CodeSiteMethod method("TFrameAddressManage::ImageShowAddressClick");
    // The address book is created once and reused; a second click while it is shown does nothing.
    if (!m_addressBook)
        m_addressBook = new TFrmAddresMng(this);
    if (m_addressBook->isVisible())
        return;
    if (QWidget* main = MainWindowAccess::Get().Window()) {
        const QScreen* screen = main->screen();
        // Without a screen, PlaceAddressBook gets a width of 0.
        const int screenWidth = screen ? screen->geometry().width() : 0;
        // The placement may move the main window sideways (mainLeft set) as well as give the book
        // its top-left corner.
        const AddressBookPlacement place = PlaceAddressBook(screenWidth, main->frameGeometry(), m_addressBook->width());
        if (place.mainLeft)
            main->move(*place.mainLeft, main->y());
        m_addressBook->move(place.bookTopLeft);
    }
    m_addressBook->show();
    m_addressBook->raise();
    m_addressBook->activateWindow();
}

void TFrameAddressManage::ImageSelectExcelClick()
{
    CodeSiteMethod method("TFrameAddressManage::ImageSelectExcelClick");
    ListView->DiscardEditor();
    CExcelUtil excel;
    excel.LoadExcelToAddressGrid(*m_model, QString(), false);
    MainWindowAccess::Get().RefreshBalance(false);
    WarnLargeSendWithoutSplit();
}

void TFrameAddressManage::ImageSelectTextClick()
{
    CodeSiteMethod method("TFrameAddressManage::ImageSelectTextClick");
    // The text import needs a stored separator choice; without IniMod the mode reads as empty and
    // the menu is shown instead.
    const QString mode = IniMod ? IniMod->ReadPreference(kSplitMode, QString()) : QString();
    if (mode.isEmpty())
    {
        // The separator is chosen first.
        PopupMenu1->popup(QCursor::pos());
        return;
    }
    ListView->DiscardEditor();
    CExcelUtil excel;
    excel.LoadTextFile(*m_model, QString());
    MainWindowAccess::Get().RefreshBalance(false);
}

void TFrameAddressManage::ImageCsvConverteClick()
{
    CodeSiteMethod method("TFrameAddressManage::ImageCsvConverteClick");
    // The file dialog opens in the folder of the last ExcelPath preference, or with no folder when
    // none is stored.
    const QString saved = IniMod ? IniMod->ReadPreference(QStringLiteral("ExcelPath"), QString()) : QString();
    const QString folder = saved.isEmpty() ? QString() : QFileInfo(saved).absolutePath();
    const QString file = FileChoice::Choose(QStringLiteral("EXCEL files (*.xls *.xlsx)"), folder);
    if (file.isEmpty())
        return;
    // Lets pending events run after the file dialog closes and before the conversion starts.
    QCoreApplication::processEvents();
    if (!QFileInfo::exists(file))
    {
        CodeSite::SendError(QStringLiteral("Not Found File = ") + file);
        return;
    }
    CExcelUtil excel;
    QString failure;
    const QString csv = excel.ConvertExcelToCsv(file, &failure);
    if (!failure.isEmpty())
    {
        // No converted file: say so, and why, instead of reporting a success.
        MainWindowAccess::Get().ShowToast(failure);
        return;
    }
    MainWindowAccess& main = MainWindowAccess::Get();
    main.ShowBalloon(QStringLiteral("퀼론 알림"), QStringLiteral("파일 변환 성공\n\n변환된 파일 경로 : ") + csv, 15000);
    const int answer = main.Ask(QStringLiteral("CSV파일변환이 완료되었습니다.\n\n해당 파일을 바로 첨부하시겠습니까?"),
                                QStringLiteral("수신번호로 등록"), QStringLiteral("취소"));
    // Only the first button loads the CSV. The workbook is closed first, and the converted file is
    // loaded into the grid.
    if (answer == TFrmToast::kResultOk)
    {
        excel.CloseExcelFile();
        ListView->DiscardEditor();
        excel.LoadExcelToAddressGrid(*m_model, csv, false);
        MainWindowAccess::Get().RefreshBalance(false);
        if (GetAddressCount() > kLargeSendCount && !MainWindowAccess::Get().IsSplitSendTicked())
            MainWindowAccess::Get().ShowToast(QStringLiteral(
                "5만건 이상 대량 문자 발송 시\n분할 발송으로 발송 부탁드립니다.\n예) 10분당 10,000건씩 발송"));
    }
    // The folder of the converted file is opened whether or not the CSV was loaded.
    Opener::OpenFolder(QFileInfo(csv).absolutePath());
}

void TFrameAddressManage::ImageClearClick()
{
    CodeSiteMethod method("TFrameAddressManage::ImageClearClick");
    MainWindowAccess& main = MainWindowAccess::Get();
    // No second box is stacked while a toast is already showing.
    if (main.IsToastShowing())
        return;
    const int answer = main.Ask(QStringLiteral("모든 연락처를 삭제하시겠습니까?"), QStringLiteral("전체 삭제"),
                                QStringLiteral("취소"));
    // Only the delete button deletes: closing the box keeps the list.
    if (answer != TFrmToast::kResultOk)
        return;
    ClearAll();
    MainWindowAccess::Get().RefreshBalance(false);
}

void TFrameAddressManage::BtnSplitSettingClick()
{
    // "0" marks tab and "1" marks comma as the menu's default item. Any other stored value leaves
    // the default as it was.
    const QString mode = IniMod ? IniMod->ReadPreference(kSplitMode, QString()) : QString();
    if (mode == QLatin1String("0"))
        PopupMenu1->setDefaultAction(menuSelectTab);
    else if (mode == QLatin1String("1"))
        PopupMenu1->setDefaultAction(menuSelectComma);
    PopupMenu1->popup(QCursor::pos());
}

// These stored values are what ImageSelectTextClick and BtnSplitSettingClick read back under
// kSplitMode.
void TFrameAddressManage::menuSelectTabClick()
{
    if (IniMod)
        IniMod->WritePreference(kSplitMode, QStringLiteral("0"));
}

void TFrameAddressManage::menuSelectCommaClick()
{
    if (IniMod)
        IniMod->WritePreference(kSplitMode, QStringLiteral("1"));
}

void TFrameAddressManage::ListViewClick()
{
    m_gridClicked = true;
}

// Receives the cell the grid is about to select. It records it in m_selCol/m_selRow, which
// ListViewKeyDown later uses as its row.
void TFrameAddressManage::ListViewSelectCell(int column, int row, bool& canSelect)
{
    CodeSite::SendMsg(QStringLiteral("ACol = %1, ARow = %2, rowcount = %3").arg(column).arg(row).arg(m_model->rowCount()));
    m_selCol = column;
    m_selRow = row;
    // Only the name and the phone are ever selected; an armed delete mark deletes its row.
    canSelect = column <= AddressGridModel::PhoneColumn;
    if (column == AddressGridModel::DeleteColumn && m_gridClicked)
        DeleteRow(row);
}

// The text is emptied when a phone-column cell does not hold a mobile number; cells in the other
// columns are left as they are.
void TFrameAddressManage::ListViewGetEditText(int column, int row, QString& text)
{
    Q_UNUSED(row);
    CodeSite::SendMsg(QStringLiteral("TFrameAddressManage::ListViewGetEditText:") + CodeSite::MaskPhone(text));
    if (column == AddressGridModel::PhoneColumn && !MainWindowAccess::IsMobileNumber(text))
        text.clear();
}

// Enter on the last selected row either confirms it or removes it. With a mobile number, the row
// gets the delete mark and the typed source, and the balance is refreshed. Without one, the row is
// deleted.
void TFrameAddressManage::ListViewKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const QString phone = m_model->Cell(m_selRow, AddressGridModel::PhoneColumn);
    CodeSite::SendMsg(QStringLiteral("TFrameAddressManage::ListViewKeyDown:") + CodeSite::MaskPhone(phone));
    if (MainWindowAccess::IsMobileNumber(phone)) {
        m_model->SetCell(m_selRow, AddressGridModel::DeleteColumn, AddressGridModel::kDeleteMark);
        m_model->SetCell(m_selRow, AddressGridModel::SourceColumn, AddressGridModel::kTyped);
        MainWindowAccess::Get().RefreshBalance(false);
    } else {
        DeleteRow(m_selRow);
    }
}

// Clearing the flag before SetCurrentCell means a selection moved by the wheel cannot delete a
// row. The return value tells the grid whether AddressGridWheel found a move within the model's
// rows.
bool TFrameAddressManage::ListViewMouseWheelDown()
{
    m_gridClicked = false;
    const QModelIndex current = ListView->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const auto move = AddressGridWheel::Down(ListView->TopRow(), row, m_model->rowCount());
    if (!move)
        return false;
    ListView->SetTopRow(move->top);
    ListView->SetCurrentCell(move->row, current.isValid() ? current.column() : 0);
    return true;
}

// This returns true only when AddressGridWheel::Up yields a move. The click flag is cleared
// whether or not a move happened.
bool TFrameAddressManage::ListViewMouseWheelUp()
{
    const QModelIndex current = ListView->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const auto move = AddressGridWheel::Up(ListView->TopRow(), row);
    if (move) {
        ListView->SetTopRow(move->top);
        ListView->SetCurrentCell(move->row, current.isValid() ? current.column() : 0);
    }
    m_gridClicked = false;
    return move.has_value();
}

// The factory builds each address frame and runs its InitForm before handing it to the dock
// manager.
void InstallAddressFrame(FrameDockManager& manager)
{
    manager.SetAddressFrameFactory([](QWidget* owner) -> QWidget* {
        auto* frame = new TFrameAddressManage(owner);
        frame->InitForm();
        return frame;
    });
}
