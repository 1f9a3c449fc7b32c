/*
 * Builds the push frame: a search bar, a paged table of members with check boxes, and a bottom
 * panel with the location, three option boxes, preview and send. A search stores its field and
 * keyword; RequestMemberList asks the service for one page, fills rows from the shared reply and
 * rebuilds the page selector, which asks again for the same search. When a send starts, the main
 * window reads the ticked rows, the counts and the options back through GetAddressList,
 * GetMemberCount, SendAllChecked and FillPushRequest. The location is held in m_latitude,
 * m_longitude and LabelLocation, set by the map picker and reset by ClearLocation. The inquiry and
 * reservation options write the manager code into the shared login data.
 */
#include "app/push/Framepush.h"

#include "app/Composerules.h"
#include "app/push/Formpreview.h"
#include "app/push/Frmtolvologin.h"
#include "app/push/Mapselect.h"
#include "platform/CodeSite.h"
#include "recipients/Excelutil.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responsegetpushuserlist.h"
#include "service/Responselogin.h"
#include "service/Responsetolvologin.h"
#include "service/Sendmsgdata.h"
#include "widgets/Controlmaker.h"
#include "widgets/Dialogseam.h"
#include "widgets/Framedockmanager.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Picturebutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>

#include <exception>
#include <memory>

namespace {

// LinkManager passes one of these two notes to SetVersionNote, according to which option made the
// link.
const QString kInquiryLinkNote = QStringLiteral(" (톨보 연동 중...)");
const QString kReservationLinkNote = QStringLiteral(" (톨보과 연동되어 있습니다.)");
// Each row's check item carries the member's usercode under this role, so FillPushRequest can read
// it without a hidden column.
constexpr int kUsercodeRole = Qt::UserRole;

// The send job carries its flags as "Y" or "N".
QString Yes(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

// Coordinates as the send file carries them: general format, up to 15 significant digits.
QString CoordinateText(double value) { return QString::number(value, 'g', 15); }

// The frame's panels are plain white.
QFrame* MakeWhitePanel(QWidget* parent, const char* name, const QRect& bounds)
{
    QFrame* panel = ControlMaker::MakePanel(parent, name, bounds);
    // The selector names the panel by its object name, so the white background is not passed on to
    // the labels and tables inside it.
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: white; }").arg(QLatin1String(name)));
    return panel;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        const QRect& bounds)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    box->setGeometry(bounds);
    return box;
}

// A picture button takes the size of its picture; only its place is given.
PictureButton* MakePicture(QWidget* parent, const char* name, const QString& hint, int x, int y)
{
    PictureButton* button = ControlMaker::MakeButton(parent, name, hint);
    button->move(x, y);
    return button;
}

QTableWidgetItem* TextItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable the text cannot be edited in place; only the check items get
    // ItemIsUserCheckable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Dereferences the shared login reply, so ProtocolModule and its login must exist before any
// caller uses it.
ResponseLogin& Login() { return *ProtocolModule->login; }

} // namespace

using ControlMaker::MakeLabel;

TFramePush::TFramePush(QWidget* owner) : QFrame(owner)
{
    CodeSiteMethod method("TFramePush::TFramePush");
    setObjectName(QStringLiteral("FramePush"));
    resize(586, 630);
    BuildControls();
    WireControls();
    LoadPictures();
    ImageSearchClick();
    ClearLocation();
}

QString TFramePush::NoLocationText() { return QStringLiteral("주소 선택 : 주소를 선택 하지 않았습니다."); }

void TFramePush::BuildControls()
{
    BuildSearchPanel();
    BuildMainPanel();
    BuildBottomPanel();
}

void TFramePush::BuildSearchPanel()
{
    PanelSearch = MakeWhitePanel(this, "PanelSearch", QRect(0, 0, 586, 44));
    ComboBoxSearchType = ControlMaker::MakeSelector(PanelSearch, "ComboBoxSearchType");
    ComboBoxSearchType->setGeometry(10, 8, 80, 28);
    ComboBoxSearchType->addItems({QStringLiteral("이름"), QStringLiteral("연락처")});
    EditSearchWord =
        ControlMaker::MakeEdit(PanelSearch, "EditSearchWord", QStringLiteral("이름 및 번호 검색"), QRect(96, 8, 300, 28));
    ImageSearch = MakePicture(PanelSearch, "ImageSearch", QString(), 402, 8);
}

void TFramePush::BuildMainPanel()
{
    PanelMain = MakeWhitePanel(this, "PanelMain", QRect(0, 44, 586, 392));
    CheckBoxAllSelect = MakeCheckBox(PanelMain, "CheckBoxAllSelect", QString(), QStringLiteral("전체선택"),
                                     QRect(16, 6, 20, 22));
    LabelTotalCount = MakeLabel(PanelMain, "LabelTotalCount", QStringLiteral("전체 회원수 : 없음"), QRect(40, 6, 240, 22));
    LabelPage = MakeLabel(PanelMain, "LabelPage", QString(), QRect(290, 6, 170, 22));
    LabelPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ComboBoxPage = ControlMaker::MakeSelector(PanelMain, "ComboBoxPage");
    ComboBoxPage->setGeometry(466, 4, 110, 26);
    ComboBoxPage->addItem(QStringLiteral("회원정보 없음"));

    ListView = new QTableWidget(PanelMain);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setGeometry(10, 34, 566, 352);
    ListView->setColumnCount(5);
    ListView->setHorizontalHeaderLabels({QString(), QStringLiteral("순번"), QStringLiteral("회원 이름"),
                                         QStringLiteral("연락처"), QStringLiteral("가입일")});
    ListView->verticalHeader()->hide();
    ListView->setShowGrid(true);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setColumnWidth(CheckColumn, 30);
    ListView->setColumnWidth(NumberColumn, 60);
    ListView->setColumnWidth(NameColumn, 110);
    ListView->setColumnWidth(PhoneColumn, 100);
    ListView->setColumnWidth(RegDateColumn, 134);
}

void TFramePush::BuildBottomPanel()
{
    PanelBottom = MakeWhitePanel(this, "PanelBottom", QRect(0, 436, 586, 194));
    CheckBoxSendAll = MakeCheckBox(PanelBottom, "CheckBoxSendAll", QStringLiteral("모든 회원에게 보내기"),
                                   QStringLiteral("모든 회원에게 푸시를 보내도록 합니다."), QRect(14, 10, 250, 22));
    ImagePreview = MakePicture(PanelBottom, "ImagePreview", QStringLiteral("고객에게 보여질 화면 미리보기"), 486, 6);
    ImageLocationSelect =
        MakePicture(PanelBottom, "ImageLocationSelect", QStringLiteral("주소선택 화면을 띄웁니다."), 14, 44);
    LabelLocation = MakeLabel(PanelBottom, "LabelLocation", NoLocationText(), QRect(106, 40, 440, 38));
    LabelLocation->setWordWrap(true);
    LabelLocation->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ImageClearAddress = MakeLabel(PanelBottom, "ImageClearAddress", QString(), QRect(552, 48, 20, 20));
    // A plain label with the style's clear icon; it has no click signal, so its clicks come
    // through eventFilter.
    ImageClearAddress->setPixmap(style()->standardIcon(QStyle::SP_LineEditClearButton).pixmap(16, 16));
    ImageClearAddress->setAlignment(Qt::AlignCenter);
    ImageClearAddress->setToolTip(QStringLiteral("선택된 주소내용을 지웁니다."));
    ImageClearAddress->setCursor(Qt::PointingHandCursor);
    CheckBoxSendMsg = MakeCheckBox(PanelBottom, "CheckBoxSendMsg", QStringLiteral("문의하기 버튼 노출"),
                                   QStringLiteral("문의 하기 버튼을 활성화 합니다."), QRect(14, 90, 180, 22));
    CheckBoxReserved = MakeCheckBox(PanelBottom, "CheckBoxReserved", QStringLiteral("예약하기 버튼 노출"),
                                    QStringLiteral("예약하기 버튼을 활성화 합니다."), QRect(196, 90, 180, 22));
    CheckBoxCall = MakeCheckBox(
        PanelBottom, "CheckBoxCall", QStringLiteral("보내는 번호 노출"),
        QStringLiteral("체크 하시면 고객이 보내는 번호로 전화를 할수 있는 버튼이 활성화 됩니다."), QRect(378, 90, 200, 22));
    btnSendMsg = MakePicture(PanelBottom, "btnSendMsg", QString(), 396, 132);
}

void TFramePush::WireControls()
{
    connect(ImageSearch, &PictureButton::clicked, this, &TFramePush::ImageSearchClick);
    connect(EditSearchWord, &QLineEdit::returnPressed, this, &TFramePush::ImageSearchClick);
    connect(ComboBoxPage, qOverload<int>(&QComboBox::activated), this, &TFramePush::ComboBoxPageChange);
    connect(CheckBoxAllSelect, &QCheckBox::clicked, this, &TFramePush::CheckBoxAllSelectClick);
    connect(ListView, &QTableWidget::itemChanged, this, &TFramePush::ListViewItemChecked);
    connect(ImageLocationSelect, &PictureButton::clicked, this, &TFramePush::ImageLocationSelectClick);
    // The frame filters the label's events; eventFilter turns a left-button release on it into
    // ImageClearAddressClick.
    ImageClearAddress->installEventFilter(this);
    connect(CheckBoxSendMsg, &QCheckBox::clicked, this, &TFramePush::CheckBoxSendMsgClick);
    connect(CheckBoxReserved, &QCheckBox::clicked, this, &TFramePush::CheckBoxReservedClick);
    connect(ImagePreview, &PictureButton::clicked, this, &TFramePush::ImagePreviewClick);
    connect(btnSendMsg, &PictureButton::clicked, this, &TFramePush::btnSendMsgClick);
}

void TFramePush::LoadPictures()
{
    const std::pair<PictureButton*, const char*> buttons[] = {
        {ImageLocationSelect, "BTN_ADD_LOCATION"}, {ImageSearch, "BTN_SEARCH"},
        {ImagePreview, "BTN_PREVIEW"}, {btnSendMsg, "BTN_SEND_MSG"}};
    for (const auto& [button, base] : buttons) {
        // The picture base is set before adjustSize, because each button takes its size from its
        // picture.
        button->SetPictureBase(QLatin1String(base));
        button->adjustSize();
    }
}

bool TFramePush::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the clear label is acted on, and returning true consumes it;
    // any other event goes on to QFrame.
    if (watched == ImageClearAddress && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ImageClearAddressClick();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// The member list

void TFramePush::ImageSearchClick()
{
    CodeSiteMethod method("TFramePush::ImageSearchClick");
    // Entry 0, or no entry at all (-1), searches by "nickname"; any other entry searches by "mdn".
    m_field = ComboBoxSearchType->currentIndex() <= 0 ? QStringLiteral("nickname") : QStringLiteral("mdn");
    m_keyword = EditSearchWord->text();
    // A new search always starts at page 1; the field and keyword are kept so the page selector
    // can repeat this search.
    RequestMemberList(m_field, m_keyword, kPageSize, 1);
}

// Choosing a page shows that page of the last search.
void TFramePush::ComboBoxPageChange(int index)
{
    // An index of -1 is ignored; index 2 asks for page 3.
    if (index >= 0)
        RequestMemberList(m_field, m_keyword, kPageSize, index + 1);
}

void TFramePush::RequestMemberList(const QString& field, const QString& keyword, int pageSize, int page)
{
    CodeSiteMethod method("TFramePush::RequestMemberList");
    ResponseGetPushUserList& reply = *ProtocolModule->pushUserList;
    // The shared reply is emptied before the request, so the rows and total read below come from
    // this request alone.
    reply.ClearList();
    // Refused because another request waits: the list on screen stays as it is.
    if (!ProtocolManager::GetPushUserList(this, field, keyword, QString::number(page), QString::number(pageSize)))
        return;
    // m_page changes only once the request is accepted; SetPageCount uses it to select the current
    // page.
    m_page = page;
    {
        // Filling is no change of the user's: it must not untick "send to all".
        const QSignalBlocker blocker(ListView);
        ListView->clearContents();
        ListView->setRowCount(0);
        // A failed request lists nothing; the reply's code is not examined.
        const int first = (page - 1) * pageSize;
        for (int i = 0; i < reply.rows.size(); ++i) {
            const ResPushUserData& row = reply.rows.at(i);
            AddMemberRow(first + i + 1, row.usercode, row.nickname, row.mdn, row.regdate);
        }
    }
    // The page count comes from the reply's total, not from the number of rows shown.
    SetPageCount(reply.total);
}

void TFramePush::AddMemberRow(int number, const QString& usercode, const QString& nickname, const QString& mdn,
                              const QString& regdate)
{
    const int row = ListView->rowCount();
    ListView->insertRow(row);
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
    check->setData(kUsercodeRole, usercode);
    ListView->setItem(row, CheckColumn, check);
    ListView->setItem(row, NumberColumn, TextItem(QString::number(number)));
    ListView->setItem(row, NameColumn, TextItem(nickname));
    ListView->setItem(row, PhoneColumn, TextItem(mdn));
    ListView->setItem(row, RegDateColumn, TextItem(regdate));
}

void TFramePush::SetPageCount(int total)
{
    // A ceiling division: with a page size of 20, a total of 45 gives 2 + 1 = 3 pages, 40 gives 2
    // and 0 gives 0.
    const int pages = total / kPageSize + (total % kPageSize != 0 ? 1 : 0);
    {
        const QSignalBlocker blocker(ComboBoxPage);
        // Clearing also removes the initial "no members" entry, so with a total of 0 the selector
        // is left empty.
        ComboBoxPage->clear();
        for (int page = 1; page <= pages; ++page)
            ComboBoxPage->addItem(QString::number(page) + QStringLiteral("페이지"));
        // When m_page is past the new page count (page 3 of only 2 pages), or there are no pages,
        // nothing is selected.
        ComboBoxPage->setCurrentIndex(m_page - 1 < pages ? m_page - 1 : -1);
    }
    // With no members the count and page labels keep their earlier text.
    if (total < 1)
        return;
    LabelTotalCount->setText(QStringLiteral("전체 회원수 : ") + QString::number(total) + QStringLiteral(" 명"));
    LabelPage->setText(QStringLiteral("전체 ") + QString::number(pages) + QStringLiteral(" 페이지 중 "));
}

void TFramePush::CheckBoxAllSelectClick()
{
    const Qt::CheckState state = CheckBoxAllSelect->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < ListView->rowCount(); ++row)
        ListView->item(row, CheckColumn)->setCheckState(state);
}

// A member ticked or unticked by hand: the push goes to the chosen members, not to all.
void TFramePush::ListViewItemChecked(QTableWidgetItem* item)
{
    // Only the column is tested, so ticks set by "select all" also untick "send to all";
    // AddMemberRow's items do not, because the list is filled with its signals blocked.
    if (item && item->column() == CheckColumn)
        CheckBoxSendAll->setChecked(false);
}

QList<int> TFramePush::SelectedRows() const
{
    QList<int> rows;
    for (int row = 0; row < ListView->rowCount(); ++row) {
        // A ticked row counts only when its phone passes IsMobileNumber, so ticked members without
        // a mobile number are left out of both the address list and the usercodes.
        if (ListView->item(row, CheckColumn)->checkState() == Qt::Checked
            && CExcelUtil::IsMobileNumber(ListView->item(row, PhoneColumn)->text()))
            rows.append(row);
    }
    return rows;
}

QStringList TFramePush::GetAddressList() const
{
    QStringList lines;
    for (int row : SelectedRows())
        lines.append(ListView->item(row, NameColumn)->text() + QLatin1Char('=') + ListView->item(row, PhoneColumn)->text());
    return lines;
}

// The rows of the page on screen, not the total the service reported.
int TFramePush::GetMemberCount() const { return ListView->rowCount(); }

bool TFramePush::SendAllChecked() const { return CheckBoxSendAll->isChecked(); }

void TFramePush::FillPushRequest(SendMsgData& job) const
{
    // The coordinates are always sent, as "0" when no location is chosen.
    job.latitude = CoordinateText(m_latitude);
    job.longitude = CoordinateText(m_longitude);
    job.useCallmsgYN = Yes(CheckBoxCall->isChecked());
    job.sendMsgYN = Yes(CheckBoxSendMsg->isChecked());
    job.reservationYN = Yes(CheckBoxReserved->isChecked());
    job.sendALLYn = Yes(CheckBoxSendAll->isChecked());
    // The address goes only with a positive latitude, so the hint text that ClearLocation leaves
    // is never sent as an address.
    if (m_latitude > 0)
        job.address = LabelLocation->text();
    const QList<int> rows = SelectedRows();
    for (int n = 0; n < rows.size(); ++n) {
        // Numbered from 0 in the order of the selected rows: the first gives "musercode[0]="
        // followed by that row's usercode.
        job.musercodes.append(QStringLiteral("musercode[%1]=").arg(n)
                              + ListView->item(rows.at(n), CheckColumn)->data(kUsercodeRole).toString());
    }
}

// ---------------------------------------------------------------------------------------
// Location

void TFramePush::ImageLocationSelectClick()
{
    CodeSiteMethod method("TFramePush::ImageLocationSelectClick");
    // An exception from the picker is logged, not passed on to the click handler's caller.
    try {
        PickLocation();
    } catch (const std::exception& e) {
        CodeSite::SendError(QStringLiteral("exception raise..."));
        CodeSite::SendException(QStringLiteral("TFramePush::ImageLocationSelectClick"), e);
    }
}

// The picker opens beside the main window; when the screen has no room for it there, the
// main window moves to the left for the while.
void TFramePush::PickLocation()
{
    QPointer<QWidget> main = MainWindowAccess::Get().Window();
    // The main window's left edge is saved so it can go back there once the picker closes.
    const int mainLeft = main ? main->x() : 0;
    auto picker = std::make_unique<TFormMapSelect>(this);
    if (main) {
        const QScreen* screen = main->screen();
        const int screenWidth = screen ? screen->availableGeometry().width() : 0;
        // With a screen 1920 wide, the main window at x 900 and 800 wide, and a picker 600 wide:
        // 2300 > 1920, so the main window moves to x 100 and the picker opens at x 900.
        if (screenWidth < main->x() + main->width() + picker->width())
            main->move(100, main->y());
        picker->move(main->x() + main->width(), main->y());
    }
    const int result = DialogSeam::Exec(*picker);
    // Only Select changes the location; Cancel leaves it as it was.
    if (result == TFormMapSelect::kResultSelected) {
        // Select with an empty address clears the location instead of showing an empty label.
        if (!picker->m_address.isEmpty()) {
            LabelLocation->setText(picker->m_address);
            m_latitude = picker->m_latitude;
            m_longitude = picker->m_longitude;
        } else {
            ClearLocation();
        }
    }
    // The main window goes back whatever the result; the QPointer is null if the window was
    // destroyed while the picker was open.
    if (main)
        main->move(mainLeft, main->y());
}

void TFramePush::ImageClearAddressClick() { ClearLocation(); }

void TFramePush::ClearLocation()
{
    LabelLocation->setText(NoLocationText());
    m_latitude = 0;
    m_longitude = 0;
}

// ---------------------------------------------------------------------------------------
// Options, preview and send

void TFramePush::CheckBoxSendMsgClick() { LinkManager(CheckBoxSendMsg, kInquiryLinkNote); }

void TFramePush::CheckBoxReservedClick() { LinkManager(CheckBoxReserved, kReservationLinkNote); }

// The inquiry and reservation buttons need the account linked with the manager service:
// the first tick without a link asks for the manager login, and stays only when it succeeds.
void TFramePush::LinkManager(QCheckBox* box, const QString& note)
{
    CodeSiteMethod method("TFramePush::LinkManager");
    // Nothing to do when the box was unticked or a manager code is already present; in both cases
    // the box stays as the user set it.
    if (!box->isChecked() || !Login().managercode.isEmpty())
        return;
    TFrmTolvoLogin login(this);
    const int result = DialogSeam::Exec(login);
    // Read whatever the result is, but used only together with kResultLinked.
    const QString managerCode = ProtocolModule->managerLogin->usercode;
    // Only this login counts: a code left from an earlier manager login is not a link.
    if (result == TFrmTolvoLogin::kResultLinked && !managerCode.isEmpty()) {
        Login().managercode = managerCode;
        MainWindowAccess::Get().SetVersionNote(note);
        return;
    }
    // A cancelled or failed login undoes the tick. setChecked does not emit clicked, so this does
    // not run LinkManager again.
    box->setChecked(false);
}

void TFramePush::ImagePreviewClick()
{
    CodeSiteMethod method("TFramePush::ImagePreviewClick");
    MainWindowAccess& main = MainWindowAccess::Get();
    QString contents = main.MemoText();
    // The memo's hint is no message.
    if (ComposeRules::IsPlaceholder(contents))
        contents.clear();
    // The picture that is attached, not the last one offered: a refused upload leaves the
    // earlier picture attached.
    TFormPreview preview(this);
    preview.ShowPush(main.TitleText(), contents, main.AttachedImagePath());
    DialogSeam::Exec(preview);
}

void TFramePush::btnSendMsgClick() { MainWindowAccess::Get().StartSend(); }

void InstallPushFrame(FrameDockManager& manager)
{
    // Each call of the factory makes a new frame under the given owner, which then owns it as its
    // Qt parent.
    manager.SetPushFrameFactory([](QWidget* owner) -> QWidget* { return new TFramePush(owner); });
}
