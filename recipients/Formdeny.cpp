/*
 * Builds and runs the opt-out list window. The constructor lays out the controls from top to
 * bottom, wires their signals, then loads pictures and today's dates. Every server call goes
 * through ProtocolManager and is read back from the shared reply that DenyReply returns, so each
 * handler checks that reply and reads code, msg, total or rows right after the call. The page
 * combo and the model share the paging state: RequsetDenyList numbers rows from the combo's index,
 * and SetPageCount rebuilds the combo from the reply's total. m_busy and
 * ProtocolManager::IsJobActive keep a search or a delete from starting while another one runs.
 */
#include "recipients/Formdeny.h"

#include "platform/CodeSite.h"
#include "platform/Texttrim.h"
#include "recipients/Checklistmodel.h"
#include "recipients/Denyutil.h"
#include "recipients/Excelutil.h"
#include "recipients/Listpaging.h"
#include "recipients/Savefiledialog.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responsegetdenylist.h"
#include "service/Utilmodule.h"
#include "widgets/Controlmaker.h"
#include "widgets/Dragmover.h"
#include "widgets/Formtoast.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Picturebutton.h"
#include "widgets/Titlebar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

using ControlMaker::MakePanel;
using ControlMaker::MakeLabel;
using ControlMaker::MakeButton;
using ControlMaker::MakeEdit;

// Toast and combo texts. kNoNumbers also serves as the only page entry while no list is shown.
const QString kNoNumbers = QStringLiteral("번호정보 없음");
const QString kEmptyList = QStringLiteral("수신거부 번호 목록이 없습니다.");
const QString kEnterNumber = QStringLiteral("먼저 추가하실 수신번호를 입력해주세요.(전화번호 8자리 이상 입력)");
const QString kWrongNumber = QStringLiteral("잘못된 번호입니다. 다시 입력하여 주십시요.");
const QString kDigitsOnly = QStringLiteral("숫자 입력만 해주세요.");
const QString kAdded = QStringLiteral("수신거부 번호를 추가 하였습니다.");
const QString kJustNow = QStringLiteral("방금");
const QString kNoneTicked = QStringLiteral("삭제하실 수신거부 번호를 체크후 재 시도 바랍니다.");
const QString kDeleted = QStringLiteral("수신거부 번호를 삭제 하였습니다.");
const QString kUploadReport = QStringLiteral(
    "수신거부 엑셀 파일 전송에 성공 하였습니다.\n[전체 개수 : %1건]\n[등록실패 건수 : %2건]\n[등록성공 건수 : %3건]"
    "\n\n수신거부 목록을 불러오시겠습니까?");
const QString kNothingToSave = QStringLiteral("저장하실 수신거부목록을 불러와주시기 바랍니다.");
const QString kNoFileName = QStringLiteral("저장하실 파일명을 입력해주세요.");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// ImageAddClick compares this with the raw typed text, blanks included, so "  1234567" counts as 9
// characters and passes this check.
constexpr int kMinNumberLength = 8;
// The date column in view terms: column 0 holds the check boxes and columns 1 to 3 hold the
// model's three headers.
constexpr int kDateColumn = 3;
constexpr int kDateWidth = 177;

// Clear button for an edit box; it shows the style's own line-edit clear icon.
QToolButton* MakeClearButton(QWidget* parent, const char* name)
{
    auto* button = ControlMaker::Make<QToolButton>(parent, name);
    button->setToolTip(QStringLiteral("검색 내용을 지웁니다."));
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_LineEditClearButton));
    return button;
}

QDateEdit* MakeDatePicker(QWidget* parent, const char* name)
{
    auto* picker = ControlMaker::Make<QDateEdit>(parent, name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(kDateFormat);
    return picker;
}

// The shared reply of the opt-out requests, or null while ProtocolModule is absent; every caller
// then does nothing.
ResponseGetDenyList* DenyReply()
{
    return ProtocolModule ? ProtocolModule->denyList.get() : nullptr;
}

// The typed number, leading blanks aside, is digits only.
bool IsDigitsOnly(const QString& typed)
{
    // Only leading spaces are skipped. " 01012345678" passes, "010-1234" and a trailing blank
    // fail, and all-blank text leaves nothing and fails.
    qsizetype first = 0;
    while (first < typed.size() && typed.at(first) == QLatin1Char(' '))
        ++first;
    const QStringView digits = QStringView(typed).mid(first);
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

} // namespace

// Order matters: the Build steps create the controls, WireControls connects them, and FormCreate
// sets their pictures and dates.
TFrmDeny::TFrmDeny(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    CodeSiteMethod method("TFrmDeny::TFrmDeny");
    setObjectName(QStringLiteral("FrmDeny"));
    setWindowTitle(QStringLiteral("수신거부 목록관리"));
    setFixedSize(395, 670);
    QFont font(QStringLiteral("나눔바른고딕"));
    font.setPixelSize(12);
    setFont(font);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    BuildControls();
    WireControls();
    FormCreate();
}

void TFrmDeny::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildTopPanel();
    layout->addWidget(PanelTop);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(4, 6, 4, 4);
    body->setSpacing(6);
    BuildFunctionPanel();
    body->addWidget(PanelFuntion);
    BuildAddRow();
    body->addWidget(PanelSearch);
    BuildList();
    // Stretch 1 gives the list all the height the fixed 670-pixel window has left.
    body->addWidget(PanelListMain, 1);
    BuildBottomPanel();
    body->addWidget(PanelBottom);
    layout->addLayout(body, 1);
}

void TFrmDeny::BuildTopPanel()
{
    // HandOut writes the title bar's widgets into the designer-named fields, so ImageExit must be
    // set here before WireControls connects it.
    m_titleBar = TitleBar::Lay(
        this, {.title = QStringLiteral("수신거부 목록관리"), .mini = false, .exitHint = QStringLiteral("창 닫기")});
    m_titleBar.HandOut(
        {.panel = &PanelTop, .frame = &ImageTopFrame, .logo = &ImageTopLog, .title = &Label2, .exit = &ImageExit});
}

void TFrmDeny::BuildFunctionPanel()
{
    PanelFuntion = MakePanel(this, "PanelFuntion");
    auto* grid = new QGridLayout(PanelFuntion);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(6);

    auto* dates = new QHBoxLayout;
    dates->setSpacing(2);
    dates->addWidget(MakeLabel(PanelFuntion, "Label1", QStringLiteral("날짜 검색 : ")));
    DateTimePickerStart = MakeDatePicker(PanelFuntion, "DateTimePickerStart");
    dates->addWidget(DateTimePickerStart);
    dates->addWidget(MakeLabel(PanelFuntion, "Label3", QStringLiteral(" ~ ")));
    DateTimePickerEnd = MakeDatePicker(PanelFuntion, "DateTimePickerEnd");
    dates->addWidget(DateTimePickerEnd);
    dates->addSpacing(4);
    CheckBoxAllowSearchDate = new QCheckBox(QStringLiteral("날짜검색허용"), PanelFuntion);
    CheckBoxAllowSearchDate->setObjectName(QStringLiteral("CheckBoxAllowSearchDate"));
    // Unticked by default, so RequsetDenyList sends empty dates and searches by number only.
    CheckBoxAllowSearchDate->setChecked(false);
    dates->addWidget(CheckBoxAllowSearchDate);
    dates->addStretch(1);
    grid->addLayout(dates, 0, 0);

    auto* search = new QHBoxLayout;
    search->setSpacing(2);
    EditSearchWord = MakeEdit(PanelFuntion, "EditSearchWord", QStringLiteral("수신거부 전화번호 검색..."));
    search->addWidget(EditSearchWord, 1);
    Image2 = MakeClearButton(PanelFuntion, "Image2");
    search->addWidget(Image2);
    ImageSearch = MakeButton(PanelFuntion, "ImageSearch", QStringLiteral("수신거부 목록 검색"));
    search->addWidget(ImageSearch);
    grid->addLayout(search, 1, 0);
}

void TFrmDeny::BuildAddRow()
{
    PanelSearch = MakePanel(this, "PanelSearch");
    auto* row = new QHBoxLayout(PanelSearch);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    EditDenyNumber = MakeEdit(PanelSearch, "EditDenyNumber", QStringLiteral("수신거부 번호 추가"));
    row->addWidget(EditDenyNumber, 1);
    ImageDeleteKeyWord = MakeClearButton(PanelSearch, "ImageDeleteKeyWord");
    row->addWidget(ImageDeleteKeyWord);
    ImageAdd = MakeButton(PanelSearch, "ImageAdd", QString());
    row->addWidget(ImageAdd);
    row->addSpacing(4);
    ImageDelete = MakeButton(PanelSearch, "ImageDelete", QString());
    row->addWidget(ImageDelete);
}

void TFrmDeny::BuildList()
{
    PanelListMain = MakePanel(this, "PanelListMain");
    auto* layout = new QVBoxLayout(PanelListMain);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new CheckListModel({QStringLiteral("번호"), QStringLiteral("수신거부 번호"), QStringLiteral("등록날짜")},
                                 this);
    // Columns 1 to 3 are centred; column 0 keeps the model's own alignment.
    for (int column = 1; column <= 3; ++column)
        m_model->SetColumnAlignment(column, Qt::AlignCenter);
    ListView = new QTableView(PanelListMain);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setModel(m_model);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setShowGrid(true);
    ListView->setWordWrap(false);
    ListView->setSortingEnabled(false);
    ListView->setMouseTracking(true);
    ListView->verticalHeader()->hide();
    ListView->verticalHeader()->setDefaultSectionSize(22);
    ListView->horizontalHeader()->setHighlightSections(false);
    ListView->horizontalHeader()->setSectionsClickable(false);
    // The date column, the last one, takes whatever width columns 0 to 2 leave.
    ListView->horizontalHeader()->setStretchLastSection(true);
    ListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One width for each view column 0 to 3. Column 0 is the 30-pixel check column that the
    // all-select box sits over.
    const int widths[] = {30, 55, 125, kDateWidth};
    for (int column = 0; column < 4; ++column)
        ListView->setColumnWidth(column, widths[column]);
    layout->addWidget(ListView);

    // Over the header of the check box column.
    CheckBoxAllSelect = new QCheckBox(ListView->horizontalHeader());
    CheckBoxAllSelect->setObjectName(QStringLiteral("CheckBoxAllSelect"));
    CheckBoxAllSelect->setToolTip(QStringLiteral("전체선택"));
    // A child of the header rather than of a layout, so it keeps this fixed spot inside column 0's
    // header section.
    CheckBoxAllSelect->move(8, 3);
}

void TFrmDeny::BuildBottomPanel()
{
    PanelBottom = MakePanel(this, "PanelBottom");
    auto* grid = new QGridLayout(PanelBottom);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(4);
    counts->addWidget(MakeLabel(PanelBottom, "Label4", QStringLiteral("수신거부 번호 개수  :")));
    LabelTotalCount = MakeLabel(PanelBottom, "LabelTotalCount", QStringLiteral("없음"));
    counts->addWidget(LabelTotalCount);
    counts->addStretch(1);
    ComboBoxPage = new QComboBox(PanelBottom);
    ComboBoxPage->setObjectName(QStringLiteral("ComboBoxPage"));
    ComboBoxPage->setEditable(false);
    ComboBoxPage->setMinimumWidth(110);
    // Placeholder until a first fetch; ComboBoxPageSelect on it would fetch page 1.
    ComboBoxPage->addItem(kNoNumbers);
    ComboBoxPage->setCurrentIndex(0);
    counts->addWidget(ComboBoxPage);
    grid->addLayout(counts, 0, 0);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    ImageSelectExcel = MakeButton(PanelBottom, "ImageSelectExcel", QStringLiteral("엑셀파일로 수신거부 등록"));
    ImageSaveExcel = MakeButton(PanelBottom, "ImageSaveExcel", QStringLiteral("목록을 엑셀파일로 저장합니다."));
    buttons->addWidget(ImageSelectExcel);
    buttons->addWidget(ImageSaveExcel);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0);
    DragMover::Install(PanelBottom);
}

void TFrmDeny::WireControls()
{
    connect(ImageSearch, &PictureButton::clicked, this, &TFrmDeny::ImageSearchClick);
    // Only the user's choice of a page fetches it: filling the list is no choice.
    connect(ComboBoxPage, &QComboBox::activated, this, &TFrmDeny::ComboBoxPageSelect);
    connect(ImageAdd, &PictureButton::clicked, this, &TFrmDeny::ImageAddClick);
    connect(ImageDelete, &PictureButton::clicked, this, &TFrmDeny::ImageDeleteClick);
    connect(ImageSelectExcel, &PictureButton::clicked, this, &TFrmDeny::ImageSelectExcelClick);
    connect(ImageSaveExcel, &PictureButton::clicked, this, &TFrmDeny::ImageSaveExcelClick);
    connect(CheckBoxAllSelect, &QCheckBox::toggled, this, &TFrmDeny::CheckBoxAllSelectClick);
    connect(Image2, &QToolButton::clicked, this, &TFrmDeny::Image2Click);
    connect(ImageDeleteKeyWord, &QToolButton::clicked, this, &TFrmDeny::ImageDeleteKeyWordClick);
    connect(ImageExit, &PictureButton::clicked, this, &TFrmDeny::ImageExitClick);
    // Routes key presses of both edit boxes through eventFilter, so Enter and Escape act on them.
    EditDenyNumber->installEventFilter(this);
    EditSearchWord->installEventFilter(this);
}

void TFrmDeny::FormCreate()
{
    CodeSiteMethod method("TFrmDeny::FormCreate");
    InitSkin();
    // Given kDateWidth again after InitSkin; BuildList set the same width.
    ListView->setColumnWidth(kDateColumn, kDateWidth);
    // Both pickers start today, so ticking the date box without changing them searches today's
    // registrations only.
    DateTimePickerStart->setDate(QDate::currentDate());
    DateTimePickerEnd->setDate(QDate::currentDate());
}

void TFrmDeny::InitSkin()
{
    CodeSiteMethod method("TFrmDeny::InitSkin");
    m_titleBar.LoadPictures(QStringLiteral("TFrmDeny::InitSkin"));
    const std::pair<PictureButton*, const char*> buttons[] = {
        {ImageSearch, "BTN_SEARCH"},         {ImageAdd, "BTN_ADD_INPUT"},        {ImageDelete, "BTN_MSG_DELETE"},
        {ImageSelectExcel, "BTN_ADD_EXCEL"}, {ImageSaveExcel, "BTN_EXCEL_SAVE"},
    };
    // One try covers the whole loop. A picture that throws stops the loop there, and the buttons
    // after it keep no picture and their old size.
    try {
        for (const auto& [button, base] : buttons) {
            button->SetPictureBase(QLatin1String(base));
            // Fixed to the size hint after the picture is set, so each button takes its picture's
            // size.
            button->setFixedSize(button->sizeHint());
        }
    } catch (const std::exception& e) {
        // A missing picture leaves its control without one; the window still works.
        CodeSite::SendException(QStringLiteral("TFrmDeny::InitSkin"), e);
    }
}

void TFrmDeny::RequsetDenyList(int page, int scale)
{
    CodeSiteMethod method("TFrmDeny::RequsetDenyList");
    ResponseGetDenyList* reply = DenyReply();
    if (!reply)
        return;
    // If the box was ticked, its toggled signal runs CheckBoxAllSelectClick and clears every row's
    // tick.
    CheckBoxAllSelect->setChecked(false);
    QString sdate;
    QString edate;
    if (CheckBoxAllowSearchDate->isChecked()) {
        sdate = DateTimePickerStart->date().toString(kDateFormat);
        edate = DateTimePickerEnd->date().toString(kDateFormat);
    }
    // The reply is read right after this call. On a false return nothing is listed, and the page
    // combo and the count stay as they were.
    if (!ProtocolManager::DenyNumberList(this, QString(), TrimBlanks(EditSearchWord->text()), QString::number(page),
                                         QString::number(scale), sdate, edate))
        return;
    if (ComboBoxPage->currentIndex() < 0)
        ComboBoxPage->setCurrentIndex(0);
    // The zero-based page shown in the combo. RowNumber gets it with the page size and the row's
    // position on the page to number the row.
    const int pageIndex = ComboBoxPage->currentIndex();
    QList<QStringList> rows;
    rows.reserve(reply->rows.size());
    for (int p = 0; p < reply->rows.size(); ++p) {
        const ResAddressData& r = reply->rows.at(p);
        // Values in Value order: number, phone, registration date, then the opt-out code that a
        // delete sends back.
        rows.append({QString::number(ListPaging::RowNumber(pageIndex, kPageSize, p)), r.phone, r.regdate, r.diarycode});
    }
    m_model->AppendRows(rows);
    // A failed fetch says why instead of claiming that the list is empty.
    if (reply->code != 200)
        MainWindowAccess::Get().ShowToast(reply->msg);
    else if (reply->rows.isEmpty())
        MainWindowAccess::Get().ShowToast(kEmptyList);
    // Runs on a failed reply too, so the combo and the count follow whatever total the reply
    // holds.
    SetPageCount(reply->total);
}

void TFrmDeny::SetPageCount(int total)
{
    // clear() drops the selection, so the index is remembered and RestoredIndex fits it to the new
    // item count.
    const int remembered = ComboBoxPage->currentIndex();
    ComboBoxPage->clear();
    ComboBoxPage->addItems(ListPaging::PageItems(ListPaging::PageCount(total, kPageSize)));
    ComboBoxPage->setCurrentIndex(ListPaging::RestoredIndex(remembered, ComboBoxPage->count()));
    // With total 0, kNoNumbers is added after the page items and becomes the current entry.
    if (total == 0) {
        ComboBoxPage->addItem(kNoNumbers);
        ComboBoxPage->setCurrentIndex(ComboBoxPage->count() - 1);
    }
    LabelTotalCount->setText(ListPaging::FormatCount(total) + QStringLiteral(" 명"));
}

void TFrmDeny::ResetOnLogout()
{
    CodeSiteMethod method("TFrmDeny::ResetOnLogout");
    hide();
    // Unticking after Clear runs SetAllChecked on the now empty model through the toggled signal.
    m_model->Clear();
    CheckBoxAllSelect->setChecked(false);
    EditSearchWord->clear();
    EditDenyNumber->clear();
    ComboBoxPage->clear();
    // Leaves the combo and the count label as BuildBottomPanel first made them.
    ComboBoxPage->addItem(kNoNumbers);
    LabelTotalCount->setText(QStringLiteral("없음"));
}

void TFrmDeny::ReloadPage(int page)
{
    ResponseGetDenyList* reply = DenyReply();
    if (!reply || ProtocolManager::IsJobActive()) {
        CodeSite::SendWarning(QStringLiteral("TFrmDeny: a request is waiting; the list stays"));
        return;
    }
    // The reply is emptied before the fetch so the rows read afterwards come from this request
    // only. The model is emptied so AppendRows leaves just the new page.
    reply->ClearList();
    m_model->Clear();
    RequsetDenyList(page, kPageSize);
}

void TFrmDeny::ImageSearchClick()
{
    // m_busy blocks a second search while this one runs; ImageDeleteClick tests the same flag.
    if (m_busy)
        return;
    CodeSiteMethod method("TFrmDeny::ImageSearchClick");
    m_busy = true;
    // RequsetDenyList numbers rows from the combo's index, so the combo is put on the first page
    // before page 1 is fetched.
    ComboBoxPage->setCurrentIndex(0);
    ReloadPage(1);
    m_busy = false;
}

void TFrmDeny::ComboBoxPageSelect()
{
    CodeSiteMethod method("TFrmDeny::ComboBoxPageSelect");
    // Combo items are zero-based and pages one-based: index 2 fetches page 3.
    ReloadPage(ComboBoxPage->currentIndex() + 1);
}

void TFrmDeny::ImageAddClick()
{
    CodeSiteMethod method("TFrmDeny::ImageAddClick");
    MainWindowAccess& main = MainWindowAccess::Get();
    const QString typed = EditDenyNumber->text();
    const QString number = TrimBlanks(typed);
    // The length is checked on the untrimmed text, the mobile check on the trimmed text, and the
    // digits check on the untrimmed text again. A number with a dash that passes IsMobileNumber
    // still stops at the digits check.
    if (number.isEmpty() || typed.size() < kMinNumberLength) {
        main.ShowToast(kEnterNumber);
        EditDenyNumber->setFocus();
        return;
    }
    if (!CExcelUtil::IsMobileNumber(number)) {
        main.ShowToast(kWrongNumber);
        EditDenyNumber->clear();
        EditDenyNumber->setFocus();
        return;
    }
    if (!IsDigitsOnly(typed)) {
        main.ShowToast(kDigitsOnly);
        EditDenyNumber->clear();
        EditDenyNumber->setFocus();
        return;
    }
    ResponseGetDenyList* reply = DenyReply();
    // A false return from the request shows nothing.
    if (!reply || !ProtocolManager::DenyNumberEdit(this, QStringLiteral("mode=add"), number))
        return;
    if (reply->code != 200) {
        main.ShowToast(reply->msg);
        return;
    }
    main.ShowToast(kAdded);
    // Added at the end of the shown page without a refetch. It takes the next row number, the
    // typed text as entered, kJustNow as its date, and the returned code so that a later delete
    // can send it.
    m_model->AppendRow({QString::number(m_model->rowCount() + 1), typed, kJustNow, reply->denycode});
    EditDenyNumber->clear();
    // The total is raised locally so the page combo and the count follow without a fetch.
    reply->total += 1;
    SetPageCount(reply->total);
    // The cache is left alone: the service's newer opt-out date makes the next filtered
    // send fetch the whole list.
}

void TFrmDeny::ImageDeleteClick()
{
    if (m_busy) {
        CodeSite::SendMsg(QStringLiteral("ImageDeleteClick working...."));
        return;
    }
    CodeSiteMethod method("TFrmDeny::ImageDeleteClick");
    ResponseGetDenyList* reply = DenyReply();
    // Returns before m_busy is set, so these early exits leave the flag as it was.
    if (!reply || ProtocolManager::IsJobActive())
        return;
    m_busy = true;
    DenyUtil deny; // reloads the cache file, when there is one, into the in-memory list
    QStringList lines;
    QList<int> ticked;
    QStringList numbers;
    // From the bottom up: the first line names the ticked row nearest the bottom.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        if (!m_model->IsChecked(row))
            continue;
        lines.append(QStringLiteral("denycode[%1]=%2")
                         .arg(QString::number(lines.size()), TrimBlanks(m_model->Value(row, CodeValue))));
        ticked.append(row);
        numbers.append(m_model->Value(row, PhoneValue));
    }
    if (lines.isEmpty()) {
        MainWindowAccess::Get().ShowToast(kNoneTicked);
        m_busy = false;
        return;
    }
    if (ProtocolManager::DenyNumberEdit(this, QStringLiteral("mode=delete"), QString(), &lines)) {
        if (reply->code == 200) {
            // Only numbers the service has let go leave the list and the cache.
            m_model->RemoveRows(ticked);
            for (const QString& number : numbers)
                deny.RemoveDenyNumber(number);
            MainWindowAccess::Get().ShowToast(kDeleted);
            // The count shown is the reply's total less the codes sent: a total of 1200 with 3
            // deleted shows 1197.
            SetPageCount(reply->total - static_cast<int>(lines.size()));
            // Without a cache file the list in memory is one page, not the whole list:
            // written as the cache it would later pass for complete.
            if (QFileInfo(deny.GetDenyListPath()).isFile())
                deny.SaveFileDenyList();
        } else {
            MainWindowAccess::Get().ShowToast(reply->msg);
        }
    }
    m_busy = false;
    // Through the toggled signal this clears any ticks left, for example after a refused delete.
    CheckBoxAllSelect->setChecked(false);
}

void TFrmDeny::ImageSelectExcelClick()
{
    CodeSiteMethod method("TFrmDeny::ImageSelectExcelClick");
    CExcelUtil excel;
    const QString path = excel.OpenFile(true);
    ResponseGetDenyList* reply = DenyReply();
    if (path.isEmpty() || !reply || !ProtocolManager::DenyNumberExcel(this, path))
        return;
    MainWindowAccess& main = MainWindowAccess::Get();
    if (reply->code != 200) {
        main.ShowToast(reply->msg);
        return;
    }
    // The reply's total is the count of numbers sent and row is the count registered. A total of
    // 100 with row 97 reports 100, 3 failed and 97 registered.
    const QString report = kUploadReport.arg(reply->total).arg(reply->total - reply->row).arg(reply->row);
    // Only the cancel answer keeps the list as it is; any other answer reloads page 1.
    if (main.Ask(report, QStringLiteral("지금 불러오기"), QStringLiteral("취소")) == TFrmToast::kResultCancel)
        return;
    ComboBoxPage->setCurrentIndex(0);
    ReloadPage(1);
}

void TFrmDeny::ImageSaveExcelClick()
{
    CodeSiteMethod method("TFrmDeny::ImageSaveExcelClick");
    CExcelUtil excel;
    // Only the rows in the model, the one page shown, are exported.
    if (m_model->rowCount() == 0) {
        MainWindowAccess::Get().ShowToast(kNothingToSave);
        return;
    }
    const QString fileName = SaveFileDialog::Ask(this, QStringLiteral("엑셀저장"), QStringLiteral("xls"));
    // An empty name, whether the user cancelled or entered none, shows the same toast.
    if (fileName.isEmpty()) {
        MainWindowAccess::Get().ShowToast(kNoFileName);
        return;
    }
    excel.ExportDenyList(m_model->AllValues(), fileName);
}

void TFrmDeny::CheckBoxAllSelectClick()
{
    // toggled fires on setChecked calls as well as clicks, so the code that unticks the box
    // elsewhere also clears the rows.
    m_model->SetAllChecked(CheckBoxAllSelect->isChecked());
}

void TFrmDeny::Image2Click()
{
    EditSearchWord->clear();
}

void TFrmDeny::ImageDeleteKeyWordClick()
{
    EditDenyNumber->clear();
}

void TFrmDeny::ImageExitClick()
{
    hide();
}

void TFrmDeny::EditDenyNumberKeyDown(int key)
{
    // Escape clears the box first; on an empty box it hides the window. Every other key that
    // reaches here, Return or Enter, tries the add.
    if (key == Qt::Key_Escape) {
        if (EditDenyNumber->text().isEmpty())
            ImageExitClick();
        else
            EditDenyNumber->clear();
        return;
    }
    ImageAddClick();
}

void TFrmDeny::EditSearchWordKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        if (EditSearchWord->text().isEmpty())
            ImageExitClick();
        else
            EditSearchWord->clear();
        return;
    }
    // Enter on an empty search box does nothing; an empty search runs only from the search button.
    if (!EditSearchWord->text().isEmpty())
        ImageSearchClick();
}

bool TFrmDeny::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (watched == EditDenyNumber) {
                EditDenyNumberKeyDown(key);
                // Returning true consumes the key, so the line edit does not handle it as well.
                return true;
            }
            if (watched == EditSearchWord) {
                EditSearchWordKeyDown(key);
                return true;
            }
        }
    }
    // Other keys and other objects go on to the base class.
    return QWidget::eventFilter(watched, event);
}
