/*
 * Runs the address-book window: a frameless top-level window that lists contacts through
 * ProtocolManager in a checkable table and adds the ticked ones to the address frame it was made
 * for. The two group selectors are filled from the group reply, and each selector index is matched
 * to a group code through an "index=code" map. Searches, page choices and "load all" all go
 * through RequestAddressList, which fills the table from the diary reply and rebuilds the page
 * selector. Requests and long loops guard themselves with BusyMark and QPointer, because the
 * window may be deleted while they wait. PlaceAddressBook works out where the window and the main
 * window go.
 */
#include "recipients/Frmaddress.h"

#include "platform/CodeSite.h"
#include "platform/Texttrim.h"
#include "recipients/Addressgridmodel.h"
#include "recipients/Busymark.h"
#include "recipients/Checklistmodel.h"
#include "recipients/Excelutil.h"
#include "recipients/Frameaddressmanage.h"
#include "recipients/Listpaging.h"
#include "recipients/Savefiledialog.h"
#include "service/Inimodule.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responsegetdiarylist.h"
#include "service/Responsegetgrouplist.h"
#include "service/Utilmodule.h"
#include "widgets/Controlmaker.h"
#include "widgets/Edgesizer.h"
#include "widgets/Formtoast.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Picturebutton.h"
#include "widgets/Titlebar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

using ControlMaker::MakePanel;
using ControlMaker::MakeLabel;
using ControlMaker::MakeButton;
using ControlMaker::MakeSelector;

const QString kNoMembers = QStringLiteral("회원정보 없음");
const QString kNoTotal = QStringLiteral("전체 회원수 : 없음");
const QString kTopFirst = QStringLiteral("대분류");
const QString kMidFirst = QStringLiteral("중분류");
const QString kChooseTopGroup = QStringLiteral("대분류를 선택해주세요.");
const QString kBalanceShort =
    QStringLiteral("잔액이 부족합니다.\n\n[추가된 주소록:%1] [부족한 건수:%2]\n\n충전 후 이용바랍니다.");
const QString kLargeSend =
    QStringLiteral("5만건 이상 대량 문자 발송 시\n분할발송으로 발송부탁드립니다.\n예) 10분당 10,000건 씩 발송)");
const QString kNothingToSave = QStringLiteral("저장하실 주소록을 불러와주시기 바랍니다.");
const QString kNoFileName = QStringLiteral("저장하실 파일명을 입력해주세요.");
const QString kColumnWidthKey = QStringLiteral("add_col_width");
constexpr int kLargeSendCount = 49999;
constexpr int kMemo2Column = 6;
constexpr int kMemo2Width = 80;
constexpr int kPumpEvery = 50;

// Null while no protocol module exists; every caller tests for that before using the reply.
ResponseGetGroupList* GroupReply()
{
    return ProtocolModule ? ProtocolModule->groupList.get() : nullptr;
}

ResponseGetDiaryList* DiaryReply()
{
    return ProtocolModule ? ProtocolModule->diaryList.get() : nullptr;
}

// The code a group map holds for the selector's entry; empty for the first entry.
QString CodeOfEntry(const QStringList& map, int index)
{
    // Example: for the map {"0=", "1=G7", "11=G9"} and index 1, the key "1=" matches "1=G7" but
    // not "11=G9", which gives "G7". Index 0 gives an empty code, and -1 matches nothing and also
    // gives an empty code.
    const QString key = QString::number(index) + QLatin1Char('=');
    for (const QString& line : map)
        if (line.startsWith(key))
            return line.mid(key.size());
    return {};
}

} // namespace

TFrmAddresMng::TFrmAddresMng(TFrameAddressManage* addressFrame)
    : QWidget(addressFrame, Qt::Window | Qt::FramelessWindowHint), m_addressFrame(addressFrame)
{
    CodeSiteMethod method("TFrmAddresMng::TFrmAddresMng");
    setObjectName(QStringLiteral("FrmAddresMng"));
    setWindowTitle(QStringLiteral("주소록 선택"));
    resize(533, 557);
    setMinimumSize(420, 320);
    QFont font(QStringLiteral("나눔바른고딕"));
    font.setPixelSize(12);
    setFont(font);
    BuildControls();
    WireControls();
    FormCreate();
}

TFrmAddresMng::~TFrmAddresMng()
{
    CodeSiteMethod method("TFrmAddresMng::FormDestroy");
    // Kept for the record only: every creation sets the designed width again.
    if (IniMod)
        IniMod->WritePreference(kColumnWidthKey, QString::number(ListView->columnWidth(kMemo2Column)));
    m_topGroupMap.clear();
    m_midGroupMap.clear();
}

void TFrmAddresMng::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildTopPanel();
    layout->addWidget(PanelTop);

    PanelMain = MakePanel(this, "PanelMain");
    PanelMain->setAutoFillBackground(true);
    QPalette palette = PanelMain->palette();
    palette.setColor(QPalette::Window, Qt::white);
    PanelMain->setPalette(palette);
    auto* mainLayout = new QVBoxLayout(PanelMain);
    // The band around the panel is where the window is sized from.
    mainLayout->setContentsMargins(EdgeSizer::kBand, 4, EdgeSizer::kBand, EdgeSizer::kBand);
    mainLayout->setSpacing(4);
    BuildSearchPanel();
    mainLayout->addWidget(PanelSearch);
    // BuildList adds the table directly into PanelMain's layout, so it must run after the search
    // panel is added and before the bottom panel is added.
    BuildList();
    BuildBottomPanel();
    mainLayout->addWidget(PanelBottom);
    layout->addWidget(PanelMain, 1);
}

void TFrmAddresMng::BuildTopPanel()
{
    m_titleBar = TitleBar::Lay(this, {.titleName = "LabelTitle",
                                      .title = QStringLiteral("주소록 추가"),
                                      .miniHint = QStringLiteral("창 최소화"),
                                      .exitHint = QStringLiteral("창 닫기")});
    // Hands the title bar's controls to this window's fields; WireControls connects ImageMini and
    // ImageExit, so it must run after this.
    m_titleBar.HandOut({.panel = &PanelTop, .frame = &ImageTopFrame, .logo = &ImageTopLog, .title = &LabelTitle,
                        .mini = &ImageMini, .exit = &ImageExit});
}

void TFrmAddresMng::BuildSearchPanel()
{
    PanelSearch = MakePanel(PanelMain, "PanelSearch");
    auto* grid = new QGridLayout(PanelSearch);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);

    ComboMainCatergory = MakeSelector(PanelSearch, "ComboMainCatergory");
    ComboSubCategory = MakeSelector(PanelSearch, "ComboSubCategory");
    ButtonRefreshCategory = new QPushButton(QStringLiteral("분류 새로고침(&R)"), PanelSearch);
    ButtonRefreshCategory->setObjectName(QStringLiteral("ButtonRefreshCategory"));
    grid->addWidget(ComboMainCatergory, 0, 0, 1, 2);
    grid->addWidget(ComboSubCategory, 0, 2, 1, 2);
    grid->addWidget(ButtonRefreshCategory, 0, 4);

    ComboBoxSearchType = MakeSelector(PanelSearch, "ComboBoxSearchType");
    // SearchField relies on this order: index 0 searches by name, index 1 by phone.
    ComboBoxSearchType->addItems({QStringLiteral("이름"), QStringLiteral("연락처")});
    ComboBoxSearchType->setCurrentIndex(0);
    EditSearchWord = new QLineEdit(PanelSearch);
    EditSearchWord->setObjectName(QStringLiteral("EditSearchWord"));
    EditSearchWord->setPlaceholderText(QStringLiteral("이름 및 전화번호 검색..."));
    ImageDeleteKeyWord = new QToolButton(PanelSearch);
    ImageDeleteKeyWord->setObjectName(QStringLiteral("ImageDeleteKeyWord"));
    ImageDeleteKeyWord->setToolTip(QStringLiteral("검색 내용을 지웁니다."));
    ImageDeleteKeyWord->setAutoRaise(true);
    ImageDeleteKeyWord->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    ImageSearch = MakeButton(PanelSearch, "ImageSearch", QString());
    ButtonLoadAll = new QPushButton(QStringLiteral("전체 회원 불러오기(&O)"), PanelSearch);
    ButtonLoadAll->setObjectName(QStringLiteral("ButtonLoadAll"));
    grid->addWidget(ComboBoxSearchType, 1, 0);
    grid->addWidget(EditSearchWord, 1, 1, 1, 2);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    tools->addWidget(ImageDeleteKeyWord);
    tools->addWidget(ImageSearch);
    grid->addLayout(tools, 1, 3);
    grid->addWidget(ButtonLoadAll, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* row = new QHBoxLayout;
    CheckBoxAllSelect = new QCheckBox(QStringLiteral("전체 선택"), PanelSearch);
    CheckBoxAllSelect->setObjectName(QStringLiteral("CheckBoxAllSelect"));
    row->addWidget(CheckBoxAllSelect);
    row->addStretch(1);
    LabelTotalCount = MakeLabel(PanelSearch, "LabelTotalCount", kNoTotal);
    row->addWidget(LabelTotalCount);
    grid->addLayout(row, 2, 0, 1, 5);
}

void TFrmAddresMng::BuildList()
{
    m_model = new CheckListModel({QStringLiteral("번호"), QStringLiteral("분류"), QStringLiteral("이름"),
                                  QStringLiteral("연락처"), QStringLiteral("메모1"), QStringLiteral("메모2")},
                                 this);
    m_model->SetColumnAlignment(1, Qt::AlignCenter);
    ListView = new QTableView(PanelMain);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setModel(m_model);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setShowGrid(true);
    ListView->setWordWrap(false);
    ListView->setSortingEnabled(false);
    ListView->verticalHeader()->hide();
    ListView->verticalHeader()->setDefaultSectionSize(22);
    ListView->horizontalHeader()->setHighlightSections(false);
    ListView->horizontalHeader()->setStretchLastSection(false);
    // Seven widths for columns 0 to 6; column kMemo2Column takes kMemo2Width, which FormCreate
    // sets again.
    const int widths[] = {30, 38, 120, 69, 105, 80, kMemo2Width};
    for (int column = 0; column < 7; ++column)
        ListView->setColumnWidth(column, widths[column]);

    PanelProcess = MakeLabel(PanelMain, "PanelProcess", QStringLiteral("처리중입니다. 잠시만 기다려주세요..."));
    PanelProcess->setAlignment(Qt::AlignCenter);
    PanelProcess->setFrameShape(QFrame::Box);
    PanelProcess->hide();

    auto* cell = new QGridLayout;
    cell->addWidget(ListView, 0, 0);
    // The table and the processing label share one grid cell, so ShowProcessing only swaps which
    // of the two is visible.
    cell->addWidget(PanelProcess, 0, 0);
    // The cast relies on the QVBoxLayout that BuildControls gave PanelMain.
    static_cast<QVBoxLayout*>(PanelMain->layout())->addLayout(cell, 1);
}

void TFrmAddresMng::BuildBottomPanel()
{
    PanelBottom = MakePanel(PanelMain, "PanelBottom");
    auto* row = new QHBoxLayout(PanelBottom);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(6);
    ImageSelect = MakeButton(PanelBottom, "ImageSelect", QStringLiteral("선택된 연락처를 발송연락처에 추가합니다"));
    ImageCancel = MakeButton(PanelBottom, "ImageCancel", QStringLiteral("창 닫기"));
    ImageSaveExcel = MakeButton(PanelBottom, "ImageSaveExcel", QStringLiteral("현재목록을 엑셀파일로 저장합니다"));
    row->addWidget(ImageSelect);
    row->addWidget(ImageCancel);
    row->addWidget(ImageSaveExcel);
    row->addStretch(1);
    LabelPage = MakeLabel(PanelBottom, "LabelPage", QStringLiteral("0페이지중"));
    row->addWidget(LabelPage);
    ComboBoxPage = MakeSelector(PanelBottom, "ComboBoxPage");
    ComboBoxPage->setMinimumWidth(110);
    // Until the first list arrives, the page selector offers only the "no members" entry.
    ComboBoxPage->addItem(kNoMembers);
    ComboBoxPage->setCurrentIndex(0);
    row->addWidget(ComboBoxPage);
}

void TFrmAddresMng::WireControls()
{
    connect(ButtonRefreshCategory, &QPushButton::clicked, this, &TFrmAddresMng::ButtonRefreshCategoryClick);
    // Only the user's choice: filling the selectors is not a change of group.
    connect(ComboMainCatergory, &QComboBox::activated, this, &TFrmAddresMng::ComboMainCatergoryChange);
    connect(ComboSubCategory, &QComboBox::activated, this, &TFrmAddresMng::ComboSubCategoryChange);
    connect(ComboBoxPage, &QComboBox::activated, this, &TFrmAddresMng::ComboBoxPageSelect);
    connect(ImageSearch, &PictureButton::clicked, this, &TFrmAddresMng::ImageSearchClick);
    connect(ButtonLoadAll, &QPushButton::clicked, this, &TFrmAddresMng::ButtonLoadAllClick);
    connect(CheckBoxAllSelect, &QCheckBox::toggled, this, &TFrmAddresMng::CheckBoxAllSelectClick);
    connect(ImageSelect, &PictureButton::clicked, this, &TFrmAddresMng::ImageSelectClick);
    connect(ImageCancel, &PictureButton::clicked, this, &TFrmAddresMng::ImageCancelClick);
    connect(ImageSaveExcel, &PictureButton::clicked, this, &TFrmAddresMng::ImageSaveExcelClick);
    connect(ImageDeleteKeyWord, &QToolButton::clicked, this, &TFrmAddresMng::ImageWorkDeleteClick);
    connect(ImageMini, &PictureButton::clicked, this, &TFrmAddresMng::ImageMiniClick);
    connect(ImageExit, &PictureButton::clicked, this, &TFrmAddresMng::ImageExitClick);
    // The Return, Enter and Escape keys on these five controls are handled by eventFilter.
    for (QWidget* control : {static_cast<QWidget*>(ComboMainCatergory), static_cast<QWidget*>(ComboSubCategory),
                             static_cast<QWidget*>(ComboBoxSearchType), static_cast<QWidget*>(EditSearchWord),
                             static_cast<QWidget*>(ListView)})
        control->installEventFilter(this);
    EdgeSizer::Install(this, {this, PanelMain, PanelSearch, PanelBottom});
}

void TFrmAddresMng::FormCreate()
{
    CodeSiteMethod method("TFrmAddresMng::FormCreate");
    InitSkin();
    ListView->setColumnWidth(kMemo2Column, kMemo2Width);
    m_topGroupMap.clear();
    m_midGroupMap.clear();
    // The group list is requested as the window is created; top index 0 means that no group is
    // chosen.
    ButtonRefreshCategoryClick();
    ComboMainCatergory->setCurrentIndex(0);
}

void TFrmAddresMng::InitSkin()
{
    CodeSiteMethod method("TFrmAddresMng::InitSkin");
    m_titleBar.LoadPictures(QStringLiteral("TFrmAddresMng::InitSkin"));
    const std::pair<PictureButton*, const char*> buttons[] = {
        {ImageSearch, "BTN_SEARCH"},
        {ImageSelect, "BTN_SELECT"},
        {ImageCancel, "BTN_RESET"},
        {ImageSaveExcel, "BTN_EXCEL_SAVE"},
    };
    try {
        for (const auto& [button, base] : buttons) {
            button->SetPictureBase(QLatin1String(base));
            // Each button is fixed to the size of its picture.
            button->setFixedSize(button->sizeHint());
        }
    } catch (const std::exception& e) {
        // A missing picture leaves its control without one; the window still works.
        CodeSite::SendException(QStringLiteral("TFrmAddresMng::InitSkin"), e);
    }
}

void TFrmAddresMng::FillGroupSelector(QComboBox* selector, QStringList& map, const QString& firstEntry)
{
    selector->addItem(firstEntry);
    // The first entry maps to an empty code, so choosing it sends no group filter.
    map.append(QStringLiteral("0="));
    const ResponseGetGroupList* reply = GroupReply();
    // A failed or missing reply leaves only the first entry and its "0=" line.
    if (!reply || reply->code != 200)
        return;
    int index = 1;
    for (const GroupData& group : reply->rows) {
        selector->addItem(group.groupname + QLatin1Char('(') + group.usercount + QLatin1Char(')'));
        // Numbering starts at 1 so that each line's index matches the group's position in the
        // selector.
        map.append(QString::number(index++) + QLatin1Char('=') + group.groupcode);
    }
}

bool TFrmAddresMng::RequestGroupList(const QString& type, const QString& groupcode)
{
    CodeSiteMethod method("TFrmAddresMng::RequestGroupList");
    const QPointer<TFrmAddresMng> alive(this);
    ProtocolManager::getGroupList(this, type, groupcode);
    // False if the window was destroyed during the request; callers then return without touching
    // any member.
    return !alive.isNull();
}

void TFrmAddresMng::ButtonRefreshCategoryClick()
{
    CodeSiteMethod method("TFrmAddresMng::ButtonRefreshCategoryClick");
    ResponseGetGroupList* reply = GroupReply();
    // Refused while another request waits: the selectors stay as they are.
    if (!reply || ProtocolManager::IsJobActive())
        return;
    ComboMainCatergory->clear();
    ComboSubCategory->clear();
    m_topGroupMap.clear();
    m_midGroupMap.clear();
    // The old rows are cleared before the request, so the reply holds only what this request
    // brings.
    reply->ClearList();
    if (!RequestGroupList(QStringLiteral("1"), QString()))
        return;
    // Until a top group is chosen, the sub selector holds only its first entry.
    ComboSubCategory->addItem(kMidFirst);
    m_midGroupMap.append(QStringLiteral("0="));
    ComboSubCategory->setCurrentIndex(0);
    // A failed request leaves the first entries only, without a word.
    FillGroupSelector(ComboMainCatergory, m_topGroupMap, kTopFirst);
    ComboMainCatergory->setCurrentIndex(0);
}

void TFrmAddresMng::ComboMainCatergoryChange()
{
    CodeSiteMethod method("TFrmAddresMng::ComboMainCatergoryChange");
    // A change that arrives while the previous one is still being handled returns at once.
    BusyMark busy(ComboMainCatergory);
    ResponseGetGroupList* reply = GroupReply();
    if (!busy.Taken() || !reply || ProtocolManager::IsJobActive())
        return;
    ComboSubCategory->clear();
    m_midGroupMap.clear();
    reply->ClearList();
    const QString code = TopCode();
    // The first top entry has no code, so the sub selector stays empty and nothing is requested.
    if (code.isEmpty())
        return;
    if (!RequestGroupList(QStringLiteral("2"), code))
        return;
    FillGroupSelector(ComboSubCategory, m_midGroupMap, kMidFirst);
    ComboSubCategory->setCurrentIndex(0);
}

void TFrmAddresMng::ComboSubCategoryChange()
{
    // This fires only when the top selector is empty, which happens after a refused or interrupted
    // refresh.
    if (ComboMainCatergory->count() == 0)
        MainWindowAccess::Get().ShowToast(kChooseTopGroup);
}

QString TFrmAddresMng::SearchField() const
{
    return ComboBoxSearchType->currentIndex() == 1 ? QStringLiteral("phone") : QStringLiteral("name");
}

QString TFrmAddresMng::TopCode() const
{
    return CodeOfEntry(m_topGroupMap, ComboMainCatergory->currentIndex());
}

QString TFrmAddresMng::MidCode() const
{
    return CodeOfEntry(m_midGroupMap, ComboSubCategory->currentIndex());
}

void TFrmAddresMng::ImageSearchClick()
{
    BusyMark busy(ListView);
    if (!busy.Taken()) {
        CodeSite::SendMsg(QStringLiteral("ImageSearchClick working...."));
        return;
    }
    CodeSiteMethod method("TFrmAddresMng::ImageSearchClick");
    // Page 1 is searched first, with the paging controls visible unless a group is chosen below.
    ComboBoxPage->setCurrentIndex(0);
    LabelPage->show();
    ComboBoxPage->show();
    int scale = kPageSize;
    QString toptree;
    QString midtree;
    // A chosen group lists all of its contacts on one page.
    if (ComboMainCatergory->currentIndex() >= 1) {
        toptree = TopCode();
        LabelPage->hide();
        ComboBoxPage->hide();
        scale = kAllScale;
    }
    // A chosen sub group also turns paging off; when both are chosen, both codes are sent.
    if (ComboSubCategory->currentIndex() >= 1) {
        midtree = MidCode();
        LabelPage->hide();
        ComboBoxPage->hide();
        scale = kAllScale;
    }
    RequestAddressList(SearchField(), EditSearchWord->text(), 1, scale, toptree, midtree);
}

void TFrmAddresMng::ComboBoxPageSelect()
{
    CodeSiteMethod method("TFrmAddresMng::ComboBoxPageSelect");
    // Selector index 0 is page 1. The current group codes still filter the page.
    RequestAddressList(SearchField(), EditSearchWord->text(), ComboBoxPage->currentIndex() + 1, kPageSize,
                       TopCode(), MidCode());
}

void TFrmAddresMng::ButtonLoadAllClick()
{
    BusyMark busy(ButtonLoadAll);
    if (!busy.Taken())
        return;
    CodeSiteMethod method("TFrmAddresMng::ButtonLoadAllClick");
    LabelPage->hide();
    ComboBoxPage->hide();
    ComboBoxPage->setCurrentIndex(0);
    // "Load all" asks for everything from page 1 at kAllScale, still filtered by the chosen groups
    // and the search word.
    RequestAddressList(SearchField(), EditSearchWord->text(), 1, kAllScale, TopCode(), MidCode());
}

void TFrmAddresMng::ShowProcessing(bool processing)
{
    ListView->setEnabled(!processing);
    ListView->setVisible(!processing);
    PanelProcess->setVisible(processing);
}

void TFrmAddresMng::RequestAddressList(const QString& field, const QString& keyword, int page, int scale,
                                       const QString& toptree, const QString& midtree)
{
    CodeSiteMethod method("TFrmAddresMng::RequestAddressList");
    ResponseGetDiaryList* reply = DiaryReply();
    if (!reply)
        return;
    reply->ClearList();
    // Unticking here runs CheckBoxAllSelectClick, so the list does not stay marked as all ticked.
    CheckBoxAllSelect->setChecked(false);
    ShowProcessing(true);
    const QPointer<TFrmAddresMng> alive(this);
    const bool sent = ProtocolManager::getAddress(this, field, keyword, QString::number(page), QString::number(scale),
                                                  toptree, midtree);
    // The window was destroyed during the request, so no member may be touched.
    if (!alive)
        return;
    if (!sent) {
        // Refused while another request waits: the list stays as it was.
        ShowProcessing(false);
        return;
    }
    // The table is emptied only once a request was actually sent.
    m_model->Clear();
    // An error reply is shown as a toast, but whatever rows it holds are still listed.
    if (reply->code != 200)
        MainWindowAccess::Get().ShowToast(reply->msg);
    // The selector may sit at -1, for instance after SetPageCount cleared it; row numbering needs
    // a page index of at least 0.
    if (ComboBoxPage->currentIndex() < 0)
        ComboBoxPage->setCurrentIndex(0);
    const int pageIndex = ComboBoxPage->currentIndex();
    QList<QStringList> rows;
    rows.reserve(reply->rows.size());
    for (int p = 0; p < reply->rows.size(); ++p) {
        const ResAddressData& r = reply->rows.at(p);
        // Seven values per row: number, group path, name, phone, memo 1, memo 2 and diary code.
        rows.append({QString::number(ListPaging::RowNumber(pageIndex, kPageSize, p)), r.GetGroupPath(), r.name,
                     r.phone, r.memo1, r.memo2, r.diarycode});
    }
    m_model->AppendRows(rows);
    SetPageCount(reply->total);
    ShowProcessing(false);
}

void TFrmAddresMng::SetPageCount(int total)
{
    const int pages = ListPaging::PageCount(total, kPageSize);
    // Read before the clear, which resets the index to -1.
    const int remembered = ComboBoxPage->currentIndex();
    ComboBoxPage->clear();
    ComboBoxPage->addItems(ListPaging::PageItems(pages));
    ComboBoxPage->setCurrentIndex(ListPaging::RestoredIndex(remembered, ComboBoxPage->count()));
    // With no members the selector also offers the "no members" entry and selects it.
    if (total == 0) {
        ComboBoxPage->addItem(kNoMembers);
        ComboBoxPage->setCurrentIndex(ComboBoxPage->count() - 1);
        LabelTotalCount->setText(kNoTotal);
        LabelPage->clear();
    } else if (total > 0) {
        LabelTotalCount->setText(QStringLiteral("전체 회원수 : ") + ListPaging::FormatCount(total) +
                                 QStringLiteral(" 명"));
        LabelPage->setText(QStringLiteral("전체 ") + QString::number(pages) + QStringLiteral(" 페이지 중 "));
    }
}

void TFrmAddresMng::CheckBoxAllSelectClick()
{
    m_model->SetAllChecked(CheckBoxAllSelect->isChecked());
}

int TFrmAddresMng::CountChecked() const
{
    return m_model->CheckedCount();
}

void TFrmAddresMng::ImageSelectClick()
{
    // Held for the whole loop, which pumps the message queue: a second click adds nothing.
    BusyMark busy(ImageSelect);
    if (!busy.Taken() || !m_addressFrame)
        return;
    CodeSiteMethod method("TFrmAddresMng::ImageSelectClick");
    MainWindowAccess& main = MainWindowAccess::Get();
    ShowProcessing(true);
    const int limit = main.SendableLimit();
    const int ticked = CountChecked();
    main.ShowProgress(main.Window());
    int added = 0;
    // Starts from the count the frame already holds, so the limit covers numbers added earlier.
    int held = m_addressFrame->GetAddressCount();
    const auto finish = [&] {
        main.RefreshBalance(true);
        main.HideProgress();
        ShowProcessing(false);
    };
    const QPointer<TFrmAddresMng> alive(this);
    for (int i = 0; i < m_model->rowCount(); ++i) {
        // The queue is pumped on row 0 and then on every 50th row, unticked rows included.
        if (i % kPumpEvery == 0) {
            QCoreApplication::processEvents();
            if (!alive) { // a logout let the book go meanwhile
                main.HideProgress();
                return;
            }
        }
        if (!m_model->IsChecked(i))
            continue;
        // Example: with a limit of 100, 98 held and 5 ticked, two rows are added, and the third
        // ticked row finds 100 held; the toast then reports 2 added and 3 short.
        if (held >= limit) {
            // What could not be added: the ticked rows beyond those that were.
            main.ShowToast(kBalanceShort.arg(added).arg(ticked - added));
            finish();
            return;
        }
        const QString phone = m_model->Value(i, PhoneValue);
        m_addressFrame->AddAddress(m_model->Value(i, NameValue), phone, AddressGridModel::kAddressBook, true);
        ++added;
        // Only non-blank phones count toward the limit, while added counts every row that was
        // handed over.
        if (!TrimBlanks(phone).isEmpty())
            ++held;
    }
    // The count is read again from the frame after the loop, which also covers numbers it held
    // before.
    if (m_addressFrame->GetAddressCount() > kLargeSendCount && !main.IsSplitSendTicked())
        main.ShowToast(kLargeSend);
    finish();
}

void TFrmAddresMng::ImageCancelClick()
{
    CodeSiteMethod method("TFrmAddresMng::ImageCancelClick");
    const QPointer<TFrmAddresMng> alive(this);
    const int answer = MainWindowAccess::Get().Ask(QStringLiteral("모든 연락처를 삭제하시겠습니까?"),
                                                   QStringLiteral("전체 삭제"), QStringLiteral("취소"));
    // The question runs its own event loop, so the window may already be gone when it returns.
    if (!alive || answer == TFrmToast::kResultCancel)
        return;
    if (ResponseGetDiaryList* reply = DiaryReply())
        reply->ClearList();
    m_model->Clear();
}

void TFrmAddresMng::ImageSaveExcelClick()
{
    BusyMark busy(ImageSaveExcel);
    if (!busy.Taken())
        return;
    CodeSiteMethod method("TFrmAddresMng::ImageSaveExcelClick");
    CExcelUtil excel;
    // An empty table asks for no file name.
    if (m_model->rowCount() == 0) {
        MainWindowAccess::Get().ShowToast(kNothingToSave);
        return;
    }
    const QString fileName = SaveFileDialog::Ask(this, QStringLiteral("엑셀파일 저장"), QStringLiteral("xlsx"));
    // An empty name, as from a cancelled dialog, saves nothing.
    if (fileName.isEmpty()) {
        MainWindowAccess::Get().ShowToast(kNoFileName);
        return;
    }
    excel.ExportAddressBook(m_model->AllValues(), fileName);
}

void TFrmAddresMng::ImageWorkDeleteClick()
{
    EditSearchWord->clear();
}

void TFrmAddresMng::ImageMiniClick()
{
    showMinimized();
}

void TFrmAddresMng::ImageExitClick()
{
    hide();
}

bool TFrmAddresMng::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed, so the filtered control never sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ImageSearchClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            ImageExitClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

AddressBookPlacement PlaceAddressBook(int screenWidth, const QRect& mainWindow, int bookWidth)
{
    AddressBookPlacement placement;
    QRect main = mainWindow;
    // Example: with a screen 1920 wide, the main window at x = 800 and 1000 wide, and the book 533
    // wide, 2333 > 1920, so the main window moves to x = 100 and the book goes at x = 1100.
    if (bookWidth + main.x() + main.width() > screenWidth) {
        placement.mainLeft = 100;
        main.moveLeft(100);
    }
    int left = main.x() + main.width();
    // Example: with a screen 1280 wide and the main window 1000 wide, 1280 < 1533, so the book is
    // centred on the main window instead: 100 + 500 - 266 = 334.
    if (screenWidth < bookWidth + main.width())
        left = main.x() + main.width() / 2 - bookWidth / 2;
    placement.bookTopLeft = QPoint(left, main.y());
    return placement;
}
