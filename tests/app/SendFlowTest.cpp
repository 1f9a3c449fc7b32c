/*
 * Drives the main send window end to end through the fixture. Each test picks a send type, fills
 * the memo and recipients and clicks the send button. It then checks the questions asked, the jobs
 * the fake service received, the toast text, the balance label and any leftover send files. The
 * fixture's questions list, answer value and onQuestion hook script each confirmation, and
 * Service() records requests and can be told to fail an endpoint. MergeFieldQuestionTest adds the
 * real merge tab, fed a workbook from a temporary folder through the file dialog, and
 * FilteredSendTest seeds an opt-out list on the service.
 */
#include "tests/app/SendWindowFixture.h"

#include "tests/common/FakeMergeFrame.h"
#include "widgets/Formtoast.h"

#include "app/Composerules.h"
#include "app/Mainmenuselector.h"
#include "app/Sendflow.h"
#include "service/Inimodule.h"
#include "service/Responsesendmsg.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform/TrayIcon.h"
#include "recipients/Frameexcelpaste.h"
#include "recipients/Frameexcelsendmode.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>

namespace {

// Separator the expected request body puts between groups of header fields: a comma, six tabs and
// three spaces, matched exactly.
const QString kSeparator = QStringLiteral(",\t\t\t\t\t\t   ");

// Records the balloons instead of showing them.
class RecordingTray : public ITrayIcon
{
public:
    using ITrayIcon::ITrayIcon;
    // Always reports itself available; showing and hiding the icon do nothing under test.
    bool IsAvailable() const override { return true; }
    void Show(const QIcon&, const QString&) override {}
    void Hide() override {}
    void ShowBalloon(const QString& title, const QString& text, int msecs) override
    {
        balloons.append({title, text, msecs});
    }
    // One recorded balloon: title, text and the display time in milliseconds passed to
    // ShowBalloon.
    struct Balloon
    {
        QString title, text;
        int msecs;
    };
    QList<Balloon> balloons;
};

class SendFlowTest : public SendWindowFixture
{
protected:
    // What entering the memo does, without depending on which window a message box left
    // active.
    void Compose(const QString& text)
    {
        // The placeholder state is cleared first because a send whose memo holds only the
        // placeholder stops with the empty-message toast.
        main->ClearMemoPlaceholder();
        Control<QPlainTextEdit>("MemoContents")->setPlainText(text);
    }

    // A real mouse click on the picture button, so the send starts through the button as a user's
    // click would.
    void Send() { QTest::mouseClick(Control<PictureButton>("btnSendMsg"), Qt::LeftButton); }

    // Nothing went to the service and the window is ready for the next try.
    void ExpectNothingSent()
    {
        EXPECT_TRUE(Service().sendJobs().isEmpty());
        EXPECT_TRUE(Control<PictureButton>("btnSendMsg")->isEnabled());
        // No send file may be left behind after a stopped attempt.
        EXPECT_TRUE(SendFilesLeft().isEmpty());
    }

    // Tests match a substring of the label, such as "500,000", rather than its whole text.
    QString Balance() const { return Control<QLabel>("LabelUserCashInfo")->text(); }
};

TEST_F(SendFlowTest, SmsToTwoRecipientsArrivesAsDesignedAndIsCharged)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    Compose(QStringLiteral("안녕 \"고객\"님\nABC\\"));
    SetRecipients({QStringLiteral("김철수=010-1234-5678"), QStringLiteral("Lee \"J\"=01098765432")});
    // The account starts at 500,000; this two-recipient SMS must bring it to 499,960, that is 20
    // per SMS recipient.
    ASSERT_TRUE(Balance().contains(QStringLiteral("500,000")));

    Send();

    // Exactly one question: the confirmation, listing type, count and sender number.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().text,
              QStringLiteral("[발송 유형 : 단문메시지]\n[발송 개수 : 2건]\n[보내는 사람 번호 : 0212345678]\n"
                             "\n\n위 내용으로 메시지를 발송하시겠습니까?"));
    EXPECT_EQ(questions.first().notice, SendFlowRules::ImportantText());

    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    const devservice::SendJob& job = jobs.first();
    // The body must match character for character. Recipient arrays come first, then the header
    // fields in groups joined by kSeparator. Quotes in names and memo are escaped with a
    // backslash, dashes leave the phone numbers and the memo's newline stays a raw newline. The
    // memo's trailing backslash arrives as U+FFE6.
    const QString expected =
        QStringLiteral("{\"msgcontents\":[],\"name\":[\"김철수\",\"Lee \\\"J\\\"\"],\"musercode\":[],"
                       "\"phone\":[\"01012345678\",\"01098765432\"],")
        + QStringLiteral("\"usercode\":\"QU10001\",\"msgtype\":\"1\",\"sendernum\":\"0212345678\"") + kSeparator
        + QStringLiteral("\"msgtitle\":\"\",\"imgfilename\":\"\",\"reservcheck\":\"\"") + kSeparator
        + QStringLiteral("\"reservdate\":\"\",\"reservhour\":\"\",\"reservmin\":\"\"") + kSeparator
        + QStringLiteral("\"sendMsgYN\":\"\",\"reservationYN\":\"\",\"useCallmsgYN\":\"\"") + kSeparator
        + QStringLiteral("\"sendALLYn\":\"\",\"address\":\"\",\"latitude\":\"\"") + kSeparator
        + QStringLiteral("\"longitude\":\"\",\"usepush\":\"\",\"msgcontent\":\"안녕 \\\"고객\\\"님\nABC\uFFE6\"")
        + kSeparator + QStringLiteral("\"splitcheck\":\"\",\"splitmin\":\"\",\"splitman\":\"\",\"allowphone\":\"N\"}");
    EXPECT_EQ(QString::fromUtf8(job.plainText), expected);
    EXPECT_EQ(job.names, (QStringList{QStringLiteral("김철수"), QStringLiteral("Lee \"J\"")}));
    // denyoption is N here because no opt-out setting is on; the filtered tests expect Y.
    EXPECT_TRUE(job.fields.contains({QStringLiteral("denyoption"), QStringLiteral("N")}));

    EXPECT_EQ(ToastText(), QStringLiteral("메시지 전송에 성공하였습니다.\n\n[발송건수 : 2건] [실패건수 : 0건]\n"
                                          "[잘못된번호 건수 : 0건] [수신거부된 건수 : 0건]\n"
                                          "[중복번호 건수: 0] [금칙어 내용:검출안됨]"));
    // The balance is updated from the send's result: 500,000 minus 2 × 20.
    EXPECT_TRUE(Balance().contains(QStringLiteral("499,960"))) << Balance().toStdString();
    EXPECT_TRUE(SendFilesLeft().isEmpty());
    EXPECT_TRUE(Control<PictureButton>("btnSendMsg")->isEnabled());
}

TEST_F(SendFlowTest, ReservedLmsCarriesTitleReservationAndSplit)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    Compose(QStringLiteral("장문 내용"));
    // The title is entered with blanks around it; the header must carry it trimmed.
    Control<QLineEdit>("EditTitle")->setText(QStringLiteral("  제목  "));
    SetRecipients({QStringLiteral("홍길동=01011112222")});
    Control<QCheckBox>("CheckBoxReserved")->setChecked(true);
    const QDate tomorrow = QDate::currentDate().addDays(1);
    Control<QDateEdit>("DateTimePicker")->setDate(tomorrow);
    // The hour box's index is the hour, so 13 shows in the question as 1 in the afternoon; index 5
    // is minute 05, sent zero-padded.
    Control<QComboBox>("ComboBoxHour")->setCurrentIndex(13);
    Control<QComboBox>("ComboBoxMinute")->setCurrentIndex(5);
    Control<QCheckBox>("CheckBoxSplit")->setChecked(true);

    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().text.contains(QStringLiteral("예약발송 설정 : ")
                                                    + tomorrow.toString(QStringLiteral("yyyy-MM-dd"))
                                                    + QStringLiteral(" 오후 1시 05분\n")));
    // Ticking the split box alone gives 10 minutes and 1000 recipients per batch, in the question
    // and in the header.
    EXPECT_TRUE(questions.first().text.contains(QStringLiteral("분할발송 설정 :  10 분마다 1000명에게 발송함\n")));

    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    const auto& header = jobs.first().header;
    EXPECT_EQ(header.value(QStringLiteral("msgtype")), QStringLiteral("2"));
    EXPECT_EQ(header.value(QStringLiteral("msgtitle")), QStringLiteral("제목"));
    EXPECT_EQ(header.value(QStringLiteral("reservcheck")), QStringLiteral("Y"));
    EXPECT_EQ(header.value(QStringLiteral("reservdate")), tomorrow.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(header.value(QStringLiteral("reservhour")), QStringLiteral("13"));
    EXPECT_EQ(header.value(QStringLiteral("reservmin")), QStringLiteral("05"));
    EXPECT_EQ(header.value(QStringLiteral("splitcheck")), QStringLiteral("Y"));
    EXPECT_EQ(header.value(QStringLiteral("splitmin")), QStringLiteral("10"));
    EXPECT_EQ(header.value(QStringLiteral("splitman")), QStringLiteral("1000"));
    // One LMS recipient costs 50: 500,000 becomes 499,950.
    EXPECT_TRUE(Balance().contains(QStringLiteral("499,950"))) << Balance().toStdString();
}

TEST_F(SendFlowTest, ASecondSendCommandWhileOneRunsDoesNothing)
{
    Compose(QStringLiteral("한 번만"));
    SetRecipients({QStringLiteral("김=01012345678")});
    bool disabledWhileAsking = false;
    // The hook runs while the first send waits on its confirmation: the button must already be
    // disabled, and the nested command must neither ask again nor add a job.
    onQuestion = [this, &disabledWhileAsking](TFrmToast&) {
        disabledWhileAsking = !Control<PictureButton>("btnSendMsg")->isEnabled();
        // The push frame's own send button calls the same command while the first run
        // waits in its question.
        main->btnSendMsgClick();
        return TFrmToast::kResultOk;
    };
    Send();
    EXPECT_TRUE(disabledWhileAsking);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(Service().sendJobs().size(), 1);
    // Once the first run ends, the button is enabled again.
    EXPECT_TRUE(Control<PictureButton>("btnSendMsg")->isEnabled());
}

TEST_F(SendFlowTest, ReservedSendWithAutoSaveStoresTheTextAndShowsTheBalloon)
{
    auto* tray = new RecordingTray(main);
    main->SetTrayIcon(tray);
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    Compose(QStringLiteral("보관할 \"내용\"\n둘째 줄"));
    Control<QLineEdit>("EditTitle")->setText(QStringLiteral("보관 제목"));
    SetRecipients({QStringLiteral("김=01012345678")});
    Control<QCheckBox>("CheckBoxReserved")->setChecked(true);
    Control<QDateEdit>("DateTimePicker")->setDate(QDate::currentDate().addDays(2));
    // Auto-save stores the memo and title under the account demo, and the toast ends with the
    // auto-saved line.
    Control<QCheckBox>("CheckBoxAutoSaveMsg")->setChecked(true);
    Send();

    ASSERT_EQ(Service().sendJobs().size(), 1);
    EXPECT_TRUE(ToastText().endsWith(SendFlowRules::AutoSavedLine())) << ToastText().toStdString();
    bool saved = false;
    for (const auto& message : Service().savedMessages(QStringLiteral("demo")))
        saved = saved || (message.content == QStringLiteral("보관할 \"내용\"\n둘째 줄") && message.title == QStringLiteral("보관 제목"));
    EXPECT_TRUE(saved);
    ASSERT_EQ(tray->balloons.size(), 1);
    EXPECT_EQ(tray->balloons.first().title, QStringLiteral("퀼론 알림"));
    EXPECT_EQ(tray->balloons.first().text, SendFlowRules::ReservedBalloonText(true));
    // The reserved-send balloon is shown for 53 seconds.
    EXPECT_EQ(tray->balloons.first().msecs, 53000);
}

TEST_F(SendFlowTest, SendFileThatCannotBeEncryptedStopsBeforeTheUpload)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    Compose(QStringLiteral("내용"));
    SetRecipients({QStringLiteral("김=01012345678")});
    // A key too short to encrypt the send file must stop the send before any sendmsg request,
    // leaving balance and send files untouched.
    ProtocolModule->login->aeskey = QStringLiteral("short");
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::SendFileFailedText());
    ExpectNothingSent();
    EXPECT_TRUE(RequestsTo(QStringLiteral("sendmsg")).isEmpty());
    EXPECT_TRUE(Balance().contains(QStringLiteral("500,000")));
}

TEST_F(SendFlowTest, MergeSendCarriesEachRecipientsTextAndNeedsAReceiverColumn)
{
    FakeMergeFrame* merge = nullptr;
    // The factory hands the window a fake merge frame, captured here so the test can set its rows,
    // receiver column and duplicate flag.
    main->m_frameDockManager.SetExcelSendModeFrameFactory([&merge](QWidget* owner) {
        merge = new FakeMergeFrame(owner);
        return merge;
    });
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    main->m_menuSelector.SelectSendTab(SendTab::ExcelMerge);
    ASSERT_NE(merge, nullptr);
    // Row 2 holds no mobile number: the recipients are rows 1 and 3, each with its own values.
    merge->SetRows({{QStringLiteral("이름"), QStringLiteral("휴대폰"), QStringLiteral("금액")},
                    {QStringLiteral("김철수"), QStringLiteral("010-1234-5678"), QStringLiteral("5,000")},
                    {QStringLiteral("박민수"), QStringLiteral("없음"), QStringLiteral("9,999")},
                    {QStringLiteral("이영희"), QStringLiteral("01098765432"), QString()}});
    *main->m_excelColumnList = QStringList{QStringLiteral("1=<이름>"), QStringLiteral("2=<금액>")};
    // The column list maps columns 1 and 2 to the memo's two fields, and the memo uses both.
    Compose(QStringLiteral("<이름>님\n<금액>원"));

    // No receiver column is chosen yet, so the send stops with its toast and nothing goes out.
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::NoReceiverColumnText());
    ExpectNothingSent();

    // Column 1 is the mobile column. Each recipient gets the memo with its own row's values, and
    // the third row's empty amount leaves its field unreplaced. The header keeps the unmerged
    // memo. Setting duplicates shows up as allowphone Y.
    merge->receiver = 1;
    merge->duplicates = true;
    Send();
    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().msgcontents,
              (QStringList{QStringLiteral("김철수님\n5,000원"), QStringLiteral("이영희님\n<금액>원")}));
    EXPECT_EQ(jobs.first().header.value(QStringLiteral("msgcontent")), QStringLiteral("<이름>님\n<금액>원"));
    EXPECT_EQ(jobs.first().phones, (QStringList{QStringLiteral("01012345678"), QStringLiteral("01098765432")}));
    EXPECT_TRUE(jobs.first().fields.contains({QStringLiteral("allowphone"), QStringLiteral("Y")}));
}

// ---------------------------------------------------------------------------------------
// Merge fields left in the memo, with the real merge tab: its workbook chosen in the open
// dialog, its column boxes ticked, its clear button and the tab pictures clicked.

class MergeFieldQuestionTest : public SendFlowTest
{
public:
    // The user's steps, which the cases below take too.

    // Loads a workbook of these lines into the merge tab, which it shows first.
    void LoadWorkbook(const QString& name, const QByteArray& lines)
    {
        // The path is kept in the member that SetUp's dialog callback returns, so the next open
        // dialog picks this file.
        workbook = folder.filePath(name);
        QFile file(workbook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
        file.close();
        ClickTab("ImageTabExcepMerge");
        merge = qobject_cast<TFrameExcelSendMode*>(main->m_frameDockManager.ExcelSendModeFrame());
        ASSERT_NE(merge, nullptr);
        // The select picture opens the file dialog, which is answered with the workbook; a filled
        // receiver list shows that the file loaded.
        QTest::mouseClick(merge->ImageSelectExcel, Qt::LeftButton);
        ASSERT_GT(merge->ComboBoxSelectRecvNum->count(), 0);
        // The toast is hidden so that later ToastText checks see only what the send shows.
        HideToast();
    }

    void TickColumn(int column)
    {
        QCheckBox* box = merge->ColumnCheckBoxes().value(column);
        ASSERT_NE(box, nullptr);
        // Clicked near the left edge at mid-height, then checked, so the tick really took effect.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
    }

    // Opens the receiver list and picks the entry with the keyboard, as a user does.
    void ChooseReceiver(int index)
    {
        ChooseFromList(*merge->ComboBoxSelectRecvNum, index);
        HideToast();
    }

    void ClickTab(const char* picture) { QTest::mouseClick(Control<PictureButton>(picture), Qt::LeftButton); }
    void ClearMergeTab() { QTest::mouseClick(merge->ImageClear, Qt::LeftButton); }

    // The paste tab with one row pasted from the clipboard.
    void PasteRecipient(const QString& row)
    {
        ClickTab("ImageExcelPaste");
        auto* paste = qobject_cast<TFrameExcelPaste*>(main->m_frameDockManager.ExcelPasteFrame());
        ASSERT_NE(paste, nullptr);
        QGuiApplication::clipboard()->setText(row);
        QTest::mouseClick(paste->ImagePasteExcel, Qt::LeftButton);
        HideToast();
    }

    using SendWindowFixture::SetRecipients;

protected:
    void SetUp() override
    {
        SendFlowTest::SetUp();
        // A fatal failure in the base SetUp only returns from that call, so it is checked here
        // before the folder and dialogs are used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        // The lambda reads workbook when each dialog opens, so a later LoadWorkbook with another
        // name is picked up.
        ChooseInFileDialogs([this] { return workbook; });
    }

    QTemporaryDir folder;
    QString workbook;
    TFrameExcelSendMode* merge = nullptr;
};

// Columns 0, 1 and 2 are name, mobile and amount, so ticking 0 and 2 puts the name and amount
// fields into the memo.
const QByteArray kPayWorkbook = "이름,휴대폰,금액\n"
                                "김철수,010-1111-2222,5000\n";

// What the user does between ticking 이름 and 금액 and pressing send; the send goes out
// from the tab this leaves, to one recipient.
struct AfterTicking
{
    const char* name;
    std::function<void(MergeFieldQuestionTest&)> steps;
    // Merge fields the question must list as not filled by this send.
    QStringList fieldsLeft;
    QString sent; // the recipient's message when the user sends it as it stands
};
// Names the parameter in failure output by its case name.
void PrintTo(const AfterTicking& c, std::ostream* os) { *os << c.name; }

class MergeFieldsAfterTicking : public MergeFieldQuestionTest, public ::testing::WithParamInterface<AfterTicking>
{
};

TEST_P(MergeFieldsAfterTicking, TheSendAsksFirstAboutTheFieldsItWillNotFill)
{
    const AfterTicking c = GetParam();
    LoadWorkbook(QStringLiteral("급여.csv"), kPayWorkbook);
    TickColumn(0);
    TickColumn(2);
    // Ticking writes each column's field into the memo, in order and with nothing between them.
    ASSERT_EQ(MemoText(), QStringLiteral("<이름><금액>"));
    // The user writes around the fields; "<공지>" never came from a merge list.
    Compose(QStringLiteral("<공지> <이름>님 <금액>원"));
    c.steps(*this);
    if (HasFatalFailure())
        return;

    // Cancel at the merge-field question must stop before the confirmation, with nothing sent.
    answer = TFrmToast::kResultCancel;
    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().text, SendFlowRules::MergeFieldsLeftText(c.fieldsLeft));
    ExpectNothingSent();

    questions.clear();
    answer = TFrmToast::kResultOk;
    Send();
    // OK at the merge-field question leads to the usual confirmation as the second question, and
    // the job goes out.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.first().text, SendFlowRules::MergeFieldsLeftText(c.fieldsLeft));
    EXPECT_TRUE(questions.last().text.startsWith(QStringLiteral("[발송 유형 : ")));
    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    // A merge send carries each recipient's own message, any other send the one text.
    const devservice::SendJob& job = jobs.first();
    // Comparing either the first personal message or the header text lets one check serve merge
    // and plain sends.
    EXPECT_EQ(job.msgcontents.isEmpty() ? job.header.value(QStringLiteral("msgcontent")) : job.msgcontents.first(),
              c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MergeFieldsAfterTicking,
    ::testing::Values(
        AfterTicking{"ClearedThenGeneralTab",
                     [](MergeFieldQuestionTest& t) {
                         // Clearing the merge tab and sending from the general tab fills no field,
                         // so both are asked about and the text goes out unchanged.
                         t.ClearMergeTab();
                         t.ClickTab("ImageTabSend");
                         t.SetRecipients({QStringLiteral("홍길동=01012345678")});
                     },
                     {QStringLiteral("<이름>"), QStringLiteral("<금액>")},
                     QStringLiteral("<공지> <이름>님 <금액>원")},
        AfterTicking{"GeneralTabThenClearedThenPasteTab",
                     [](MergeFieldQuestionTest& t) {
                         // Visiting the general tab first, then clearing the merge tab and sending
                         // from the paste tab, still leaves both fields unfilled.
                         t.ClickTab("ImageTabSend");
                         t.ClickTab("ImageTabExcepMerge");
                         t.ClearMergeTab();
                         t.PasteRecipient(QStringLiteral("가\t01011112222"));
                     },
                     {QStringLiteral("<이름>"), QStringLiteral("<금액>")},
                     QStringLiteral("<공지> <이름>님 <금액>원")},
        // Another workbook on the merge tab: its send fills <이름> and has no column for <금액>.
        AfterTicking{"ClearedThenAWorkbookWithoutThatColumn",
                     [](MergeFieldQuestionTest& t) {
                         // The second workbook has name and mobile only; with receiver entry 1
                         // chosen, the name field is filled per row and only the amount field is
                         // asked about.
                         t.ClearMergeTab();
                         t.LoadWorkbook(QStringLiteral("명단.csv"), "이름,휴대폰\n이영희,01055556666\n");
                         t.ChooseReceiver(1);
                     },
                     {QStringLiteral("<금액>")},
                     QStringLiteral("<공지> 이영희님 <금액>원")}),
    [](const ::testing::TestParamInfo<AfterTicking>& info) { return std::string(info.param.name); });

TEST_F(MergeFieldQuestionTest, AnAngleBracketTextThatNoMergeListPutInIsNotAskedAbout)
{
    LoadWorkbook(QStringLiteral("급여.csv"), kPayWorkbook);
    TickColumn(0);
    ClearMergeTab();
    ClickTab("ImageTabSend");
    SetRecipients({QStringLiteral("홍길동=01012345678")});
    // Compose replaces the memo, so the ticked field is gone and only <공지>, which no merge list
    // inserted, remains; only the confirmation is asked.
    Compose(QStringLiteral("<공지> 내일은 휴무입니다"));
    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().text.startsWith(QStringLiteral("[발송 유형 : ")));
    ASSERT_EQ(Service().sendJobs().size(), 1);
    EXPECT_EQ(Service().sendJobs().first().header.value(QStringLiteral("msgcontent")),
              QStringLiteral("<공지> 내일은 휴무입니다"));
}

TEST_F(SendFlowTest, EachCheckStopsWithItsMessageAndSendsNothing)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);

    // Only the placeholder.
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::EmptyMessageText());
    ExpectNothingSent();

    // No recipient.
    Compose(QStringLiteral("내용"));
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::NoRecipientText());
    ExpectNothingSent();

    // A reservation one minute ago.
    SetRecipients({QStringLiteral("김=01012345678")});
    // Date, hour and minute are all taken from one minute ago, so the check sees a past time even
    // across midnight.
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-60);
    Control<QCheckBox>("CheckBoxReserved")->setChecked(true);
    Control<QDateEdit>("DateTimePicker")->setDate(earlier.date());
    Control<QComboBox>("ComboBoxHour")->setCurrentIndex(earlier.time().hour());
    Control<QComboBox>("ComboBoxMinute")->setCurrentIndex(earlier.time().minute());
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::PastReservationText());
    ExpectNothingSent();
    // Unticked again so that the later checks are not stopped by the past reservation.
    Control<QCheckBox>("CheckBoxReserved")->setChecked(false);

    // MMS without a picture.
    main->m_menuSelector.SelectSendType(MainMenuSelector::kMms);
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::NoPictureText());
    ExpectNothingSent();
    // The picture check stops before any question, including the confirmation.
    EXPECT_TRUE(questions.isEmpty());

    // The confirmation cancelled or closed.
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    // The previous toast is hidden so that an empty ToastText shows that a refused confirmation
    // adds none.
    main->m_toast->hide();
    for (int no : {TFrmToast::kResultCancel, TFrmToast::kResultClosed}) {
        answer = no;
        Send();
        ExpectNothingSent();
        EXPECT_EQ(ToastText(), QString());
    }
    // One question for each of the two refusals, and none from the earlier checks.
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(SendFlowTest, SenderOutsideEightToTwelveAsksToRegisterOne)
{
    Compose(QStringLiteral("내용"));
    SetRecipients({QStringLiteral("김=01012345678")});
    // Seven digits lies outside eight to twelve; cancelling the registration question must send
    // nothing.
    Control<QComboBox>("EditSender")->addItem(QStringLiteral("1234567"));
    Control<QComboBox>("EditSender")->setCurrentIndex(Control<QComboBox>("EditSender")->count() - 1);
    answer = TFrmToast::kResultCancel;
    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().text.startsWith(QStringLiteral("발신번호를 등록하셔야 발송이 가능합니다.")));
    ExpectNothingSent();
}

TEST_F(SendFlowTest, RefusalShowsTheServiceMessageAndChargesNothing)
{
    Compose(QStringLiteral("내용"));
    SetRecipients({QStringLiteral("김=01012345678")});
    Control<QComboBox>("EditSender")->addItem(QStringLiteral("01077778888")); // not registered with the service
    Control<QComboBox>("EditSender")->setCurrentIndex(Control<QComboBox>("EditSender")->count() - 1);
    Send();
    // The service's refusal text is shown as it is, and the balance stays at 500,000.
    EXPECT_EQ(ToastText(), QStringLiteral("등록되지 않은 발신번호입니다."));
    EXPECT_TRUE(Balance().contains(QStringLiteral("500,000")));
    EXPECT_TRUE(SendFilesLeft().isEmpty());
}

TEST_F(SendFlowTest, FailedUploadAfterASuccessReadsAsFailureAndKeepsThePicture)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    Compose(QStringLiteral("첫 발송"));
    SetRecipients({QStringLiteral("김=01012345678")});
    Send();
    ASSERT_EQ(Service().sendJobs().size(), 1);
    // One SMS recipient costs 20: 500,000 becomes 499,980, the value each failing MMS attempt must
    // leave as it is.
    ASSERT_TRUE(Balance().contains(QStringLiteral("499,980")));

    main->m_menuSelector.SelectSendType(MainMenuSelector::kMms);
    main->m_attachedImageName = QStringLiteral("QU10001_pic.jpg");
    // A dropped upload (the kept-alive connection closing under it) is not sent again.
    for (devservice::FaultKind kind :
         {devservice::FaultKind::Drop, devservice::FaultKind::Status500, devservice::FaultKind::Malformed}) {
        // The request log is cleared for each fault, so exactly one sendmsg request per attempt
        // shows that the upload is not repeated.
        Service().setFault(QStringLiteral("sendmsg"), devservice::Fault{kind, 0});
        Service().clearRequests();
        Send();
        EXPECT_EQ(RequestsTo(QStringLiteral("sendmsg")).size(), 1);
        // The toast carries the msg of a default-constructed ResponseSendMsg, while balance,
        // attached picture and button are as they were before the attempt.
        EXPECT_EQ(ToastText(), ResponseSendMsg().msg);
        EXPECT_TRUE(Balance().contains(QStringLiteral("499,980"))) << Balance().toStdString();
        EXPECT_EQ(main->m_attachedImageName, QStringLiteral("QU10001_pic.jpg"));
        EXPECT_TRUE(SendFilesLeft().isEmpty());
        EXPECT_TRUE(Control<PictureButton>("btnSendMsg")->isEnabled());
    }
}

TEST_F(SendFlowTest, SuccessfulMmsLetsThePictureGo)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kMms);
    main->m_attachedImageName = QStringLiteral("QU10001_pic.jpg");
    Compose(QStringLiteral("사진 문자"));
    SetRecipients({QStringLiteral("김=01012345678")});
    Send();
    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().header.value(QStringLiteral("imgfilename")), QStringLiteral("QU10001_pic.jpg"));
    // A successful send clears the attached picture name; one MMS recipient costs 150, so 500,000
    // becomes 499,850.
    EXPECT_EQ(main->m_attachedImageName, QString());
    EXPECT_TRUE(Balance().contains(QStringLiteral("499,850"))) << Balance().toStdString();
}

// The opt-out list on the service: two numbers, changed last on the given date.
class FilteredSendTest : public SendFlowTest
{
protected:
    void SetUp() override
    {
        SendFlowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Two opted-out numbers for the account demo, each carrying the list's change date, which
        // is also passed as the list's own date.
        Service().setOptOut(QStringLiteral("demo"),
                           {{QStringLiteral("D1"), QStringLiteral("01099990001"), kServiceDate},
                            {QStringLiteral("D2"), QStringLiteral("01099990002"), kServiceDate}},
                           kServiceDate);
        main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
        // Ticking the box puts the advertisement template into the memo, so these tests send
        // without calling Compose.
        Control<QCheckBox>("CheckBoxDenyNumber")->click(); // the advertisement template becomes the text
        // Where the window keeps its local copy of the list; the tests remove or prefill it to
        // choose between downloading and the cache.
        cachePath = main->m_denyUtil.GetDenyListPath();
    }

    // Only denyphone requests carrying scale 500000 count as list downloads.
    int ListDownloads() const
    {
        int downloads = 0;
        for (const auto& request : Service().requests())
            if (request.endpoint == QLatin1String("denyphone")
                && request.fields.contains({QStringLiteral("scale"), QStringLiteral("500000")}))
                ++downloads;
        return downloads;
    }

    const QString kServiceDate = QStringLiteral("2026-11-01 09:00:00");
    QString cachePath;
};

TEST_F(FilteredSendTest, WithoutCacheTheListIsDownloadedSavedAndOptedOutNumbersAreLeftOut)
{
    // With no cache the list is downloaded once. 010-9999-0001 loses its dashes, matches an
    // opted-out number and is dropped. The toast reports one opted-out recipient, the cache file
    // is written and maxdentdate takes the service's date.
    QFile::remove(cachePath);
    SetRecipients({QStringLiteral("김=010-9999-0001"), QStringLiteral("이=01012345678")});
    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().text.contains(QStringLiteral("수신거부 사용함\n\n위 내용으로")));

    EXPECT_EQ(ListDownloads(), 1);
    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().phones, QStringList{QStringLiteral("01012345678")});
    EXPECT_EQ(jobs.first().names, QStringList{QStringLiteral("이")});
    EXPECT_TRUE(jobs.first().fields.contains({QStringLiteral("denyoption"), QStringLiteral("Y")}));
    EXPECT_TRUE(ToastText().contains(QStringLiteral("[수신거부된 건수 : 1건]"))) << ToastText().toStdString();
    EXPECT_TRUE(QFile::exists(cachePath));
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("maxdentdate"), QString()), kServiceDate);
    EXPECT_TRUE(SendFilesLeft().isEmpty());
}

TEST_F(FilteredSendTest, ACurrentCacheIsUsedWithoutDownloading)
{
    // The cache knows a number the service's list does not: only the cache can skip it.
    ASSERT_TRUE(main->m_denyUtil.SaveFileDenyList({QStringLiteral("01012345678")}));
    // maxdentdate equal to the service's date makes the cache current: nothing is downloaded, and
    // the number known only to the cache is skipped.
    IniMod->WritePreference(QStringLiteral("maxdentdate"), kServiceDate);
    SetRecipients({QStringLiteral("김=010-1234-5678"), QStringLiteral("이=01055556666")});
    Send();
    EXPECT_EQ(ListDownloads(), 0);
    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().phones, QStringList{QStringLiteral("01055556666")});
}

TEST_F(FilteredSendTest, EveryRecipientOptedOutSendsNothing)
{
    QFile::remove(cachePath);
    // Both recipients are on the list, so filtering leaves nobody and the send stops with its
    // toast.
    SetRecipients({QStringLiteral("김=010-9999-0001"), QStringLiteral("이=01099990002")});
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::AllOptedOutText());
    ExpectNothingSent();
}

TEST_F(FilteredSendTest, NoListAtAllStopsInsteadOfSendingUnfiltered)
{
    QFile::remove(cachePath);
    // No cache and a failing list download: the send stops instead of going out unfiltered, and no
    // cache file is created.
    Service().setFault(QStringLiteral("denyphone"), devservice::Fault{devservice::FaultKind::Status500, 0});
    SetRecipients({QStringLiteral("김=010-9999-0001"), QStringLiteral("이=01012345678")});
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::NoOptOutListText());
    ExpectNothingSent();
    EXPECT_FALSE(QFile::exists(cachePath));
}

TEST_F(FilteredSendTest, TheAccountsOwnOptOutSettingFiltersWithoutTheBox)
{
    QFile::remove(cachePath);
    Control<QCheckBox>("CheckBoxDenyNumber")->click(); // unticked: the text goes
    Compose(QStringLiteral("안내 문자"));
    // The account's denytype Y filters the recipients and sets denyoption Y even with the box
    // unticked, but the question then lacks the opt-out line.
    ProtocolModule->login->denytype = QStringLiteral("Y");
    SetRecipients({QStringLiteral("김=010-9999-0001"), QStringLiteral("이=01012345678")});
    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_FALSE(questions.first().text.contains(QStringLiteral("수신거부 사용함")));
    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().phones, QStringList{QStringLiteral("01012345678")});
    EXPECT_TRUE(jobs.first().fields.contains({QStringLiteral("denyoption"), QStringLiteral("Y")}));
}

} // namespace
