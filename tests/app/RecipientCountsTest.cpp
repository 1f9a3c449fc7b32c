// What the user reads of the recipients before a send, through the real main window against
// the devservice: the counters under the recipient column follow every change of the
// merge tab's recipients (the receiver column chosen again, a number edited in the grid,
// the list cleared), the short-balance warning comes when the balance is used up exactly,
// and a send outside the merge tab asks first when the message still holds merge fields.
#include "tests/app/QtPrinters.h"
#include "tests/common/GuiTestBase.h"

#include "app/Quilpostmain.h"
#include "app/Sendflow.h"
#include "recipients/Frameaddressmanage.h"
#include "recipients/Frameexcelpaste.h"
#include "recipients/Frameexcelsendmode.h"
#include "recipients/Stringgridmodel.h"
#include "recipients/Stringgridview.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kShortBalance = QStringLiteral("잔액이 부족합니다.\n하단 요금충전 버튼을 눌러 충전 후 이용바랍니다.");

// Three people; the second phone column holds a mobile number for two of them.
const QByteArray kWorkbook = "이름,휴대폰,회사전화\n"
                             "김철수,010-1111-2222,01033334444\n"
                             "이영희,01055556666,없음\n"
                             "박민수,01077778888,01099990000\n";

// The logged-in main window whose balance pays for `sms` SMS, a workbook in a folder of
// the user's, and the merge tab as the user works it: the load button with the file
// chosen in the open dialog, the receiver drop-down, the column boxes.
class RecipientCountsTest : public GuiTestBase
{
protected:
    void Start(int sms)
    {
        devservice::Account account = QuietDemo();
        account.money = 20.0 * sms;
        account.pay_sms = 20;
        ASSERT_TRUE(StartLoggedIn(account));
        ASSERT_TRUE(folder.isValid());
        workbook = folder.filePath(QStringLiteral("명단.csv"));
        QFile file(workbook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kWorkbook);
        file.close();
        ChooseInFileDialogs([this] { return workbook; });
    }

    void OpenMergeTab()
    {
        QTest::mouseClick(Control<PictureButton>("ImageTabExcepMerge"), Qt::LeftButton);
        merge = qobject_cast<TFrameExcelSendMode*>(main->m_frameDockManager.ExcelSendModeFrame());
        ASSERT_NE(merge, nullptr);
        QTest::mouseClick(merge->ImageSelectExcel, Qt::LeftButton);
        ASSERT_EQ(merge->ComboBoxSelectRecvNum->count(), 3);
    }

    // Opens the receiver list and picks the entry with the keyboard, as a user does.
    void ChooseReceiver(int index)
    {
        ChooseFromList(*merge->ComboBoxSelectRecvNum, index);
    }

    // Opens a grid cell's editor, puts a new text into it and confirms it with Enter.
    void EditCell(int row, int column, const QString& text)
    {
        const QModelIndex cell = merge->GridModel()->index(row, column);
        merge->ListView->setCurrentIndex(cell);
        merge->ListView->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(merge->ListView->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setText(text); // QTest types ASCII only
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor stores its text on the next turn
    }

    void TickColumn(int column)
    {
        QCheckBox* box = merge->ColumnCheckBoxes().value(column);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
    }

    QString Waiting() const { return Control<QLabel>("LabelSendCount")->text(); }
    QString Left() const { return Control<QLabel>("LabelLeftCount")->text(); }
    void Send() { QTest::mouseClick(Control<PictureButton>("btnSendMsg"), Qt::LeftButton); }

    QTemporaryDir folder;
    QString workbook;
    TFrameExcelSendMode* merge = nullptr;
};

TEST_F(RecipientCountsTest, CountersFollowEveryChangeOfTheMergeRecipients)
{
    Start(3);
    OpenMergeTab();
    EXPECT_EQ(Waiting(), QStringLiteral("0건")) << "no receiver column yet";

    // Three recipients use up the balance for three exactly: nothing is left, and the user
    // is told so under the check's summary.
    HideToast();
    ChooseReceiver(1);
    EXPECT_EQ(Waiting(), QStringLiteral("3건"));
    EXPECT_EQ(Left(), QStringLiteral("0건"));
    EXPECT_TRUE(ToastText().startsWith(QStringLiteral("엑셀파일 정리를 완료 했습니다."))) << ToastText().toStdString();
    EXPECT_TRUE(ToastText().endsWith(QStringLiteral("\n\n") + kShortBalance)) << ToastText().toStdString();

    // Another column: two of the three rows hold a mobile number there.
    HideToast();
    ChooseReceiver(2);
    EXPECT_EQ(Waiting(), QStringLiteral("2건"));
    EXPECT_EQ(Left(), QStringLiteral("1건"));
    EXPECT_EQ(ToastText(), QString()) << "a balance that still pays for one is not short";

    // The confirmation counts what the label says.
    main->ClearMemoPlaceholder();
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("안내 문자"));
    TickColumn(0);
    answer = TFrmToast::kResultCancel;
    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().text.contains(QStringLiteral("[발송 개수 : 2건]"))) << questions.first().text.toStdString();
    EXPECT_TRUE(Service().sendJobs().isEmpty());

    // A number edited in the grid leaves the recipients.
    EditCell(1, 2, QStringLiteral("없음"));
    EXPECT_EQ(merge->GridModel()->Cell(1, 2), QStringLiteral("없음"));
    EXPECT_EQ(Waiting(), QStringLiteral("1건"));

    QTest::mouseClick(merge->ImageClear, Qt::LeftButton);
    EXPECT_EQ(Waiting(), QStringLiteral("0건"));
    EXPECT_EQ(Left(), QStringLiteral("3건"));
}

TEST_F(RecipientCountsTest, MergeFieldsThatTheSendWillNotFillAreAskedAboutFirst)
{
    Start(1000);
    OpenMergeTab();
    ChooseReceiver(1);
    TickColumn(0);
    TickColumn(2);
    ASSERT_EQ(Control<QPlainTextEdit>("MemoContents")->toPlainText(), QStringLiteral("<이름><회사전화>"));
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("<이름>님 안녕하세요 <회사전화>"));
    const QString fieldsLeft =
        SendFlowRules::MergeFieldsLeftText({QStringLiteral("<이름>"), QStringLiteral("<회사전화>")});
    answer = TFrmToast::kResultCancel;

    // On the merge tab the ticked fields are what the send is for: only the confirmation.
    Send();
    ASSERT_EQ(QuestionTexts().size(), 1);
    EXPECT_TRUE(QuestionTexts().first().startsWith(QStringLiteral("[발송 유형 : ")));

    // 일반 발송, one typed recipient: the question comes first, and Cancel sends nothing.
    questions.clear();
    QTest::mouseClick(Control<PictureButton>("ImageTabSend"), Qt::LeftButton);
    TFrameAddressManage* grid = AddressFrame();
    ASSERT_NE(grid, nullptr);
    grid->AddAddress(QStringLiteral("홍길동"), QStringLiteral("01012345678"), QStringLiteral("직접입력"), true);
    main->RefreshBalance(false);
    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().text, fieldsLeft);
    EXPECT_EQ(questions.first().okCaption, QStringLiteral("그대로 발송(&A)"));
    EXPECT_EQ(questions.first().cancelCaption, QStringLiteral("취소(&C)"));
    EXPECT_EQ(server.RequestCount(QStringLiteral("sendmsg")), 0);
    EXPECT_TRUE(Service().sendJobs().isEmpty());
    EXPECT_TRUE(Control<PictureButton>("btnSendMsg")->isEnabled());
    EXPECT_TRUE(DocumentsFiles(QStringLiteral("sendfile_msg*")).isEmpty());

    // 붙여넣기 발송: the user sends it as it stands.
    questions.clear();
    QTest::mouseClick(Control<PictureButton>("ImageExcelPaste"), Qt::LeftButton);
    auto* paste = qobject_cast<TFrameExcelPaste*>(main->m_frameDockManager.ExcelPasteFrame());
    ASSERT_NE(paste, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("가\t01011112222"));
    QTest::mouseClick(paste->ImagePasteExcel, Qt::LeftButton);
    answer = TFrmToast::kResultOk;
    Send();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.first().text, fieldsLeft);
    EXPECT_TRUE(questions.last().text.startsWith(QStringLiteral("[발송 유형 : ")));
    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().header.value(QStringLiteral("msgcontent")),
              QStringLiteral("<이름>님 안녕하세요 <회사전화>"));
    EXPECT_EQ(jobs.first().phones, QStringList{QStringLiteral("01011112222")});

    // Back on the merge tab: the 일반 발송 tab let go of the chosen columns, so nothing
    // fills the fields there either.
    questions.clear();
    HideToast();
    QTest::mouseClick(Control<PictureButton>("ImageTabExcepMerge"), Qt::LeftButton);
    answer = TFrmToast::kResultCancel;
    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().text, fieldsLeft);
    EXPECT_EQ(Service().sendJobs().size(), 1);
}

} // namespace
