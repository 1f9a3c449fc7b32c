// A push sent with the push frame's own button, through the send flow to the devservice,
// which decrypts the send file: the options, the location and the member codes paired with
// the recipients.
#include "tests/app/push/PushFixture.h"

#include "app/Sendflow.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class PushSendTest : public PushFixture
{
protected:
    // Clears the main window's memo placeholder before putting the text into the MemoContents
    // editor, which the send flow reads as the message body.
    void Compose(const QString& text)
    {
        main->ClearMemoPlaceholder();
        Control<QPlainTextEdit>("MemoContents")->setPlainText(text);
    }

    // Clicks a fixed point near the box's left edge, where a check box draws its indicator, rather
    // than its centre.
    void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 11)); }
};

TEST_F(PushSendTest, CarriesTheOptionsTheLocationAndPairedMemberCodes)
{
    // Linked already: the inquiry and reservation boxes need no manager login.
    StartPush(5,
              {{QStringLiteral("AMS"), QStringLiteral("가게"), QStringLiteral("0212345678"), QString()},
               {QStringLiteral("AMX"), QStringLiteral("마지막"), QStringLiteral("01099998888"), QString()}},
              QStringLiteral("TM20001"));
    Compose(QStringLiteral("이번 주 \"특가\" 안내"));
    Control<QLineEdit>("EditTitle")->setText(QStringLiteral("특가"));
    // Rows follow the member order: rows 0 to 4 are AM001 to AM005, row 5 is AMS and row 6 is AMX.
    // Ticking 1, 5 and 6 picks AM002, AMS and AMX, but AMS has a landline number, so only two
    // recipients remain.
    for (int row : {1, 5, 6})
        Tick(row);
    ClickBox(frame->CheckBoxCall);
    ClickBox(frame->CheckBoxSendMsg);
    ClickBox(frame->CheckBoxReserved);
    // The quotes and the backslash check that the address reaches the decrypted send header
    // unchanged.
    const QString address = QStringLiteral("명동성당, \"74\" 명동길\\중구");
    // Sets the frame's location fields directly, as the picker would leave them, without opening
    // the picker.
    frame->m_latitude = 37.5633;
    frame->m_longitude = 126.9873;
    frame->LabelLocation->setText(address);

    QTest::mouseClick(frame->btnSendMsg, Qt::LeftButton);

    ASSERT_EQ(questions.size(), 1);
    // The sender number in the confirmation is the number of the AMS entry.
    EXPECT_TRUE(questions.first().text.startsWith(
        QStringLiteral("[발송 유형 : 푸시 메시지]\n[발송 개수 : 2건]\n[보내는 사람 번호 : 0212345678]\n")));
    ASSERT_EQ(Service().sendJobs().size(), 1);
    const devservice::SendJob job = Service().sendJobs().first();
    EXPECT_EQ(job.code, 200);
    EXPECT_EQ(job.header.value("msgtype"), QStringLiteral("10"));
    EXPECT_EQ(job.header.value("latitude"), QStringLiteral("37.5633"));
    EXPECT_EQ(job.header.value("longitude"), QStringLiteral("126.9873"));
    EXPECT_EQ(job.header.value("address"), address);
    EXPECT_EQ(job.header.value("useCallmsgYN"), QStringLiteral("Y"));
    EXPECT_EQ(job.header.value("sendMsgYN"), QStringLiteral("Y"));
    EXPECT_EQ(job.header.value("reservationYN"), QStringLiteral("Y"));
    EXPECT_EQ(job.header.value("sendALLYn"), QStringLiteral("N"));
    // Names, phones and member codes come back in row order, each list paired index by index.
    EXPECT_EQ(job.names, (QStringList{QStringLiteral("회원2"), QStringLiteral("마지막")}));
    EXPECT_EQ(job.phones, (QStringList{QStringLiteral("01010000002"), QStringLiteral("01099998888")}));
    EXPECT_EQ(job.musercodes, (QStringList{QStringLiteral("AM002"), QStringLiteral("AMX")}));
    EXPECT_TRUE(ToastText().startsWith(QStringLiteral("메시지 전송에 성공하였습니다.")));
}

TEST_F(PushSendTest, SendToAllConfirmsTheListedMembersAndSendsWithoutTicks)
{
    StartPush(25);
    Compose(QStringLiteral("전체 공지"));
    ClickBox(frame->CheckBoxSendAll);
    QTest::mouseClick(frame->btnSendMsg, Qt::LeftButton);

    ASSERT_EQ(questions.size(), 1);
    // The confirmation counts only the 20 members the frame has listed on its first page, not all
    // 25.
    EXPECT_TRUE(questions.first().text.contains(QStringLiteral("[발송 개수 : 20건]")));
    ASSERT_EQ(Service().sendJobs().size(), 1);
    const devservice::SendJob job = Service().sendJobs().first();
    EXPECT_EQ(job.header.value("sendALLYn"), QStringLiteral("Y"));
    // With no location chosen, the latitude goes out as "0".
    EXPECT_EQ(job.header.value("latitude"), QStringLiteral("0"));
    EXPECT_FALSE(job.headerKeys.isEmpty());
    EXPECT_TRUE(job.names.isEmpty());
    EXPECT_TRUE(job.phones.isEmpty());
    EXPECT_TRUE(job.musercodes.isEmpty());
    // The send file names no recipient, and the service itself counts all 25 members.
    EXPECT_EQ(job.total, 25) << "the service sends to every member";
}

TEST_F(PushSendTest, NobodyChosenSendsNothing)
{
    StartPush(3, {{QStringLiteral("AMS"), QStringLiteral("가게"), QStringLiteral("0212345678"), QString()}});
    Compose(QStringLiteral("아무도"));
    // Row 3 is AMS, the only ticked row, and its number is a landline.
    Tick(3); // a member without a mobile number is no recipient
    QTest::mouseClick(frame->btnSendMsg, Qt::LeftButton);
    // With no recipient left, the flow stops before any confirmation question or request and only
    // shows a toast.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(ToastText(), SendFlowRules::NoRecipientText());
    EXPECT_TRUE(Service().sendJobs().isEmpty());
}

} // namespace
