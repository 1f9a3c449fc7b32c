// The push frame docked in the logged-in main window, against the devservice: the member
// list and its pages, the selection, the options with the manager link, the location and
// the preview.
#include "tests/app/push/PushFixture.h"

#include "tests/app/push/FakeMapView.h"
#include "tests/common/EventWait.h"

#include "app/push/Formpreview.h"
#include "app/push/Frmtolvologin.h"
#include "app/push/Mapselect.h"
#include "service/Responsetolvologin.h"
#include "service/Sendmsgdata.h"
#include "service/Systemutil.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

using Fields = QList<QPair<QString, QString>>;

// Helpers that read the push frame's member list and page combo built by PushFixture.
class FramePushTest : public PushFixture
{
protected:
    // Text of one column, top row first, read through Cell.
    QStringList Column(int column) const
    {
        QStringList values;
        for (int row = 0; row < frame->ListView->rowCount(); ++row)
            values.append(Cell(row, column));
        return values;
    }

    QStringList PageEntries() const
    {
        QStringList entries;
        for (int i = 0; i < frame->ComboBoxPage->count(); ++i)
            entries.append(frame->ComboBoxPage->itemText(i));
        return entries;
    }

    // setCurrentIndex does not emit activated, so the signal is emitted by hand to stand for the
    // user's choice that triggers a new listing.
    void ChoosePage(int index)
    {
        frame->ComboBoxPage->setCurrentIndex(index);
        emit frame->ComboBoxPage->activated(index);
    }

    // Inclusive range as strings. For example, Numbers(41, 45) gives "41" to "45".
    QStringList Numbers(int from, int to) const
    {
        QStringList numbers;
        for (int n = from; n <= to; ++n)
            numbers.append(QString::number(n));
        return numbers;
    }

    // Counts rows whose check item in CheckColumn is Checked.
    int TickedRows() const
    {
        int ticked = 0;
        for (int row = 0; row < frame->ListView->rowCount(); ++row)
            ticked += frame->ListView->item(row, TFramePush::CheckColumn)->checkState() == Qt::Checked ? 1 : 0;
        return ticked;
    }
};

TEST_F(FramePushTest, FirstListingShowsPageOneOfTheMembers)
{
    // 45 members at 20 a page round up to 3 pages: 20 rows now, 5 left for page 3.
    StartPush(45);
    EXPECT_EQ(frame->parentWidget(), Control<QFrame>("PanelMain"));
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(frame->ListView->rowCount(), 20);
    EXPECT_EQ(Column(TFramePush::NumberColumn), Numbers(1, 20));
    EXPECT_EQ(Cell(0, TFramePush::NameColumn), QStringLiteral("회원1"));
    EXPECT_EQ(Cell(0, TFramePush::PhoneColumn), QStringLiteral("01010000001"));
    EXPECT_EQ(Cell(0, TFramePush::RegDateColumn), QStringLiteral("2026-10-01 10:00:00"));
    EXPECT_EQ(frame->LabelTotalCount->text(), QStringLiteral("전체 회원수 : 45 명"));
    EXPECT_EQ(frame->LabelPage->text(), QStringLiteral("전체 3 페이지 중 "));
    EXPECT_EQ(PageEntries(), (QStringList{QStringLiteral("1페이지"), QStringLiteral("2페이지"), QStringLiteral("3페이지")}));
    EXPECT_EQ(frame->ComboBoxPage->currentIndex(), 0);
    EXPECT_EQ(TickedRows(), 0);
    for (QCheckBox* box : {frame->CheckBoxAllSelect, frame->CheckBoxSendAll, frame->CheckBoxSendMsg,
                           frame->CheckBoxReserved, frame->CheckBoxCall})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(frame->LabelLocation->text(), QStringLiteral("주소 선택 : 주소를 선택 하지 않았습니다."));
    EXPECT_EQ(frame->btnSendMsg->CurrentPicture(), QStringLiteral("BTN_SEND_MSG_NOR"));
    // The columns keep their widths once laid out: the last one does not take up the rest.
    QHeaderView* header = frame->ListView->horizontalHeader();
    // Fixed widths for the check, number, name, phone and date columns.
    EXPECT_EQ((QList<int>{header->sectionSize(0), header->sectionSize(1), header->sectionSize(2),
                          header->sectionSize(3), header->sectionSize(4)}),
              (QList<int>{30, 60, 110, 100, 134}));

    // The first listing asks for page 1 with 20 a page, searching by nickname with an empty
    // keyword.
    const Fields expected{{"mode", "list"}, {"usercode", "QU10001"}, {"page", "1"}, {"scale", "20"},
                          {"field", "nickname"}, {"keyword", ""}};
    EXPECT_EQ(server.RequestsTo(QStringLiteral("mobileuser")).last().fields, expected);
}

TEST_F(FramePushTest, ChoosingAPageListsItNumberedFromIt)
{
    StartPush(45);
    // Index 2 is page 3. Rows there are numbered from 2*20+1 = 41, and only 41 to 45 exist.
    ChoosePage(2);
    EXPECT_EQ(server.RequestsTo(QStringLiteral("mobileuser")).last().fields.at(2), qMakePair(QStringLiteral("page"), QStringLiteral("3")));
    EXPECT_EQ(Column(TFramePush::NumberColumn), Numbers(41, 45));
    EXPECT_EQ(Cell(0, TFramePush::NameColumn), QStringLiteral("회원41"));
    EXPECT_EQ(frame->ComboBoxPage->currentIndex(), 2);

    // A new search starts again at page 1, by phone number when that is the search type.
    frame->ComboBoxSearchType->setCurrentIndex(1);
    frame->EditSearchWord->setText(QStringLiteral("0101000004"));
    // Return in the search box starts the search.
    QTest::keyClick(frame->EditSearchWord, Qt::Key_Return);
    const Fields fields = server.RequestsTo(QStringLiteral("mobileuser")).last().fields;
    EXPECT_EQ(fields.at(4), qMakePair(QStringLiteral("field"), QStringLiteral("mdn")));
    EXPECT_EQ(fields.at(5), qMakePair(QStringLiteral("keyword"), QStringLiteral("0101000004")));
    // The devservice matches the six members 40 to 45, listed and numbered from 1 again on a
    // single page.
    EXPECT_EQ(Column(TFramePush::NameColumn), (QStringList{"회원40", "회원41", "회원42", "회원43", "회원44", "회원45"}));
    EXPECT_EQ(Column(TFramePush::NumberColumn), Numbers(1, 6));
    EXPECT_EQ(PageEntries(), QStringList{QStringLiteral("1페이지")});
    EXPECT_EQ(frame->ComboBoxPage->currentIndex(), 0);
    EXPECT_EQ(frame->LabelTotalCount->text(), QStringLiteral("전체 회원수 : 6 명"));
}

struct PageCase
{
    int total;
    int entries;
    const char* pageLabel;
};

class FramePushPages : public FramePushTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(FramePushPages, FollowTheTotal)
{
    // SetPageCount is called directly after a 3-member listing, so the cases test only the combo
    // and labels.
    StartPush(3);
    const PageCase c = GetParam();
    frame->SetPageCount(c.total);
    EXPECT_EQ(frame->ComboBoxPage->count(), c.entries);
    if (c.entries > 0)
        EXPECT_EQ(frame->ComboBoxPage->itemText(c.entries - 1), QString::number(c.entries) + QStringLiteral("페이지"));
    EXPECT_EQ(frame->LabelPage->text(), QString::fromUtf8(c.pageLabel));
    // A total of 0 leaves the count label from the 3-member listing.
    EXPECT_EQ(frame->LabelTotalCount->text(),
              c.total > 0 ? QStringLiteral("전체 회원수 : %1 명").arg(c.total) : QStringLiteral("전체 회원수 : 3 명"));
}

// 20 a page: 40 gives 2 pages, 41 rounds up to 3, 20 fits in 1.
INSTANTIATE_TEST_SUITE_P(Totals, FramePushPages,
                         ::testing::Values(PageCase{40, 2, "전체 2 페이지 중 "}, PageCase{41, 3, "전체 3 페이지 중 "},
                                           PageCase{20, 1, "전체 1 페이지 중 "},
                                           // Nothing to page: the labels keep the last listing's.
                                           PageCase{0, 0, "전체 1 페이지 중 "}));

TEST_F(FramePushTest, ARefusedListingKeepsTheListAFailedOneEmptiesIt)
{
    // 25 members; row 3 is ticked to see whether a listing clears it.
    StartPush(25);
    Tick(3);
    // The balance refresh's login waits; meanwhile a search is asked for and refused.
    Service().setFault(QStringLiteral("login"), {devservice::FaultKind::Delay, 400});
    bool asked = false;
    // Fires 50 ms in, while the refresh still waits, so the search is asked for in the middle of
    // it.
    QTimer::singleShot(50, main, [this, &asked] {
        asked = true;
        frame->ImageSearchClick();
    });
    main->ImageRefreshClick();
    // The timer ran before ImageRefreshClick returned, so the search really came during the
    // refresh.
    ASSERT_TRUE(asked);
    // The refused search leaves the listed rows and the tick as they were.
    EXPECT_EQ(frame->ListView->rowCount(), 20);
    EXPECT_EQ(TickedRows(), 1);

    // A server error on the member listing is a failed listing, unlike the refused one above.
    Service().setFault(QStringLiteral("mobileuser"), {devservice::FaultKind::Status500});
    frame->ImageSearchClick();
    EXPECT_EQ(frame->ListView->rowCount(), 0);
    EXPECT_EQ(frame->GetMemberCount(), 0);
    // 25 members from the last listing still give 2 pages.
    EXPECT_EQ(frame->ComboBoxPage->count(), 2) << "rebuilt from the total of the last listing";
}

TEST_F(FramePushTest, TickingMembersUnticksSendToAllButListingDoesNot)
{
    StartPush(25);
    frame->CheckBoxSendAll->setChecked(true);
    // Ticking a single row unticks send-to-all.
    Tick(0);
    EXPECT_FALSE(frame->CheckBoxSendAll->isChecked());

    frame->CheckBoxSendAll->setChecked(true);
    // Clicks at a fixed point inside the box.
    QTest::mouseClick(frame->CheckBoxAllSelect, Qt::LeftButton, {}, QPoint(8, 11));
    ASSERT_TRUE(frame->CheckBoxAllSelect->isChecked());
    EXPECT_EQ(TickedRows(), 20);
    EXPECT_FALSE(frame->CheckBoxSendAll->isChecked()) << "ticking every row is a change of the rows";

    frame->CheckBoxSendAll->setChecked(true);
    // Page 2 of 25 members holds 25-20 = 5 rows, all unticked after the new listing.
    ChoosePage(1);
    EXPECT_EQ(frame->ListView->rowCount(), 5);
    EXPECT_EQ(TickedRows(), 0);
    EXPECT_TRUE(frame->CheckBoxSendAll->isChecked()) << "a new listing is no change of the user's";

    Tick(4);
    // With one row ticked, the click leaves the all box unticked and clears every row, the ticked
    // one included.
    QTest::mouseClick(frame->CheckBoxAllSelect, Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_FALSE(frame->CheckBoxAllSelect->isChecked());
    EXPECT_EQ(TickedRows(), 0);
}

TEST_F(FramePushTest, OneSelectionGivesPairedLinesAndCodes)
{
    // Two extra members after the five numbered ones, giving 7 rows; rows 5 and 6 are AMS and AMX.
    StartPush(5, {{QStringLiteral("AMS"), QStringLiteral("가게"), QStringLiteral("0212345678"), QString()},
                  {QStringLiteral("AMX"), QStringLiteral("마지막"), QStringLiteral("01099998888"), QString()}});
    ASSERT_EQ(frame->ListView->rowCount(), 7);
    // Rows 1, 5 and 6 are member 2, AMS and AMX.
    for (int row : {1, 5, 6})
        Tick(row);
    // The row with 0212345678 appears in neither list; the other two pair in order, name=phone
    // here and indexed codes below.
    EXPECT_EQ(frame->GetAddressList(),
              (QStringList{QStringLiteral("회원2=01010000002"), QStringLiteral("마지막=01099998888")}));
    SendMsgData job;
    frame->FillPushRequest(job);
    EXPECT_EQ(job.musercodes, (QStringList{QStringLiteral("musercode[0]=AM002"), QStringLiteral("musercode[1]=AMX")}));
    // The member count is every listed row, not the ticked ones.
    EXPECT_EQ(frame->GetMemberCount(), 7);
}

TEST_F(FramePushTest, PushFieldsCarryTheOptionsAndOnlyAnAttachedLocation)
{
    StartPush(3);
    SendMsgData job;
    job.address = QStringLiteral("그대로");
    frame->FillPushRequest(job);
    // Without an attached location, latitude and longitude are "0" and the address field is left
    // untouched.
    EXPECT_EQ(job.latitude, QStringLiteral("0"));
    EXPECT_EQ(job.longitude, QStringLiteral("0"));
    EXPECT_EQ(job.address, QStringLiteral("그대로"));
    for (const QString& flag : {job.useCallmsgYN, job.sendMsgYN, job.reservationYN, job.sendALLYn})
        EXPECT_EQ(flag, QStringLiteral("N"));
    EXPECT_TRUE(job.musercodes.isEmpty());

    // A click on the call box, not setChecked, so any handler for the user's tick runs.
    QTest::mouseClick(frame->CheckBoxCall, Qt::LeftButton, {}, QPoint(8, 11));
    frame->CheckBoxSendAll->setChecked(true);
    // Written with 15 significant digits: 37.123456789012345 gives "37.1234567890123".
    frame->m_latitude = 37.123456789012345;
    frame->m_longitude = 126.9873;
    // An attached location carries the label's text as the address.
    frame->LabelLocation->setText(QStringLiteral("명동성당"));
    SendMsgData located;
    frame->FillPushRequest(located);
    EXPECT_EQ(located.latitude, QStringLiteral("37.1234567890123"));
    EXPECT_EQ(located.longitude, QStringLiteral("126.9873"));
    EXPECT_EQ(located.address, QStringLiteral("명동성당"));
    EXPECT_EQ(located.useCallmsgYN, QStringLiteral("Y"));
    EXPECT_EQ(located.sendALLYn, QStringLiteral("Y"));
    EXPECT_EQ(located.sendMsgYN, QStringLiteral("N"));
    // Ticking the call box neither asks a question nor opens a window.
    EXPECT_TRUE(messageBoxes.isEmpty() && questions.isEmpty()) << "the call button needs no link";
}

// ---------------------------------------------------------------------------------------
// The manager link

enum class LinkAnswer { None, Escape, WrongThenRight, Right };

// One manager-link case: the account's managercode at start, a stale code in the manager login
// reply, which box is clicked, how the login window is answered, and the expected tick,
// managercode and version note.
struct LinkCase
{
    const char* name;
    const char* accountManagercode;
    const char* staleManagerLogin; // left in the manager login reply by an earlier login
    bool reservationBox;
    LinkAnswer answer;
    bool staysTicked;
    const char* managercodeAfter;
    const char* versionNote; // empty: the label is left as it was
};

// Makes gtest print the case name instead of raw bytes in failure output.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class FramePushLink : public FramePushTest, public ::testing::WithParamInterface<LinkCase>
{
protected:
    // The version (with its note) and the balance beside it both show their whole text, side
    // by side, left of the refresh picture.
    void ExpectBottomLabelsWhole() const
    {
        // Both labels must be wide enough for their text, must not overlap, and must end left of
        // the refresh picture.
        const QLabel* version = Control<QLabel>("LabelVer");
        const QLabel* balance = Control<QLabel>("LabelUserCashInfo");
        ASSERT_FALSE(balance->text().isEmpty());
        EXPECT_GE(version->width(), version->sizeHint().width()) << "the version is cut";
        EXPECT_GE(balance->width(), balance->sizeHint().width()) << "the balance is cut";
        EXPECT_FALSE(version->geometry().intersects(balance->geometry())) << "the version runs into the balance";
        EXPECT_LE(balance->geometry().right(), Control<PictureButton>("ImageRefresh")->x())
            << "the balance runs under the refresh picture";
    }
};

TEST_P(FramePushLink, TickingInquiryOrReservation)
{
    const LinkCase c = GetParam();
    // The account's own managercode decides whether the link is already there.
    StartPush(2, {}, QString::fromUtf8(c.accountManagercode));
    // A code left in the manager login reply by an earlier login, set after StartPush.
    ProtocolModule->managerLogin->usercode = QString::fromUtf8(c.staleManagerLogin);
    const QString versionBefore = Control<QLabel>("LabelVer")->text();
    int windows = 0;
    // Counts windows and answers the manager login as the case says; any other window fails the
    // case.
    onDialog = [&](QDialog& dialog) {
        ++windows;
        auto* login = qobject_cast<TFrmTolvoLogin*>(&dialog);
        if (!login) {
            ADD_FAILURE() << "not the manager login";
            return 0;
        }
        login->show();
        // The result is preset to closed, so an escape or a login that never succeeds ends as
        // closed.
        login->setResult(TFrmTolvoLogin::kResultClosed);
        if (c.answer == LinkAnswer::Escape) {
            QTest::keyClick(login->txtShopID, Qt::Key_Escape);
            return login->result();
        }
        // A wrong password keeps the window open. The toast is hidden before the right one is
        // typed.
        if (c.answer == LinkAnswer::WrongThenRight) {
            login->txtShopID->setText(QStringLiteral("tolvo"));
            login->txtPassword->setText(QStringLiteral("nope"));
            QTest::mouseClick(login->ImageLogin, Qt::LeftButton);
            EXPECT_TRUE(login->isVisible());
            login->Toast()->hide();
        }
        login->txtShopID->setText(QStringLiteral("tolvo"));
        login->txtPassword->setText(QStringLiteral("tolvo1234"));
        QTest::mouseClick(login->ImageLogin, Qt::LeftButton);
        return login->result();
    };
    QCheckBox* box = c.reservationBox ? frame->CheckBoxReserved : frame->CheckBoxSendMsg;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 11));

    // Already linked means no login window at all.
    EXPECT_EQ(windows, c.answer == LinkAnswer::None ? 0 : 1);
    EXPECT_EQ(box->isChecked(), c.staysTicked);
    EXPECT_EQ(ProtocolModule->login->managercode, QString::fromUtf8(c.managercodeAfter));
    const QString note = QString::fromUtf8(c.versionNote);
    EXPECT_EQ(Control<QLabel>("LabelVer")->text(),
              note.isEmpty() ? versionBefore : QStringLiteral("v.") + GetFileVersionString() + note);
    ExpectBottomLabelsWhole();

    if (c.staysTicked) {
        // Unticking asks nothing.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 11));
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(windows, c.answer == LinkAnswer::None ? 0 : 1);
    }
}

// The case names become the test names through the last argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramePushLink,
    ::testing::Values(LinkCase{"AlreadyLinked", "TM777", "", false, LinkAnswer::None, true, "TM777", ""},
                      LinkCase{"Linking", "", "", false, LinkAnswer::Right, true, "TM20001", " (톨보 연동 중...)"},
                      LinkCase{"LinkingFromReservation", "", "", true, LinkAnswer::WrongThenRight, true, "TM20001",
                               " (톨보과 연동되어 있습니다.)"},
                      LinkCase{"Escaped", "", "", true, LinkAnswer::Escape, false, "", ""},
                      // A code left by an earlier manager login is no link of this account.
                      LinkCase{"EscapedWithAnOldCode", "", "TM_OLD", false, LinkAnswer::Escape, false, "", ""}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Location

class FramePushLocation : public FramePushTest
{
protected:
    // The user's part in the picker: the page loads, optionally a click, then Select or Cancel.
    void AnswerPicker(bool select, std::optional<QPair<double, double>> click = std::nullopt)
    {
        // Fails on any window other than the picker, or when no fake map was built for it.
        onDialog = [this, select, click](QDialog& dialog) {
            auto* picker = qobject_cast<TFormMapSelect*>(&dialog);
            if (!picker || !maps.last) {
                ADD_FAILURE() << "not the location picker";
                return 0;
            }
            // The main window's position and the picker's are taken while the picker is open.
            mainLeftWhileOpen = main->x();
            pickerPos = picker->pos();
            picker->show();
            // The page reports loaded before any click, as a real map would.
            maps.last->PageLoaded(true);
            if (click)
                maps.last->UserClicks(click->first, click->second);
            QTest::mouseClick(select ? picker->ImageSelect : picker->ImageCancel, Qt::LeftButton);
            // Waits until the picker has hidden itself after Select or Cancel.
            EXPECT_TRUE(QTest::qWaitFor([picker] { return !picker->isVisible(); }, kEventWaitMs));
            return picker->result();
        };
    }

    // Lives as long as the fixture, so every picker made in a test gets a fake map.
    FakeMapScope maps;
    int mainLeftWhileOpen = -1;
    QPoint pickerPos;
};

TEST_F(FramePushLocation, SelectAttachesThePointAndItsAddressCancelKeepsIt)
{
    StartPush(2);
    // Starts the main window at x 400.
    main->move(400, 30);
    const int screenWidth = main->screen()->availableGeometry().width();
    AnswerPicker(true, qMakePair(37.5635, 126.9875));
    QTest::mouseClick(frame->ImageLocationSelect, Qt::LeftButton);
    // The address is looked up in the devservice for the clicked point.
    EXPECT_TRUE(frame->LabelLocation->text().startsWith(QStringLiteral("명동성당, 74, 명동길")));
    EXPECT_DOUBLE_EQ(frame->m_latitude, 37.5635);
    EXPECT_DOUBLE_EQ(frame->m_longitude, 126.9875);
    // The picker stood at the main window's right edge; the main window made room for it
    // when the screen had none, and came back afterwards.
    const int expectedLeft = screenWidth < 400 + main->width() + 563 ? 100 : 400;
    EXPECT_EQ(mainLeftWhileOpen, expectedLeft);
    // The picker's left edge is main's right edge, at main's height.
    EXPECT_EQ(pickerPos, QPoint(expectedLeft + main->width(), main->y()));
    EXPECT_EQ(main->x(), 400);

    const QString attached = frame->LabelLocation->text();
    // Cancel after clicking elsewhere keeps the attached label and point.
    AnswerPicker(false, qMakePair(35.0, 129.0));
    QTest::mouseClick(frame->ImageLocationSelect, Qt::LeftButton);
    EXPECT_EQ(frame->LabelLocation->text(), attached);
    EXPECT_DOUBLE_EQ(frame->m_latitude, 37.5635);
    EXPECT_TRUE(frame->findChildren<TFormMapSelect*>().isEmpty()) << "each picker is freed after use";
}

TEST_F(FramePushLocation, APointWithoutAddressOrTheClearPictureDropsTheLocation)
{
    StartPush(2);
    frame->m_latitude = 37.5;
    frame->m_longitude = 127.0;
    frame->LabelLocation->setText(QStringLiteral("이전 주소"));
    // No place for any point, so a selection finds no address.
    Service().setPlaces({});
    AnswerPicker(true);
    QTest::mouseClick(frame->ImageLocationSelect, Qt::LeftButton);
    // Selecting a point without an address drops the location: the label resets and both
    // coordinates return to 0.
    EXPECT_EQ(frame->LabelLocation->text(), TFramePush::NoLocationText());
    EXPECT_DOUBLE_EQ(frame->m_latitude, 0.0);
    EXPECT_DOUBLE_EQ(frame->m_longitude, 0.0);

    frame->m_latitude = 37.5;
    frame->LabelLocation->setText(QStringLiteral("이전 주소"));
    // The clear picture resets label and coordinates the same way.
    QTest::mouseClick(frame->ImageClearAddress, Qt::LeftButton);
    EXPECT_EQ(frame->LabelLocation->text(), TFramePush::NoLocationText());
    EXPECT_DOUBLE_EQ(frame->m_latitude, 0.0);
}

// ---------------------------------------------------------------------------------------
// Preview

class FramePushPreview : public FramePushTest
{
protected:
    struct Seen
    {
        QString title, contents, callExplanation;
        QSize picture;
    };

    // Opens the preview, records its title, text and picture, then clicks its call button and
    // records the toast, if one shows.
    Seen Preview()
    {
        Seen seen;
        onDialog = [&seen](QDialog& dialog) {
            auto* preview = qobject_cast<TFormPreview*>(&dialog);
            if (!preview) {
                ADD_FAILURE() << "not the push preview";
                return 0;
            }
            preview->show();
            seen.title = preview->LabelTitle->text();
            seen.contents = preview->LabelContents->text();
            seen.picture = preview->ImageAttach->pixmap().size();
            QTest::mouseClick(preview->ButtonCall, Qt::LeftButton);
            // An empty explanation means the call button showed no toast.
            seen.callExplanation = preview->Toast()->isVisible() ? preview->Toast()->Message() : QString();
            return 0;
        };
        QTest::mouseClick(frame->ImagePreview, Qt::LeftButton);
        return seen;
    }

    // The user attaches the picture file at path with the compose area's button, which
    // push sending leaves on.
    void Attach(const QString& path)
    {
        // The file dialog that the attach button opens is answered with path.
        ChooseInFileDialogs([path] { return path; });
        QTest::mouseClick(Control<PictureButton>("btnAttachImage"), Qt::LeftButton);
    }
};

TEST_F(FramePushPreview, ShowsHintsForAnEmptyMessage)
{
    StartPush(1);
    Control<QLineEdit>("EditTitle")->clear();
    // The memo shows only its placeholder, so the preview counts it as empty.
    main->ShowMemoPlaceholder();
    const Seen seen = Preview();
    EXPECT_EQ(seen.title, QStringLiteral("제목이 표시됩니다."));
    EXPECT_EQ(seen.contents, QStringLiteral("내용이 표시됩니다."));
    EXPECT_EQ(seen.picture, QSize(641, 209));
    // The call button shows its explanation in a toast.
    EXPECT_EQ(seen.callExplanation, TFormPreview::ExplanationOf(QStringLiteral("ButtonCall")));
    EXPECT_TRUE(seen.callExplanation.startsWith(QStringLiteral("보내는 번호 노출 체크 버튼을 선택하시면")));
    // Each preview is freed after closing, so none is left under the frame.
    EXPECT_TRUE(frame->findChildren<TFormPreview*>().isEmpty()) << "the preview is freed when closed";
}

TEST_F(FramePushPreview, ShowsTheMessageAndThePictureThatIsAttached)
{
    StartPush(1);
    // The title is shown as given, markup and all.
    Control<QLineEdit>("EditTitle")->setText(QStringLiteral("<b>신상품</b> 안내"));
    main->ClearMemoPlaceholder();
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("첫 줄\n둘째 줄"));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("신상품.jpg"));
    // A 320x200 JPEG, so the preview size shows that the attached picture is used.
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture, "JPEG"));
    Attach(picture);
    ASSERT_FALSE(main->m_attachedImageName.isEmpty());

    const Seen seen = Preview();
    EXPECT_EQ(seen.title, QStringLiteral("<b>신상품</b> 안내"));
    EXPECT_EQ(seen.contents, QStringLiteral("첫 줄\n둘째 줄"));
    EXPECT_EQ(seen.picture, QSize(320, 200));

    // A second picture that the service refuses leaves the first attached: that one shows.
    const QString attached = main->m_attachedImageName;
    // A .jpg file that holds no image data.
    const QString fake = dir.filePath(QStringLiteral("fake.jpg"));
    {
        QFile file(fake);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    Attach(fake);
    // Refused with a toast, keeping the first attachment.
    EXPECT_EQ(ToastText(), QStringLiteral("JPG 이미지 파일만 첨부하실 수 있습니다."));
    ASSERT_EQ(main->m_attachedImageName, attached);
    EXPECT_EQ(Preview().picture, QSize(320, 200));

    // Without an attached picture the window's own picture shows.
    main->ReleaseAttachedPicture();
    EXPECT_EQ(Preview().picture, QSize(641, 209));
}

} // namespace
