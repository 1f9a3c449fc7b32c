/*
 * Tests the opt-out list window against the fixture's service: opening, paging, searching by date
 * and by number, adding, deleting, uploading a spreadsheet and exporting a page. SetUp makes the
 * window as program start does and opens it through the main window's button; TearDown clears the
 * file chooser and deletes the window before the fixture tears down. The helpers read three views
 * of the same data after each action: the list model's value columns, the service's stored entries
 * and the deciphered cache file. The fixture's request counts and last-sent fields tell whether a
 * click reached the service at all.
 */
#include "tests/recipients/ServiceListsFixture.h"

#include "app/Programstart.h"
#include "recipients/Checklistmodel.h"
#include "recipients/Denyutil.h"
#include "recipients/Excelutil.h"
#include "recipients/Filechoice.h"
#include "recipients/Formdeny.h"
#include "service/Inimodule.h"
#include "service/Responsegetdenylist.h"
#include "service/Textcipher.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"
#include "xls/XlsReader.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The toast expected whenever the service answers with a Status500 fault, whether the window was
// fetching, deleting or uploading.
const QString kNetworkError = QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요.");

// The opt-out window as program start makes it, opened from the main window's button.
class DenyWindowTest : public ServiceListsFixture
{
protected:
    void SetUp() override
    {
        ServiceListsFixture::SetUp();
        // A fatal failure in the fixture's SetUp leaves no main window or service to open from, so
        // no window is made.
        if (HasFatalFailure())
            return;
        // Made with no parent and kept in the global FrmDeny as well as in deny; TearDown deletes
        // it through the global and resets it to null.
        FrmDeny = new TFrmDeny(nullptr);
        deny = FrmDeny;
        // Opened by clicking the main window's button rather than by show(), so the tests cover
        // that path; the ASSERT failing in SetUp skips the test body.
        QTest::mouseClick(Control<PictureButton>("ImageDeny"), Qt::LeftButton);
        ASSERT_TRUE(deny->isVisible());
    }
    void TearDown() override
    {
        // The upload test sets a chooser that returns its temporary file; clearing it here keeps
        // that path from reaching later tests.
        FileChoice::SetChooser({});
        delete FrmDeny;
        FrmDeny = nullptr;
        ServiceListsFixture::TearDown();
    }

    CheckListModel& List() const { return *deny->Model(); }
    // Collects one value per model row, in row order; value is one of TFrmDeny's value indices
    // such as NumberValue or PhoneValue, not a view column.
    QStringList Column(int value) const
    {
        QStringList texts;
        for (int row = 0; row < List().rowCount(); ++row)
            texts.append(List().Value(row, value));
        return texts;
    }
    // Range(1, 3) gives "1", "2", "3" and an empty list when first is greater than last; page 3 of
    // 1,234 numbers at 500 a page is Range(1001, 1234).
    static QStringList Range(int first, int last)
    {
        QStringList numbers;
        for (int n = first; n <= last; ++n)
            numbers.append(QString::number(n));
        return numbers;
    }
    void Search() { QTest::mouseClick(deny->ImageSearch, Qt::LeftButton); }
    // Ticks through the model's check-state role on column 0, the same state IsChecked and
    // CheckedCount read.
    void Tick(int row) { List().setData(List().index(row, 0), Qt::Checked, Qt::CheckStateRole); }
    void TypeNumber(const QString& text)
    {
        deny->EditDenyNumber->setText(text);
        // Return in the add box is the add action; the tests then read the toast and what is left
        // in the box.
        QTest::keyClick(deny->EditDenyNumber, Qt::Key_Return);
    }

    QString CachePath() const { return DocumentsPath(DenyUtil::GetDenyListFileName()); }
    // The cache file's numbers, deciphered; fails the test on a line that does not decipher.
    QStringList CacheNumbers() const
    {
        QFile file(CachePath());
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no cache file";
            return {};
        }
        QStringList numbers;
        // The last line ending leaves an empty piece after the split, which is skipped; each line
        // must end in '\r' (CR LF endings), which is chopped before deciphering, and a DecryptText
        // result of 1 is taken as success.
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QByteArray plain;
            EXPECT_TRUE(line.endsWith('\r'));
            EXPECT_EQ(DecryptText(line.chopped(1), plain), 1);
            numbers.append(QString::fromLatin1(plain));
        }
        return numbers;
    }
    QStringList ServiceNumbers() const
    {
        QStringList numbers;
        // Reads the service's stored entries for the user "demo" directly, not through the window,
        // so a test can check what the service holds after a click.
        for (const devservice::OptOutEntry& e : Service().optOut(QStringLiteral("demo")))
            numbers.append(e.phone);
        return numbers;
    }
    // The whole list in the cache, as a filtered send leaves it.
    void DownloadCache()
    {
        DenyUtil util;
        // Must report Downloaded and leave every one of the kOptOuts numbers in the cache; the
        // delete tests need a full cache to see rows removed from it.
        ASSERT_EQ(util.RefreshDenyList(main), DenyUtil::Refresh::Downloaded);
        ASSERT_EQ(CacheNumbers().size(), kOptOuts);
    }

    TFrmDeny* deny = nullptr;
};

TEST_F(DenyWindowTest, OpensBesideTheMainWindowWithoutFetching)
{
    EXPECT_EQ(deny->windowTitle(), QStringLiteral("수신거부 목록관리"));
    EXPECT_EQ(deny->Label2->text(), QStringLiteral("수신거부 목록관리"));
    EXPECT_EQ(deny->size(), QSize(395, 670));
    // Beside the main window: same top edge.
    EXPECT_EQ(deny->y(), main->y());
    // No list request on opening; the list fills only after Search.
    EXPECT_EQ(server.RequestCount(QStringLiteral("denyphone")), 0);
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("없음"));
    EXPECT_EQ(Items(deny->ComboBoxPage), QStringList{QStringLiteral("번호정보 없음")});
    EXPECT_FALSE(deny->CheckBoxAllowSearchDate->isChecked());
    EXPECT_EQ(deny->DateTimePickerStart->date(), QDate::currentDate());
    EXPECT_EQ(deny->ImageAdd->CurrentPicture(), QStringLiteral("BTN_ADD_INPUT_NOR"));
    EXPECT_EQ(deny->ImageDelete->CurrentPicture(), QStringLiteral("BTN_MSG_DELETE_NOR"));
    EXPECT_EQ(deny->ImageSelectExcel->CurrentPicture(), QStringLiteral("BTN_ADD_EXCEL_NOR"));
    EXPECT_EQ(deny->ImageSaveExcel->CurrentPicture(), QStringLiteral("BTN_EXCEL_SAVE_NOR"));
    EXPECT_EQ(deny->ListView->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("등록날짜"));

    QTest::mouseClick(deny->ImageExit, Qt::LeftButton);
    EXPECT_FALSE(deny->isVisible());
}

TEST_F(DenyWindowTest, LogoutForgetsTheListedNumbers)
{
    Search();
    ASSERT_EQ(List().rowCount(), 500);
    // Logging out hides the window and empties the model, the total and the page box, so nothing
    // of the previous user stays.
    main->ImageLogoutClick(); // the next user logs in at once
    EXPECT_FALSE(deny->isVisible());
    EXPECT_EQ(List().rowCount(), 0) << "the next user of the program never sees them";
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("없음"));
    EXPECT_EQ(Items(deny->ComboBoxPage), QStringList{QStringLiteral("번호정보 없음")});
}

TEST_F(DenyWindowTest, PagesOfFiveHundredWithTheirTextsAndNumbers)
{
    Search();
    // A search with no word sends empty type and phone fields, page 1 and a scale of 500, with the
    // user code last.
    EXPECT_EQ(LastFields(QStringLiteral("denyphone")),
              (QStringList{QStringLiteral("mode=list"), QStringLiteral("type="), QStringLiteral("phone="),
                           QStringLiteral("page=1"), QStringLiteral("scale=500"), UserCodeField()}));
    ASSERT_EQ(List().rowCount(), 500);
    EXPECT_EQ(Column(TFrmDeny::NumberValue), Range(1, 500));
    // 1,234 numbers at 500 a page: the total is shown with a thousands separator and the page box
    // offers three pages.
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("1,234 명"));
    EXPECT_EQ(Items(deny->ComboBoxPage),
              (QStringList{QStringLiteral("1페이지"), QStringLiteral("2페이지"), QStringLiteral("3페이지")}));
    EXPECT_EQ(deny->ComboBoxPage->currentIndex(), 0);

    // Index 2 of the page box asks for page=3, which holds 1,234 - 1,000 = 234 rows.
    Choose(deny->ComboBoxPage, 2);
    EXPECT_TRUE(LastFields(QStringLiteral("denyphone")).contains(QStringLiteral("page=3")));
    EXPECT_EQ(Column(TFrmDeny::NumberValue), Range(1001, 1234));
    EXPECT_EQ(deny->ComboBoxPage->currentIndex(), 2);
    // The page in memory is what the window asked for.
    EXPECT_EQ(ProtocolModule->denyList->phones.size(), 234);

    // Searching from page 3 shows page 1 again.
    Search();
    EXPECT_TRUE(LastFields(QStringLiteral("denyphone")).contains(QStringLiteral("page=1")));
    EXPECT_EQ(deny->ComboBoxPage->currentIndex(), 0);
    EXPECT_EQ(Column(TFrmDeny::NumberValue), Range(1, 500));

    // By registration date: two days of the 28.
    deny->CheckBoxAllowSearchDate->setChecked(true);
    // With the date box ticked, datetype, sdate and edate go between scale and the user code;
    // those two days give 90 rows on one page.
    deny->DateTimePickerStart->setDate(QDate(2026, 11, 1));
    deny->DateTimePickerEnd->setDate(QDate(2026, 11, 2));
    Search();
    EXPECT_EQ(LastFields(QStringLiteral("denyphone")),
              (QStringList{QStringLiteral("mode=list"), QStringLiteral("type="), QStringLiteral("phone="),
                           QStringLiteral("page=1"), QStringLiteral("scale=500"), QStringLiteral("datetype=regdate"),
                           QStringLiteral("sdate=2026-11-01"), QStringLiteral("edate=2026-11-02"), UserCodeField()}));
    EXPECT_EQ(List().rowCount(), 90);
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("90 명"));
    EXPECT_EQ(Items(deny->ComboBoxPage), QStringList{QStringLiteral("1페이지")});
    const QStringList dates = Column(TFrmDeny::DateValue);
    // Plain string comparison works here because the dates are in yyyy-MM-dd form.
    EXPECT_TRUE(std::all_of(dates.cbegin(), dates.cend(),
                            [](const QString& date) { return date < QStringLiteral("2026-11-03"); }));

    // By number, with Enter in the search box.
    deny->CheckBoxAllowSearchDate->setChecked(false);
    // The blanks around the word are trimmed before it is sent as phone.
    deny->EditSearchWord->setText(QStringLiteral(" 01050000123 "));
    QTest::keyClick(deny->EditSearchWord, Qt::Key_Return);
    EXPECT_TRUE(LastFields(QStringLiteral("denyphone")).contains(QStringLiteral("phone=01050000123")));
    EXPECT_EQ(Column(TFrmDeny::PhoneValue), QStringList{OptOutPhone(123)});
    EXPECT_EQ(List().Value(0, TFrmDeny::CodeValue), QStringLiteral("N124"));
    // A search that finds its number shows no toast.
    EXPECT_TRUE(ToastText().isEmpty());

    deny->EditSearchWord->setText(QStringLiteral("01099999999"));
    Search();
    // A search with no match shows the toast, empties the list, shows "0 명" and puts back the
    // empty-page entry.
    EXPECT_EQ(ToastText(), QStringLiteral("수신거부 번호 목록이 없습니다."));
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_EQ(Items(deny->ComboBoxPage), QStringList{QStringLiteral("번호정보 없음")});
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("0 명"));
}

TEST_F(DenyWindowTest, FailedFetchShowsWhyAndKeysOfTheSearchBox)
{
    // A fault with no times set fails every request until clearFaults.
    Service().setFault(QStringLiteral("denyphone"), devservice::Fault{devservice::FaultKind::Status500});
    Search();
    EXPECT_EQ(ToastText(), kNetworkError);
    EXPECT_EQ(List().rowCount(), 0);
    Service().clearFaults();
    HideToast();

    // Enter searches only with a word; Escape empties the box, then closes the window.
    const int before = server.RequestCount(QStringLiteral("denyphone"));
    // Return with an empty search box sends nothing, so the request count stays the same.
    QTest::keyClick(deny->EditSearchWord, Qt::Key_Return);
    EXPECT_EQ(server.RequestCount(QStringLiteral("denyphone")), before);
    deny->EditSearchWord->setText(QStringLiteral("0105"));
    // The first Escape only empties the box; the second, on an empty box, closes the window.
    QTest::keyClick(deny->EditSearchWord, Qt::Key_Escape);
    EXPECT_TRUE(deny->EditSearchWord->text().isEmpty());
    EXPECT_TRUE(deny->isVisible());
    QTest::keyClick(deny->EditSearchWord, Qt::Key_Escape);
    EXPECT_FALSE(deny->isVisible());
}

TEST_F(DenyWindowTest, AddingChecksTheNumberThenAsksTheService)
{
    Search();
    struct Refusal
    {
        const char* typed;
        const char* message;
        const char* left; // what stays in the box
    };
    // Too short or blank input keeps its text in the box; a wrong prefix or anything but digits
    // empties it. A trailing blank counts as a non-digit here, unlike in the search box.
    const Refusal refusals[] = {
        {"0101234", "먼저 추가하실 수신번호를 입력해주세요.(전화번호 8자리 이상 입력)", "0101234"},
        {"         ", "먼저 추가하실 수신번호를 입력해주세요.(전화번호 8자리 이상 입력)", "         "},
        {"0212345678", "잘못된 번호입니다. 다시 입력하여 주십시요.", ""},
        {"010-1234-5678", "숫자 입력만 해주세요.", ""},
        {"01012345678 ", "숫자 입력만 해주세요.", ""},
    };
    const int listRequests = server.RequestCount(QStringLiteral("denyphone"));
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.typed);
        HideToast();
        TypeNumber(QString::fromUtf8(r.typed));
        EXPECT_EQ(ToastText(), QString::fromUtf8(r.message));
        EXPECT_EQ(deny->EditDenyNumber->text(), QString::fromUtf8(r.left));
    }
    // No refusal reached the service.
    EXPECT_EQ(server.RequestCount(QStringLiteral("denyphone")), listRequests);

    // An 11-digit 070 number passes; the new row follows the page with its code.
    HideToast();
    // The add request carries mode=add, the user code and the number, in that order.
    TypeNumber(QStringLiteral("07012345678"));
    EXPECT_EQ(LastFields(QStringLiteral("denyphone")),
              (QStringList{QStringLiteral("mode=add"), UserCodeField(), QStringLiteral("phone=07012345678")}));
    EXPECT_EQ(ToastText(), QStringLiteral("수신거부 번호를 추가 하였습니다."));
    ASSERT_TRUE(ServiceNumbers().contains(QStringLiteral("07012345678")));
    QString code;
    // The code the service gave the new entry, to compare with the row the window appends.
    for (const devservice::OptOutEntry& e : Service().optOut(QStringLiteral("demo")))
        if (e.phone == QLatin1String("07012345678"))
            code = e.denycode;
    ASSERT_EQ(List().rowCount(), 501);
    // The row is appended at index 500 with the next sequence number 501, "방금" in the date column
    // and the service's code; the total goes from 1,234 to 1,235.
    EXPECT_EQ(List().Values(500), (QStringList{QStringLiteral("501"), QStringLiteral("07012345678"),
                                                QStringLiteral("방금"), code}));
    EXPECT_TRUE(deny->EditDenyNumber->text().isEmpty());
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("1,235 명"));
    // No cache was downloaded in this test, so the file must still not exist after adding.
    EXPECT_FALSE(QFile::exists(CachePath())); // adding leaves the cache alone

    // The service refuses a number it holds: its message, and the box keeps the number.
    HideToast();
    // The service refuses the number it already holds: its message is shown, the box keeps the
    // number and no row is added.
    TypeNumber(QStringLiteral("07012345678"));
    EXPECT_EQ(ToastText(), QStringLiteral("이미 등록된 수신거부 번호입니다."));
    EXPECT_EQ(deny->EditDenyNumber->text(), QStringLiteral("07012345678"));
    EXPECT_EQ(List().rowCount(), 501);

    QTest::keyClick(deny->EditDenyNumber, Qt::Key_Escape);
    EXPECT_TRUE(deny->EditDenyNumber->text().isEmpty());
    QTest::keyClick(deny->EditDenyNumber, Qt::Key_Escape);
    EXPECT_FALSE(deny->isVisible());
}

TEST_F(DenyWindowTest, ConfirmedDeleteLeavesTheListAndTheCache)
{
    // A full cache is downloaded first so that the deleted numbers can be checked as gone from it.
    DownloadCache();
    Search();
    // With nothing ticked, a toast asks for ticks and no delete request goes out.
    QTest::mouseClick(deny->ImageDelete, Qt::LeftButton);
    EXPECT_EQ(ToastText(), QStringLiteral("삭제하실 수신거부 번호를 체크후 재 시도 바랍니다."));
    EXPECT_FALSE(LastFields(QStringLiteral("denyphone")).contains(QStringLiteral("mode=delete")));
    HideToast();

    const QStringList gone{List().Value(0, TFrmDeny::PhoneValue), List().Value(2, TFrmDeny::PhoneValue)};
    const QString firstCode = List().Value(0, TFrmDeny::CodeValue);
    const QString thirdCode = List().Value(2, TFrmDeny::CodeValue);
    Tick(0);
    Tick(2);
    // Rows 0 and 2 ticked: row 2's code is sent as denycode[0] and row 0's as denycode[1].
    QTest::mouseClick(deny->ImageDelete, Qt::LeftButton);
    // The ticked row nearest the bottom goes first.
    EXPECT_EQ(LastFields(QStringLiteral("denyphone")),
              (QStringList{QStringLiteral("mode=delete"), UserCodeField(), QStringLiteral("denycode[0]=") + thirdCode,
                           QStringLiteral("denycode[1]=") + firstCode}));
    EXPECT_EQ(ToastText(), QStringLiteral("수신거부 번호를 삭제 하였습니다."));
    // 500 - 2 = 498 rows and a total of 1,232; the service and the cache each lose the same two
    // numbers, and the other numbers stay in the cache.
    ASSERT_EQ(List().rowCount(), 498);
    EXPECT_FALSE(Column(TFrmDeny::PhoneValue).contains(gone.at(0)));
    EXPECT_FALSE(Column(TFrmDeny::PhoneValue).contains(gone.at(1)));
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("1,232 명"));
    EXPECT_EQ(ServiceNumbers().size(), kOptOuts - 2);

    const QStringList cached = CacheNumbers();
    EXPECT_EQ(cached.size(), kOptOuts - 2);
    EXPECT_FALSE(cached.contains(gone.at(0)));
    EXPECT_FALSE(cached.contains(gone.at(1)));
    EXPECT_TRUE(cached.contains(OptOutPhone(500)));
    // The window is no longer busy once the delete has finished.
    EXPECT_FALSE(deny->IsBusy());
}

TEST_F(DenyWindowTest, RefusedDeleteKeepsRowsAndCache)
{
    DownloadCache();
    Search();
    QFile file(CachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    Tick(1);
    devservice::Fault fault{devservice::FaultKind::Status500};
    // times = 1 fails only the next request, so the second click below succeeds.
    fault.times = 1;
    Service().setFault(QStringLiteral("denyphone"), fault);
    QTest::mouseClick(deny->ImageDelete, Qt::LeftButton);
    EXPECT_EQ(ToastText(), kNetworkError);
    EXPECT_EQ(List().rowCount(), 500);
    EXPECT_TRUE(List().IsChecked(1));
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("1,234 명"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A refused delete leaves the cache byte for byte as it was, keeps the row and its tick, and
    // leaves the total unchanged.
    EXPECT_EQ(file.readAll(), before);
    file.close();
    EXPECT_EQ(ServiceNumbers().size(), kOptOuts);

    // The same rows again, now confirmed.
    HideToast();
    QTest::mouseClick(deny->ImageDelete, Qt::LeftButton);
    // The tick kept from the refused attempt deletes the same row: 499 rows and one number fewer
    // in the cache.
    EXPECT_EQ(List().rowCount(), 499);
    EXPECT_EQ(CacheNumbers().size(), kOptOuts - 1);
}

TEST_F(DenyWindowTest, DeleteWithoutACacheWritesNone)
{
    ASSERT_FALSE(QFile::exists(CachePath()));
    Search();
    // The select-all box ticks all 500 rows of the page.
    QTest::mouseClick(deny->CheckBoxAllSelect, Qt::LeftButton);
    EXPECT_EQ(List().CheckedCount(), 500);
    QTest::mouseClick(deny->ImageDelete, Qt::LeftButton);
    EXPECT_EQ(ToastText(), QStringLiteral("수신거부 번호를 삭제 하였습니다."));
    EXPECT_EQ(List().rowCount(), 0);
    // Deleting the whole first page leaves 1,234 - 500 = 734 numbers on two pages, and the
    // select-all box is unticked again.
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("734 명"));
    EXPECT_EQ(Items(deny->ComboBoxPage), (QStringList{QStringLiteral("1페이지"), QStringLiteral("2페이지")}));
    EXPECT_FALSE(deny->CheckBoxAllSelect->isChecked());
    // A page is not the whole list: written as the cache it would pass for complete.
    EXPECT_FALSE(QFile::exists(CachePath()));
}

TEST_F(DenyWindowTest, SpreadsheetUploadReportsAndOffersTheList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("numbers.csv"));
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // A title line, seven new numbers, two numbers the service already holds and a landline. The
    // report counts ten, so the title line is not counted; the duplicates and the landline are the
    // three failures.
    QByteArray text = "수신거부 번호\r\n";
    for (int i = 0; i < 7; ++i)
        text += "0106000000" + QByteArray::number(i) + "\r\n";
    text += OptOutPhone(0).toLatin1() + "\r\n" + OptOutPhone(1).toLatin1() + "\r\n0212345678\r\n";
    csv.write(text);
    csv.close();
    // The chooser returns the file's path without showing a dialog.
    FileChoice::SetChooser([path](const QString&, const QString&) { return path; });

    // Cancelling the question skips the fetch, but the upload has already gone through: the
    // service holds seven more numbers.
    answer = TFrmToast::kResultCancel;
    QTest::mouseClick(deny->ImageSelectExcel, Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().text,
              QStringLiteral("수신거부 엑셀 파일 전송에 성공 하였습니다.\n[전체 개수 : 10건]\n[등록실패 건수 : 3건]\n"
                             "[등록성공 건수 : 7건]\n\n수신거부 목록을 불러오시겠습니까?"));
    EXPECT_EQ(questions.first().okCaption, QStringLiteral("지금 불러오기(&A)"));
    EXPECT_EQ(questions.first().cancelCaption, QStringLiteral("취소(&C)"));
    EXPECT_EQ(List().rowCount(), 0); // cancelled: nothing fetched
    EXPECT_EQ(ServiceNumbers().size(), kOptOuts + 7);
    EXPECT_TRUE(QFile::exists(path)); // the user's file stays

    // Uploaded again (nothing new now) and the list fetched.
    answer = TFrmToast::kResultOk;
    QTest::mouseClick(deny->ImageSelectExcel, Qt::LeftButton);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions.last().text.contains(QStringLiteral("[등록성공 건수 : 0건]")));
    EXPECT_EQ(List().rowCount(), 500);
    EXPECT_EQ(deny->LabelTotalCount->text(), QStringLiteral("1,241 명"));
    EXPECT_EQ(deny->ComboBoxPage->currentIndex(), 0);

    // A refused upload shows the service's message.
    Service().setFault(QStringLiteral("denyphone"), devservice::Fault{devservice::FaultKind::Status500});
    QTest::mouseClick(deny->ImageSelectExcel, Qt::LeftButton);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(ToastText(), kNetworkError);
}

TEST_F(DenyWindowTest, ExportWritesTheShownPageToAWorkbook)
{
    // Exporting before any list is fetched is refused with a toast.
    QTest::mouseClick(deny->ImageSaveExcel, Qt::LeftButton);
    EXPECT_EQ(ToastText(), QStringLiteral("저장하실 수신거부목록을 불러와주시기 바랍니다."));
    HideToast();

    Search();
    QString saveTo;
    // Stands in for the save dialog: it fails the test if any other dialog comes up, rejects while
    // saveTo is empty and otherwise selects saveTo and accepts.
    onDialog = [&saveTo](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files) {
            ADD_FAILURE() << "another window came up";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(files->windowTitle(), QStringLiteral("엑셀저장"));
        if (saveTo.isEmpty())
            return int(QDialog::Rejected);
        files->selectFile(saveTo);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(deny->ImageSaveExcel, Qt::LeftButton);
    // A rejected save dialog gives this toast.
    EXPECT_EQ(ToastText(), QStringLiteral("저장하실 파일명을 입력해주세요."));
    HideToast();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Saved with no extension; the workbook is read back as deny.xls, so the save adds the
    // extension.
    saveTo = dir.filePath(QStringLiteral("deny"));
    QTest::mouseClick(deny->ImageSaveExcel, Qt::LeftButton);
    EXPECT_TRUE(ToastText().isEmpty());
    XlsKit::XlsFirstSheet sheet;
    QString error;
    ASSERT_TRUE(XlsKit::XlsReader::ReadFile(dir.filePath(QStringLiteral("deny.xls")), &sheet, &error))
        << error.toStdString();
    // One title row plus the 500 rows of the shown page.
    ASSERT_EQ(sheet.rowCount, 501);
    EXPECT_EQ(sheet.Line(0), QStringLiteral("순번\t수신거부 번호\t등록날짜"));
    EXPECT_EQ(sheet.Line(1), QStringLiteral("1\t") + List().Value(0, TFrmDeny::PhoneValue) + u'\t' +
                                 List().Value(0, TFrmDeny::DateValue));
    EXPECT_EQ(sheet.Cell(500, 0), QStringLiteral("500"));
    // The phone cell still starts with 0, so it is not stored as a plain number.
    EXPECT_TRUE(sheet.Cell(500, 1).startsWith(QStringLiteral("0105"))); // the leading zero stays
}

} // namespace
