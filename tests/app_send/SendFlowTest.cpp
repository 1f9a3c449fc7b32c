/*
 * Drives the main window's send button through the outcomes of a send and checks what reaches the
 * devservice, the questions and toast shown, the balance and any leftover send files. Each test
 * composes a memo, sets recipients and options on the fixture's window, creates a ToastAnswerer
 * for the confirmation and then presses send. The balances read from the cash label start at
 * 500,000 and drop by 20 per SMS, 50 per LMS and 150 per MMS.
 */
#include "MainWindowFixture.h"

#include "Composerules.h"
#include "Mainmenuselector.h"
#include "Picturebutton.h"
#include "Responsesendmsg.h"
#include "Sendflow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// In the plain text sent, this comma, six tabs and three spaces fall between the groups of three
// fields from usercode on, and the expected string rebuilds them byte for byte.
const QString kSeparator = QStringLiteral(",\t\t\t\t\t\t   ");

class SendFlowTest : public MainWindowFixture
{
protected:
    void Compose(const QString& text)
    {
        FocusMemo();
        main->MemoContents->setPlainText(text);
    }

    void Send() { QTest::mouseClick(main->btnSendMsg, Qt::LeftButton); }

    // Empty while the toast is hidden, so an empty expectation also means no toast is showing.
    QString ToastText() const { return main->m_toast->isVisible() ? main->m_toast->Message() : QString(); }

    // Nothing went to the service and the window is ready for the next try.
    void ExpectNothingSent()
    {
        // Together these mean a check or refusal stopped the send before any job, the button is
        // usable again and no send file was left behind.
        EXPECT_TRUE(service->sendJobs().isEmpty());
        EXPECT_TRUE(main->btnSendMsg->isEnabled());
        EXPECT_TRUE(SendFilesLeft().isEmpty());
    }

    QString Balance() const { return main->LabelUserCashInfo->text(); }
};

TEST_F(SendFlowTest, SmsToTwoRecipientsArrivesAsDesignedAndIsCharged)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    // The memo holds quotes, a newline and a trailing backslash so the escaping of the sent text
    // is checked.
    Compose(QStringLiteral("안녕 \"고객\"님\nABC\\"));
    SetRecipients({QStringLiteral("김철수=010-1234-5678"), QStringLiteral("Lee \"J\"=01098765432")});
    ASSERT_TRUE(Balance().contains(QStringLiteral("500,000")));

    ToastAnswerer answerer(ToastAnswerer::Ok);
    Send();

    // Only the confirmation is asked, and it lists the type, the count of two and the sender
    // number.
    ASSERT_EQ(answerer.questions.size(), 1);
    EXPECT_EQ(answerer.questions.first(),
              QStringLiteral("[발송 유형 : 단문메시지]\n[발송 개수 : 2건]\n[보내는 사람 번호 : 0212345678]\n"
                             "\n\n위 내용으로 메시지를 발송하시겠습니까?"));
    EXPECT_EQ(answerer.importantTexts, QStringList{SendFlowRules::ImportantText()});

    const QList<devservice::SendJob> jobs = service->sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    const devservice::SendJob& job = jobs.first();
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
    // The whole plain text is compared. Quotes in names and msgcontent are escaped, the newline
    // stays raw and the trailing backslash arrives as U+FFE6. The hyphens are gone from the first
    // phone, and unused fields are empty strings.
    EXPECT_EQ(QString::fromUtf8(job.plainText), expected);
    EXPECT_EQ(job.names, (QStringList{QStringLiteral("김철수"), QStringLiteral("Lee \"J\"")}));
    EXPECT_TRUE(job.fields.contains({QStringLiteral("denyoption"), QStringLiteral("N")}));

    EXPECT_EQ(ToastText(), QStringLiteral("메시지 전송에 성공하였습니다.\n\n[발송건수 : 2건] [실패건수 : 0건]\n"
                                          "[잘못된번호 건수 : 0건] [수신거부된 건수 : 0건]\n"
                                          "[중복번호 건수: 0] [금칙어 내용:검출안됨]"));
    // Two SMS at 20 each take the balance from 500,000 to 499,960.
    EXPECT_TRUE(Balance().contains(QStringLiteral("499,960"))) << Balance().toStdString();
    EXPECT_TRUE(SendFilesLeft().isEmpty());
    EXPECT_TRUE(main->btnSendMsg->isEnabled());
}

TEST_F(SendFlowTest, ReservedLmsCarriesTitleReservationAndSplit)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    Compose(QStringLiteral("장문 내용"));
    // The spaced title is sent trimmed, as the header check below shows.
    main->EditTitle->setText(QStringLiteral("  제목  "));
    SetRecipients({QStringLiteral("홍길동=01011112222")});
    main->CheckBoxReserved->setChecked(true);
    // Tomorrow keeps the reservation in the future whatever the time of the run.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    main->DateTimePicker->setDate(tomorrow);
    // The combos are indexed by value: index 13 is sent as hour 13 and shown in 12-hour form in
    // the question, and index 5 is sent as the padded minute 05.
    main->ComboBoxHour->setCurrentIndex(13);
    main->ComboBoxMinute->setCurrentIndex(5);
    // Only the box is checked, so the split goes out with the 10 and 1000 the window already
    // holds.
    main->CheckBoxSplit->setChecked(true);

    ToastAnswerer answerer(ToastAnswerer::Ok);
    Send();
    ASSERT_EQ(answerer.questions.size(), 1);
    EXPECT_TRUE(answerer.questions.first().contains(QStringLiteral("예약발송 설정 : ")
                                                    + tomorrow.toString(QStringLiteral("yyyy-MM-dd"))
                                                    + QStringLiteral(" 오후 1시 05분\n")));
    EXPECT_TRUE(answerer.questions.first().contains(QStringLiteral("분할발송 설정 :  10 분마다 1000명에게 발송함\n")));

    const QList<devservice::SendJob> jobs = service->sendJobs();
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
    // One LMS to one recipient costs 50.
    EXPECT_TRUE(Balance().contains(QStringLiteral("499,950"))) << Balance().toStdString();
}

TEST_F(SendFlowTest, EachCheckStopsWithItsMessageAndSendsNothing)
{
    // The steps run in order and each one fixes the fault of the step before, so every send fails
    // only on its own check.
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    ToastAnswerer answerer(ToastAnswerer::Ok);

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
    // A minute before now can fall on the previous day, which is why the date comes from the same
    // moment as the hour and minute.
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-60);
    main->CheckBoxReserved->setChecked(true);
    main->DateTimePicker->setDate(earlier.date());
    main->ComboBoxHour->setCurrentIndex(earlier.time().hour());
    main->ComboBoxMinute->setCurrentIndex(earlier.time().minute());
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::PastReservationText());
    ExpectNothingSent();
    main->CheckBoxReserved->setChecked(false);

    // MMS without a picture.
    main->m_menuSelector.SelectSendType(MainMenuSelector::kMms);
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::NoPictureText());
    ExpectNothingSent();
    // None of these checks gets as far as the confirmation question.
    EXPECT_TRUE(answerer.questions.isEmpty());

    // The confirmation cancelled or closed.
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    // The toast from the MMS check is hidden so the empty toast after cancelling or closing shows
    // that neither answer posts a message.
    main->m_toast->hide();
    for (ToastAnswerer::Answer no : {ToastAnswerer::Cancel, ToastAnswerer::Close}) {
        answerer.SetAnswer(no);
        Send();
        ExpectNothingSent();
        EXPECT_EQ(ToastText(), QString());
    }
    // One question per answer, both stopping the send.
    EXPECT_EQ(answerer.questions.size(), 2);
}

TEST_F(SendFlowTest, SenderOutsideEightToTwelveAsksToRegisterOne)
{
    Compose(QStringLiteral("내용"));
    SetRecipients({QStringLiteral("김=01012345678")});
    // A seven-digit sender, one short of the eight in the test's name, raises the register
    // question in place of the confirmation, and Cancel ends the send.
    main->EditSender->addItem(QStringLiteral("1234567"));
    main->EditSender->setCurrentIndex(main->EditSender->count() - 1);
    ToastAnswerer answerer(ToastAnswerer::Cancel);
    Send();
    ASSERT_EQ(answerer.questions.size(), 1);
    EXPECT_TRUE(answerer.questions.first().startsWith(QStringLiteral("발신번호를 등록하셔야 발송이 가능합니다.")));
    ExpectNothingSent();
}

TEST_F(SendFlowTest, RefusalShowsTheServiceMessageAndChargesNothing)
{
    Compose(QStringLiteral("내용"));
    SetRecipients({QStringLiteral("김=01012345678")});
    main->EditSender->addItem(QStringLiteral("01077778888")); // not registered with the service
    main->EditSender->setCurrentIndex(main->EditSender->count() - 1);
    ToastAnswerer answerer(ToastAnswerer::Ok);
    // The service refuses the job; its message is shown while the balance and send files stay
    // unchanged.
    Send();
    EXPECT_EQ(ToastText(), QStringLiteral("등록되지 않은 발신번호입니다."));
    EXPECT_TRUE(Balance().contains(QStringLiteral("500,000")));
    EXPECT_TRUE(SendFilesLeft().isEmpty());
}

TEST_F(SendFlowTest, FailedUploadAfterASuccessReadsAsFailureAndKeepsThePicture)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    Compose(QStringLiteral("첫 발송"));
    SetRecipients({QStringLiteral("김=01012345678")});
    ToastAnswerer answerer(ToastAnswerer::Ok);
    Send();
    // A first successful SMS leaves a success behind, so the failures after it must not read as
    // that result.
    ASSERT_EQ(service->sendJobs().size(), 1);
    ASSERT_TRUE(Balance().contains(QStringLiteral("499,980")));

    main->m_menuSelector.SelectSendType(MainMenuSelector::kMms);
    // The picture name is set directly rather than through an attach step.
    main->m_attachedImageName = QStringLiteral("QU10001_pic.jpg");
    for (devservice::FaultKind kind : {devservice::FaultKind::Status500, devservice::FaultKind::Malformed}) {
        service->setFault(QStringLiteral("sendmsg"), devservice::Fault{kind, 0});
        Send();
        // Each failed upload shows the message of a default ResponseSendMsg, not the earlier
        // success, and neither charges nor clears the picture name.
        EXPECT_EQ(ToastText(), ResponseSendMsg().msg);
        EXPECT_TRUE(Balance().contains(QStringLiteral("499,980"))) << Balance().toStdString();
        EXPECT_EQ(main->m_attachedImageName, QStringLiteral("QU10001_pic.jpg"));
        EXPECT_TRUE(SendFilesLeft().isEmpty());
        EXPECT_TRUE(main->btnSendMsg->isEnabled());
    }
}

TEST_F(SendFlowTest, SuccessfulMmsLetsThePictureGo)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kMms);
    main->m_attachedImageName = QStringLiteral("QU10001_pic.jpg");
    Compose(QStringLiteral("사진 문자"));
    SetRecipients({QStringLiteral("김=01012345678")});
    ToastAnswerer answerer(ToastAnswerer::Ok);
    Send();
    const QList<devservice::SendJob> jobs = service->sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().header.value(QStringLiteral("imgfilename")), QStringLiteral("QU10001_pic.jpg"));
    // After a successful MMS the attached picture name is cleared and 150 is charged.
    EXPECT_EQ(main->m_attachedImageName, QString());
    EXPECT_TRUE(Balance().contains(QStringLiteral("499,850"))) << Balance().toStdString();
}

} // namespace
