/*
 * Tests the address book window, TFrmAddresMng, opened from the address frame against the service
 * served by ServiceListsFixture: the group lists behind the two category boxes, paged and full
 * listings, moving ticked contacts into the frame's grid within the balance, emptying the list,
 * exporting to an xlsx workbook read back with ReadXlsx, keys, logout and window placement. SetUp
 * opens the book with a real click on the frame's button and keeps the frame's m_addressBook
 * pointer. Tests read what was sent through LastFields and RequestCount and what came back through
 * the book's CheckListModel. The last test calls PlaceAddressBook on its own, without the fixture.
 */
#include "tests/recipients/ServiceListsFixture.h"

#include "recipients/Addressgridmodel.h"
#include "recipients/Checklistmodel.h"
#include "recipients/Frameaddressmanage.h"
#include "recipients/Frmaddress.h"
#include "service/Inimodule.h"
#include "tests/xls/XlsxReadBack.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Col = AddressGridModel::Column;

// The address book opened from the address frame's button, as the user opens it.
class AddressBookTest : public ServiceListsFixture
{
protected:
    void SetUp() override
    {
        // Returns early when the service fixture failed to set up, so no window is looked for.
        ServiceListsFixture::SetUp();
        if (HasFatalFailure())
            return;
        frame = AddressFrame();
        ASSERT_NE(frame, nullptr);
        // The book is opened the way a user opens it, and must be showing once the click returns.
        QTest::mouseClick(frame->ImageShowAddress, Qt::LeftButton);
        book = frame->m_addressBook;
        ASSERT_NE(book, nullptr);
        ASSERT_TRUE(book->isVisible());
    }

    // The book's check list model, read and changed by the tests in place.
    CheckListModel& List() const { return *book->Model(); }
    QStringList Numbers() const
    {
        // Reads each row's number value, the listing's running number; the third page of twenty
        // gives 41 to 60.
        QStringList numbers;
        for (int row = 0; row < List().rowCount(); ++row)
            numbers.append(List().Value(row, TFrmAddresMng::NumberValue));
        return numbers;
    }
    // Both ends are included: Range(41, 57) gives 17 numbers.
    static QStringList Range(int first, int last)
    {
        QStringList numbers;
        for (int n = first; n <= last; ++n)
            numbers.append(QString::number(n));
        return numbers;
    }
    void Search() { QTest::mouseClick(book->ImageSearch, Qt::LeftButton); }
    // Sets the check state on column 0 through the model's setData, not through a click.
    void Tick(int row) { List().setData(List().index(row, 0), Qt::Checked, Qt::CheckStateRole); }
    AddressGridModel& Grid() const { return *frame->GridModel(); }

    // The save dialog answered with a name (empty: cancelled).
    void AnswerSaveDialog(const QString& path)
    {
        // The path is captured by value, so the hook still holds it when the book opens the dialog
        // later; a window that is not a QFileDialog fails the test and is rejected.
        onDialog = [path](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files) {
                ADD_FAILURE() << "another window came up";
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(files->windowTitle(), QStringLiteral("엑셀파일 저장"));
            EXPECT_EQ(files->defaultSuffix(), QStringLiteral("xlsx"));
            // An empty path answers as a cancelled dialog.
            if (path.isEmpty())
                return int(QDialog::Rejected);
            // The chosen name is set on the dialog before it is accepted, so the book reads it as
            // the selected file.
            files->selectFile(path);
            return int(QDialog::Accepted);
        };
    }

    TFrameAddressManage* frame = nullptr;
    TFrmAddresMng* book = nullptr;
};

TEST_F(AddressBookTest, OpensWithTheTopGroupsOfTheService)
{
    EXPECT_EQ(book->windowTitle(), QStringLiteral("주소록 선택"));
    EXPECT_EQ(book->LabelTitle->text(), QStringLiteral("주소록 추가"));
    // The book is 533 by 557 and opens level with the main window's top.
    EXPECT_EQ(book->size(), QSize(533, 557));
    EXPECT_EQ(book->y(), main->y());
    EXPECT_EQ(book->ImageExit->CurrentPicture(), QStringLiteral("BTN_CLOSE_NOR"));
    EXPECT_EQ(book->ImageSelect->CurrentPicture(), QStringLiteral("BTN_SELECT_NOR"));
    EXPECT_EQ(book->ImageCancel->CurrentPicture(), QStringLiteral("BTN_RESET_NOR"));
    EXPECT_EQ(book->ImageSaveExcel->CurrentPicture(), QStringLiteral("BTN_EXCEL_SAVE_NOR"));
    const int widths[] = {30, 38, 120, 69, 105, 80, 80};
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(book->ListView->columnWidth(column), widths[column]) << column;

    // The top box starts with its placeholder followed by each top group with its count;
    // m_topGroupMap pairs each box index with its group code, with an empty code for the
    // placeholder.
    EXPECT_EQ(Items(book->ComboMainCatergory),
              (QStringList{QStringLiteral("대분류"), QStringLiteral("고객(180)"), QStringLiteral("거래처(60)"),
                           QStringLiteral("직원(60)")}));
    EXPECT_EQ(book->ComboMainCatergory->currentIndex(), 0);
    EXPECT_EQ(Items(book->ComboSubCategory), QStringList{QStringLiteral("중분류")});
    EXPECT_EQ(book->m_topGroupMap, (QStringList{QStringLiteral("0="), QStringLiteral("1=T1"), QStringLiteral("2=T2"),
                                                QStringLiteral("3=T3")}));
    // Opening asks once for the top groups, type 1 with an empty group code.
    EXPECT_EQ(LastFields(QStringLiteral("group")),
              (QStringList{QStringLiteral("mode=list"), QStringLiteral("type=1"), UserCodeField(),
                           QStringLiteral("groupcode=")}));
    // Nothing is listed before the user asks.
    EXPECT_EQ(server.RequestCount(QStringLiteral("diary")), 0);
    EXPECT_EQ(Items(book->ComboBoxPage), QStringList{QStringLiteral("회원정보 없음")});
    EXPECT_EQ(book->LabelTotalCount->text(), QStringLiteral("전체 회원수 : 없음"));

    // A second press while it shows does nothing; closing only hides it.
    QTest::mouseClick(frame->ImageShowAddress, Qt::LeftButton);
    EXPECT_EQ(frame->m_addressBook, book);
    QTest::mouseClick(book->ImageExit, Qt::LeftButton);
    EXPECT_FALSE(book->isVisible());
    QTest::mouseClick(frame->ImageShowAddress, Qt::LeftButton);
    EXPECT_TRUE(book->isVisible());
    EXPECT_EQ(server.RequestCount(QStringLiteral("group")), 1);
}

TEST_F(AddressBookTest, PagesOfTwentyWithTheirTextsAndNumbers)
{
    Search();
    // An ordinary search asks for page 1 at twenty a page by name, with no keyword and no groups.
    EXPECT_EQ(LastFields(QStringLiteral("diary")),
              (QStringList{QStringLiteral("mode=list"), UserCodeField(), QStringLiteral("page=1"),
                           QStringLiteral("scale=20"), QStringLiteral("field=name"), QStringLiteral("keyword="),
                           QStringLiteral("toptree="), QStringLiteral("midtree=")}));
    ASSERT_EQ(List().rowCount(), 20);
    EXPECT_EQ(Numbers(), Range(1, 20));
    EXPECT_EQ(List().Values(0), (QStringList{QStringLiteral("1"), QStringLiteral("고객>단골"), ContactName(0),
                                              ContactPhone(0), QStringLiteral("메모1"), QStringLiteral("비고"),
                                              QStringLiteral("D1")}));
    EXPECT_EQ(List().Value(4, TFrmAddresMng::GroupValue), QStringLiteral("직원>"));
    // 300 contacts at 20 a page make 15 pages, one selector entry each.
    EXPECT_EQ(book->LabelTotalCount->text(), QStringLiteral("전체 회원수 : 300 명"));
    EXPECT_EQ(book->LabelPage->text(), QStringLiteral("전체 15 페이지 중 "));
    ASSERT_EQ(book->ComboBoxPage->count(), 15);
    EXPECT_EQ(book->ComboBoxPage->itemText(14), QStringLiteral("15페이지"));
    EXPECT_EQ(book->ComboBoxPage->currentIndex(), 0);
    EXPECT_TRUE(book->ListView->isVisible());
    EXPECT_FALSE(book->PanelProcess->isVisible());

    // Choosing the third selector entry asks for page 3, numbered 41 to 60.
    Choose(book->ComboBoxPage, 2);
    EXPECT_TRUE(LastFields(QStringLiteral("diary")).contains(QStringLiteral("page=3")));
    EXPECT_EQ(Numbers(), Range(41, 60));
    EXPECT_EQ(List().Value(0, TFrmAddresMng::NameValue), ContactName(40));
    EXPECT_EQ(book->ComboBoxPage->currentIndex(), 2);

    // A new search starts again from page 1.
    QTest::keyClicks(book->EditSearchWord, QStringLiteral("5"));
    QTest::keyClick(book->EditSearchWord, Qt::Key_Return); // Enter in the keyword searches
    EXPECT_TRUE(LastFields(QStringLiteral("diary")).contains(QStringLiteral("keyword=5")));
    EXPECT_EQ(book->ComboBoxPage->currentIndex(), 0);
    // The keyword finds 57 contacts: three pages, the last holding 17, numbered 41 to 57.
    EXPECT_EQ(book->LabelTotalCount->text(), QStringLiteral("전체 회원수 : 57 명"));
    EXPECT_EQ(book->LabelPage->text(), QStringLiteral("전체 3 페이지 중 "));
    EXPECT_EQ(Numbers(), Range(1, 20));
    Choose(book->ComboBoxPage, 2);
    EXPECT_EQ(Numbers(), Range(41, 57));

    // The third page of a keyword that finds one page: the selector still shows a page.
    book->EditSearchWord->setText(QStringLiteral("회원29"));
    // Calling the page handler directly keeps the selector on page 3 while the keyword has
    // changed, so it asks for page 3 of a result that fills one page and gets no rows; the
    // selector is rebuilt with one page and set to it.
    book->ComboBoxPageSelect();
    EXPECT_TRUE(LastFields(QStringLiteral("diary")).contains(QStringLiteral("page=3")));
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_EQ(Items(book->ComboBoxPage), QStringList{QStringLiteral("1페이지")});
    EXPECT_EQ(book->ComboBoxPage->currentIndex(), 0);

    // A keyword that finds nothing leaves an empty list, the no-contacts texts, an empty page
    // label and no toast.
    book->EditSearchWord->setText(QStringLiteral("없는사람"));
    Search();
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_EQ(Items(book->ComboBoxPage), QStringList{QStringLiteral("회원정보 없음")});
    EXPECT_EQ(book->LabelTotalCount->text(), QStringLiteral("전체 회원수 : 없음"));
    EXPECT_EQ(book->LabelPage->text(), QString());
    EXPECT_TRUE(ToastText().isEmpty());
}

TEST_F(AddressBookTest, GroupSearchesAskForEveryContactOfTheGroup)
{
    // Choosing a top group asks for its middle groups, type 2 with that group's code, and fills
    // m_midGroupMap the same way as the top map.
    Choose(book->ComboMainCatergory, 1);
    EXPECT_EQ(LastFields(QStringLiteral("group")),
              (QStringList{QStringLiteral("mode=list"), QStringLiteral("type=2"), UserCodeField(),
                           QStringLiteral("groupcode=T1")}));
    EXPECT_EQ(Items(book->ComboSubCategory),
              (QStringList{QStringLiteral("중분류"), QStringLiteral("단골(120)"), QStringLiteral("신규(60)")}));
    EXPECT_EQ(book->m_midGroupMap, (QStringList{QStringLiteral("0="), QStringLiteral("1=T1A"), QStringLiteral("2=T1B")}));

    Choose(book->ComboSubCategory, 2);
    Search();
    // A search within groups asks for page 1 with a scale of 60000, both group codes and no paging
    // controls.
    EXPECT_EQ(LastFields(QStringLiteral("diary")),
              (QStringList{QStringLiteral("mode=list"), UserCodeField(), QStringLiteral("page=1"),
                           QStringLiteral("scale=60000"), QStringLiteral("field=name"), QStringLiteral("keyword="),
                           QStringLiteral("toptree=T1"), QStringLiteral("midtree=T1B")}));
    EXPECT_EQ(List().rowCount(), 60);
    EXPECT_EQ(Numbers().first(), QStringLiteral("1"));
    EXPECT_EQ(Numbers().last(), QStringLiteral("60"));
    EXPECT_EQ(List().Value(0, TFrmAddresMng::GroupValue), QStringLiteral("고객>신규"));
    EXPECT_FALSE(book->ComboBoxPage->isVisible());
    EXPECT_FALSE(book->LabelPage->isVisible());
    EXPECT_EQ(book->LabelTotalCount->text(), QStringLiteral("전체 회원수 : 60 명"));

    // By phone within the top group only.
    Choose(book->ComboSubCategory, 0);
    book->ComboBoxSearchType->setCurrentIndex(1);
    book->EditSearchWord->setText(QStringLiteral("0102000002"));
    Search();
    EXPECT_EQ(LastFields(QStringLiteral("diary")),
              (QStringList{QStringLiteral("mode=list"), UserCodeField(), QStringLiteral("page=1"),
                           QStringLiteral("scale=60000"), QStringLiteral("field=phone"),
                           QStringLiteral("keyword=0102000002"), QStringLiteral("toptree=T1"),
                           QStringLiteral("midtree=")}));
    EXPECT_EQ(List().rowCount(), 6); // 20..29 of which 고객 holds i % 5 in 0, 1, 2

    // The first top entry again: no middle groups, and an ordinary search pages again.
    Choose(book->ComboMainCatergory, 0);
    EXPECT_EQ(book->ComboSubCategory->count(), 0);
    book->EditSearchWord->clear();
    book->ComboBoxSearchType->setCurrentIndex(0);
    Search();
    EXPECT_TRUE(LastFields(QStringLiteral("diary")).contains(QStringLiteral("scale=20")));
    EXPECT_TRUE(book->ComboBoxPage->isVisible());

    // The full load lists everything that matches the keyword, numbered from 1.
    book->EditSearchWord->setText(QStringLiteral("회원1"));
    // The full load uses the 60000 scale with the keyword typed, lists every match numbered from 1
    // and leaves the button's Tag property at 0.
    QTest::mouseClick(book->ButtonLoadAll, Qt::LeftButton);
    EXPECT_TRUE(LastFields(QStringLiteral("diary")).contains(QStringLiteral("scale=60000")));
    EXPECT_TRUE(LastFields(QStringLiteral("diary")).contains(QStringLiteral("keyword=회원1")));
    EXPECT_EQ(List().rowCount(), 100); // 회원100 .. 회원199
    EXPECT_EQ(Numbers().first(), QStringLiteral("1"));
    EXPECT_FALSE(book->ComboBoxPage->isVisible());
    EXPECT_EQ(book->ButtonLoadAll->property("Tag").toInt(), 0);

    // The refresh button asks for the top groups again.
    QTest::mouseClick(book->ButtonRefreshCategory, Qt::LeftButton);
    // The refresh makes the third group request, after the opening one and the one for the first
    // group's middle groups.
    EXPECT_EQ(server.RequestCount(QStringLiteral("group")), 3);
    EXPECT_EQ(book->ComboMainCatergory->count(), 4);
    EXPECT_EQ(Items(book->ComboSubCategory), QStringList{QStringLiteral("중분류")});
}

TEST_F(AddressBookTest, FailedListingShowsTheServiceMessage)
{
    Search();
    ASSERT_EQ(List().rowCount(), 20);
    // A server error on the listing request turns the next search into the network error toast and
    // an empty list, with the list view still showing.
    Service().setFault(QStringLiteral("diary"), devservice::Fault{devservice::FaultKind::Status500});
    Search();
    EXPECT_EQ(ToastText(), QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."));
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_TRUE(book->ListView->isVisible());
}

TEST_F(AddressBookTest, TickedContactsGoToTheGridWithinTheBalance)
{
    Search();
    // The select-all box ticks all twenty listed rows and a second click unticks them.
    QTest::mouseClick(book->CheckBoxAllSelect, Qt::LeftButton);
    EXPECT_EQ(book->CountChecked(), 20);
    QTest::mouseClick(book->CheckBoxAllSelect, Qt::LeftButton);
    EXPECT_EQ(book->CountChecked(), 0);

    for (int row : {1, 3, 5, 7})
        Tick(row);
    QTest::mouseClick(book->ImageSelect, Qt::LeftButton);
    // The ticked rows go to the grid in row order as "name=phone" lines, marked with the address
    // book source; afterwards the select button's Tag is 0, the list is enabled and the progress
    // panel is hidden.
    EXPECT_EQ(frame->GetRecipientLines(),
              (QStringList{ContactName(1) + u'=' + ContactPhone(1), ContactName(3) + u'=' + ContactPhone(3),
                           ContactName(5) + u'=' + ContactPhone(5), ContactName(7) + u'=' + ContactPhone(7)}));
    EXPECT_EQ(Grid().Cell(0, Col::SourceColumn), QStringLiteral("주소록"));
    EXPECT_EQ(Control<QLabel>("LabelSendCount")->text(), QStringLiteral("4건"));
    EXPECT_TRUE(ToastText().isEmpty());
    EXPECT_EQ(book->ImageSelect->Tag(), 0);
    EXPECT_TRUE(book->ListView->isEnabled());
    EXPECT_FALSE(book->PanelProcess->isVisible());
}

TEST_F(AddressBookTest, BeyondTheBalanceTheShortageCountsWhatWasNotAdded)
{
    Search();
    // Each case gives the money at 20 a message, the typed rows already in the grid, the rows
    // ticked, and the rows expected to be added and counted short.
    struct Case
    {
        const char* name;
        double money;      // at 20 won a message
        int alreadyHeld;   // typed rows in the grid before
        int ticked;
        int added;
        int shortage;
    };
    const Case cases[] = {
        {"nothing affordable", 0, 0, 2, 0, 2},
        {"three affordable, empty grid", 60, 0, 5, 3, 2},
        {"three affordable, one held", 60, 1, 5, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid is emptied before each case, so only this case's held rows count against the
        // balance.
        Grid().SetRowCount(0);
        Grid().ClearRow(0);
        for (int i = 0; i < c.alreadyHeld; ++i)
            frame->AddAddress(QStringLiteral("직접"), QStringLiteral("0109999000%1").arg(i), QStringLiteral("직접입력"), true);
        SetBalance(c.money, 20);
        List().SetAllChecked(false);
        for (int row = 0; row < c.ticked; ++row)
            Tick(row);
        HideToast();
        book->ImageSelectClick();
        // For example 60 at 20 a message covers 3; with one typed row held 2 more fit, and 5
        // ticked minus 2 added leaves 3 short.
        EXPECT_EQ(frame->GetAddressCount(), c.alreadyHeld + c.added);
        // The main window's own warning (nothing is left) joins the book's message.
        EXPECT_EQ(ToastText(), QStringLiteral("잔액이 부족합니다.\n\n[추가된 주소록:%1] [부족한 건수:%2]\n\n충전 후 이용바랍니다."
                                              "\n\n잔액이 부족합니다.\n하단 요금충전 버튼을 눌러 충전 후 이용바랍니다.")
                                   .arg(c.added)
                                   .arg(c.shortage));
        EXPECT_FALSE(book->PanelProcess->isVisible());
        EXPECT_TRUE(book->ListView->isVisible());
    }
}

TEST_F(AddressBookTest, EmptyingTheListAsksFirst)
{
    Search();
    // The hooked question box answers cancel: exactly one question, with its captions, and the
    // list is kept.
    answer = TFrmToast::kResultCancel;
    QTest::mouseClick(book->ImageCancel, Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().text, QStringLiteral("모든 연락처를 삭제하시겠습니까?"));
    EXPECT_EQ(questions.first().okCaption, QStringLiteral("전체 삭제(&A)"));
    EXPECT_EQ(questions.first().cancelCaption, QStringLiteral("취소(&C)"));
    EXPECT_EQ(List().rowCount(), 20);

    // Answering OK empties the listed rows only: the total label keeps its count and the service
    // still holds every contact.
    answer = TFrmToast::kResultOk;
    QTest::mouseClick(book->ImageCancel, Qt::LeftButton);
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_EQ(book->LabelTotalCount->text(), QStringLiteral("전체 회원수 : 300 명")); // totals stay
    EXPECT_EQ(int(Service().account(QStringLiteral("demo"))->contacts.size()), kContacts);
}

TEST_F(AddressBookTest, ExportWritesTheListedContactsToAWorkbook)
{
    // Exporting with nothing listed asks the user to load contacts first.
    QTest::mouseClick(book->ImageSaveExcel, Qt::LeftButton);
    EXPECT_EQ(ToastText(), QStringLiteral("저장하실 주소록을 불러와주시기 바랍니다."));
    HideToast();

    // The second top group holds 60 contacts, which a group search lists on one page.
    Choose(book->ComboMainCatergory, 2); // 거래처: 60 contacts on one page
    Search();
    ASSERT_EQ(List().rowCount(), 60);
    // A cancelled save dialog asks for a file name.
    AnswerSaveDialog(QString());
    QTest::mouseClick(book->ImageSaveExcel, Qt::LeftButton);
    EXPECT_EQ(ToastText(), QStringLiteral("저장하실 파일명을 입력해주세요."));
    HideToast();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name is given without a suffix and the workbook is written with .xlsx added.
    AnswerSaveDialog(dir.filePath(QStringLiteral("거래처")));
    QTest::mouseClick(book->ImageSaveExcel, Qt::LeftButton);
    const XlsxSheet sheet = ReadXlsx(dir.filePath(QStringLiteral("거래처.xlsx")));
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    // A header row plus one row per listed contact: 1 + 60 = 61.
    ASSERT_EQ(sheet.rows.size(), 61);
    EXPECT_EQ(sheet.rows.at(0), (QStringList{QStringLiteral("순번"), QStringLiteral("이름"), QStringLiteral("전화번호"),
                                             QStringLiteral("메모1"), QStringLiteral("메모2")}));
    // Contact 3 is the first of 거래처; its phone keeps its leading zero.
    EXPECT_EQ(sheet.rows.at(1).mid(0, 4),
              (QStringList{QStringLiteral("1"), ContactName(3), ContactPhone(3), QStringLiteral("메모4")}));
    // An empty memo stays an empty cell; the next contact's memo is written as it is.
    EXPECT_TRUE(sheet.rows.at(1).value(4).isEmpty());
    EXPECT_EQ(sheet.rows.at(2).value(4), QStringLiteral("비고"));
    EXPECT_EQ(sheet.rows.at(60).value(0), QStringLiteral("60"));
    EXPECT_EQ(sheet.rows.at(60).value(1), ContactName(298));
    EXPECT_TRUE(ToastText().isEmpty());
    // After the export there is no toast and the save button's Tag is back to 0.
    EXPECT_EQ(book->ImageSaveExcel->Tag(), 0);
}

TEST_F(AddressBookTest, KeysAndTheMemoWidthSetting)
{
    // Enter in the search-type box searches, making the first listing request.
    QTest::keyClick(book->ComboBoxSearchType, Qt::Key_Return);
    EXPECT_EQ(server.RequestCount(QStringLiteral("diary")), 1);
    QTest::keyClicks(book->EditSearchWord, QStringLiteral("abc"));
    // The delete-keyword button empties the keyword box, and Escape in it hides the book.
    QTest::mouseClick(book->ImageDeleteKeyWord, Qt::LeftButton);
    EXPECT_TRUE(book->EditSearchWord->text().isEmpty());
    QTest::keyClick(book->EditSearchWord, Qt::Key_Escape);
    EXPECT_FALSE(book->isVisible());

    // The book goes with a logout of its frame and leaves its memo column's width behind.
    book->ListView->setColumnWidth(6, 95);
    QPointer<TFrmAddresMng> gone = book;
    // Logout clears the frame's pointer and deletes the book with a deferred delete, so posted
    // DeferredDelete events are delivered before the QPointer is checked; the memo column's width
    // is stored under add_col_width.
    frame->ResetOnLogout();
    EXPECT_EQ(frame->m_addressBook, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("add_col_width"), QString()), QStringLiteral("95"));
}

TEST(AddressBookPlacementTest, BesideTheMainWindowOrCentredOverIt)
{
    // Each case gives the screen width, the main window's rectangle, the left the main window is
    // moved to (empty when it stays) and the book's top left.
    struct Case
    {
        int screenWidth;
        QRect main;
        std::optional<int> mainLeft;
        QPoint book;
    };
    const Case cases[] = {
        {1920, QRect(1200, 50, 800, 760), 100, QPoint(900, 50)}, // no room: the main window moves first
        {1920, QRect(200, 30, 920, 760), std::nullopt, QPoint(1120, 30)},
        {1280, QRect(100, 0, 920, 760), 100, QPoint(294, 0)}, // too narrow for both: centred
    };
    for (const Case& c : cases) {
        // 533 is the book's width, the same width the book opens with.
        const AddressBookPlacement place = PlaceAddressBook(c.screenWidth, c.main, 533);
        EXPECT_EQ(place.mainLeft, c.mainLeft) << c.screenWidth;
        EXPECT_EQ(place.bookTopLeft, c.book) << c.screenWidth;
    }
}

} // namespace
