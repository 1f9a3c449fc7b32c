#include "tests/common/GuiTestBase.h"

#include "app/Mainmenuselector.h"
#include "app/Quilpostmain.h"
#include "app/Sendflow.h"
#include "recipients/Excelautomation.h"
#include "recipients/Excelutil.h"
#include "recipients/Filechoice.h"
#include "recipients/Frameexcelsendmode.h"
#include "recipients/Stringgridmodel.h"
#include "service/Inimodule.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "tests/recipients/SheetFixtures.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"
#include "xls/XlsKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

QString CleanSummary(int total, int ok, int duplicates, int invalid)
{
    return CExcelUtil::kMergeCleaned + QStringLiteral("\n\n[전체 : %1건], [정상 : %2건] [중복번호 : %3건] [잘못된 번호 : %4건]")
                                           .arg(total).arg(ok).arg(duplicates).arg(invalid);
}

// The main window's warning when nothing is left after the recipients; it joins the message
// on screen.
const QString kBalanceUsedUp = QStringLiteral("\n\n잔액이 부족합니다.\n하단 요금충전 버튼을 눌러 충전 후 이용바랍니다.");

const QString kLargeMergeSend =
    QStringLiteral("5만건 이상 대량문자 발송 시\n분할발송으로 발송부탁드립니다.\n예) 10분당 10,000건 씩 발송)");

// The merge tab of a real main window: workbooks come from a private folder through the
// file dialog's stand-in, and the frame is acted on as a user would (button, drop-down,
// check boxes).
class MergeTabBase : public GuiTestBase
{
protected:
    void TearDown() override
    {
        FileChoice::SetChooser({});
        ExcelAutomation::SetInstance(nullptr);
        GuiTestBase::TearDown();
    }

    void OpenMergeTab()
    {
        QTest::mouseClick(Control<PictureButton>("ImageTabExcepMerge"), Qt::LeftButton);
        frame = qobject_cast<TFrameExcelSendMode*>(main->m_frameDockManager.ExcelSendModeFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        return sheets_test::WriteFile(dir.filePath(name), bytes);
    }

    // Presses the load button and chooses the file in the dialog.
    void Load(const QString& path)
    {
        FileChoice::SetChooser([path](const QString&, const QString&) { return path; });
        QTest::mouseClick(frame->ImageSelectExcel, Qt::LeftButton);
    }

    // Opens the receiver list and picks the entry with the keyboard, as a user does.
    void ChooseReceiver(int index)
    {
        ChooseFromList(*frame->ComboBoxSelectRecvNum, index);
    }

    // Clicks a column box on its tick mark.
    void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    QCheckBox* Box(int column) const { return frame->ColumnCheckBoxes().value(column); }

    Rows Grid() const
    {
        Rows rows;
        const StringGridModel& grid = *frame->GridModel();
        for (int r = 0; r < grid.RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.ColumnCount(); ++c)
                cells.append(grid.Cell(r, c));
            rows.append(cells);
        }
        return rows;
    }

    QStringList Items(const QComboBox* combo) const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return items;
    }

    QString Memo() const { return Control<QPlainTextEdit>("MemoContents")->toPlainText(); }

    QTemporaryDir dir;
    TFrameExcelSendMode* frame = nullptr;
};

// The frame on a main window built without its start-up; the balance pays for 5,000 SMS.
class MergeFrameTest : public MergeTabBase
{
protected:
    void SetUp() override
    {
        MergeTabBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        StartFramesOnly(100000, 20);
        main->m_isSendView = true;
        OpenMergeTab();
    }

    // Title row and rows of invalid and repeated numbers between valid ones; the third
    // row's number lost its leading zero and keeps its dashes, the last one came from a
    // numeric cell in exponent form.
    QString Workbook()
    {
        return Write(QStringLiteral("명단.csv"), "이름,휴대폰,금액\n"
                                                 "김철수,010-1234-5678,5000\n"
                                                 "박영희,02-123-4567,3000\n"
                                                 "이민수,10-9876-5432,7000\n"
                                                 "최지우,01012345678,9000\n"
                                                 "없음,,1\n"
                                                 "정수빈,01055556666,100\n"
                                                 "한지민,1.077771234E9,20\n");
    }
};

TEST_F(MergeFrameTest, LoadFillsTheGridTheListsAndOneBoxPerColumn)
{
    Load(Workbook());
    EXPECT_EQ(ToastText(), CExcelUtil::kMergeLoaded);
    const QStringList titles{QStringLiteral("이름"), QStringLiteral("휴대폰"), QStringLiteral("금액")};
    EXPECT_EQ(Grid().size(), 8);
    EXPECT_EQ(Grid().first(), titles);
    EXPECT_EQ(Grid().at(3), (QStringList{QStringLiteral("이민수"), QStringLiteral("10-9876-5432"), QStringLiteral("7000")}));
    EXPECT_EQ(Items(frame->ComboBoxSelectRecvNum), titles);
    EXPECT_EQ(Items(frame->ComboBoxSelectSenderNum), titles);
    EXPECT_EQ(frame->ComboBoxSelectRecvNum->currentIndex(), -1);
    ASSERT_EQ(frame->ColumnCheckBoxes().size(), 3);
    EXPECT_EQ(Box(2)->text(), QStringLiteral("금액"));
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("ExcelPath"), QString()), dir.path() + QStringLiteral("/"));

    // No receiver column yet: no recipient, and a send says why.
    EXPECT_EQ(frame->GetAddressCount(), 0);
    EXPECT_TRUE(frame->GetAddressList().isEmpty());
    EXPECT_EQ(Control<QLabel>("LabelSendCount")->text(), QStringLiteral("0건"));
}

TEST_F(MergeFrameTest, ReceiverColumnIsCheckedOnlyOnTheFirstChoiceAfterALoad)
{
    Load(Workbook());
    ChooseReceiver(1);
    EXPECT_EQ(ToastText(), CleanSummary(7, 4, 1, 2));
    // Wrong and repeated numbers are gone; the lost zero is back, dashes kept; the other
    // columns keep their texts.
    EXPECT_EQ(Grid(), (Rows{{QStringLiteral("이름"), QStringLiteral("휴대폰"), QStringLiteral("금액")},
                            {QStringLiteral("김철수"), QStringLiteral("010-1234-5678"), QStringLiteral("5000")},
                            {QStringLiteral("이민수"), QStringLiteral("010-9876-5432"), QStringLiteral("7000")},
                            {QStringLiteral("정수빈"), QStringLiteral("01055556666"), QStringLiteral("100")},
                            {QStringLiteral("한지민"), QStringLiteral("01077771234"), QStringLiteral("20")}}));
    EXPECT_EQ(frame->GetAddressList(),
              (QStringList{QStringLiteral("김철수=010-1234-5678"), QStringLiteral("이민수=010-9876-5432"),
                           QStringLiteral("정수빈=01055556666"), QStringLiteral("한지민=01077771234")}));
    EXPECT_EQ(frame->GetMergeRecipients().gridRows, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(Control<QLabel>("LabelSendCount")->text(), QStringLiteral("4건"));

    // Another column only changes which column is read: nothing is deleted or reported.
    HideToast();
    ChooseReceiver(2);
    EXPECT_EQ(ToastText(), QString());
    EXPECT_EQ(Grid().size(), 5);
    EXPECT_EQ(frame->GetAddressCount(), 0);
    ChooseReceiver(1);
    EXPECT_EQ(ToastText(), QString());
    EXPECT_EQ(frame->GetAddressCount(), 4);

    // A new load checks again, this time keeping the repeated number.
    frame->CheckBoxDuplicate->click();
    Load(Workbook());
    ChooseReceiver(1);
    EXPECT_EQ(ToastText(), CleanSummary(7, 5, 0, 2));
    EXPECT_EQ(frame->GetAddressCount(), 5);
}

TEST_F(MergeFrameTest, ColumnBoxesPutTheirTokensIntoTheTextAndTakeThemOut)
{
    Load(Write(QStringLiteral("wide.csv"), "A,B,C,D,E,F\n1,2,3,4,5,6\n"));
    ASSERT_EQ(frame->ColumnCheckBoxes().size(), 6);
    const QList<QPoint> places{{2, 7}, {122, 7}, {242, 7}, {362, 7}, {2, 27}, {122, 27}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Box(i)->pos(), places.at(i)) << i;

    Click(Box(0));
    Click(Box(1));
    EXPECT_EQ(Memo(), QStringLiteral("<A><B>"));
    Click(Box(1));
    EXPECT_EQ(Memo(), QStringLiteral("<A>"));
    Click(Box(1));
    EXPECT_EQ(Memo(), QStringLiteral("<A><B>"));
    EXPECT_EQ(*main->m_excelColumnList, (QStringList{QStringLiteral("0=<A>"), QStringLiteral("1=<B>")}));

    // Every occurrence of the token goes, exactly as written.
    main->SetMemoText(QStringLiteral("<B>님 <b> <A><B>"));
    Click(Box(1));
    EXPECT_EQ(Memo(), QStringLiteral("님 <b> <A>"));
    EXPECT_EQ(*main->m_excelColumnList, QStringList{QStringLiteral("0=<A>")});

    // The saved-message window unticks them all while the merge tab is shown.
    frame->HeaderChecked(false);
    EXPECT_EQ(Memo(), QStringLiteral("님 <b> "));
    EXPECT_TRUE(main->m_excelColumnList->isEmpty());
}

TEST_F(MergeFrameTest, TitlesAreCutFieldByFieldAndShortRowsGiveEmptyValues)
{
    // An empty first title keeps its place; a title beyond the last row's cells is kept.
    Load(Write(QStringLiteral("gaps.xlsx"), sheets_test::XlsxBytes({{"", " 이름 ", "휴대폰", "메모"},
                                                                      {"1", "가", "01011112222", "긴 메모"},
                                                                      {"2", "나", "01033334444"}})));
    EXPECT_EQ(Items(frame->ComboBoxSelectRecvNum),
              (QStringList{QString(), QStringLiteral("이름"), QStringLiteral("휴대폰"), QStringLiteral("메모")}));
    EXPECT_EQ(Grid().last(), (QStringList{QStringLiteral("2"), QStringLiteral("나"), QStringLiteral("01033334444"), QString()}));

    // A box without a title unticks itself.
    Click(Box(0));
    EXPECT_FALSE(Box(0)->isChecked());
    EXPECT_TRUE(main->m_excelColumnList->isEmpty());
    Click(Box(1));
    EXPECT_EQ(Memo(), QStringLiteral("<이름>"));
}

TEST_F(MergeFrameTest, LoadStopsWhereTheBalanceEnds)
{
    ProtocolModule->login->money = 40; // two SMS
    main->RefreshBalance(false);
    Load(Write(QStringLiteral("five.csv"), "이름,휴대폰\n가,01011110001\n나,01011110002\n다,01011110003\n"
                                           "라,01011110004\n마,01011110005\n"));
    EXPECT_EQ(ToastText(), CExcelUtil::kBalanceShort);
    EXPECT_EQ(Grid(), (Rows{{QStringLiteral("이름"), QStringLiteral("휴대폰")},
                            {QStringLiteral("가"), QStringLiteral("01011110001")},
                            {QStringLiteral("나"), QStringLiteral("01011110002")}}));
    // The boxes and the lists are there for the rows that were loaded.
    EXPECT_EQ(frame->ColumnCheckBoxes().size(), 2);
    ChooseReceiver(1);
    EXPECT_EQ(ToastText(), CleanSummary(2, 2, 0, 0) + kBalanceUsedUp);
}

TEST_F(MergeFrameTest, XlsWorkbookLoadsLikeTheOthers)
{
    XlsKit::Sheet sheet;
    sheet.rows = {{QStringLiteral("이름"), QStringLiteral("휴대폰")},
                  {QStringLiteral("가"), QStringLiteral("010-1111-2222")},
                  {QStringLiteral("나"), QStringLiteral("01033334444")}};
    QString error;
    const QString path = dir.filePath(QStringLiteral("old.xls"));
    ASSERT_TRUE(XlsKit::WriteWorkbook(path, sheet, &error)) << error.toStdString();
    Load(path);
    EXPECT_EQ(ToastText(), CExcelUtil::kMergeLoaded);
    EXPECT_EQ(Grid(), (Rows{{QStringLiteral("이름"), QStringLiteral("휴대폰")},
                            {QStringLiteral("가"), QStringLiteral("010-1111-2222")},
                            {QStringLiteral("나"), QStringLiteral("01033334444")}}));
}

TEST_F(MergeFrameTest, ClearEmptiesTheFrameButLeavesTheTokens)
{
    Load(Workbook());
    ChooseReceiver(1);
    Click(Box(0));
    frame->ImageClearClick();
    EXPECT_EQ(Grid().size(), 1);
    EXPECT_EQ(Grid().first().join(QString()), QString());
    EXPECT_EQ(frame->ComboBoxSelectRecvNum->count(), 0);
    EXPECT_TRUE(frame->ColumnCheckBoxes().isEmpty());
    EXPECT_EQ(frame->GetAddressCount(), 0);
    EXPECT_EQ(Memo(), QStringLiteral("<이름>"));
    EXPECT_EQ(Control<QLabel>("LabelSendCount")->text(), QStringLiteral("0건"));
}

TEST_F(MergeFrameTest, WorkbookDroppedOnTheMergeTabLoadsWithoutTheDialog)
{
    const QString path = Workbook();
    FileChoice::SetChooser([](const QString&, const QString&) {
        ADD_FAILURE() << "the dialog was opened";
        return QString();
    });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(main)->event(&drop);
    EXPECT_EQ(ToastText(), CExcelUtil::kMergeLoaded);
    EXPECT_EQ(Grid().size(), 8);
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("dropfilename"), QString()), path);
}

// Excel hands over more lines than the sheet has rows when cells hold line breaks.
class LineBreakExcel : public ExcelAutomation
{
public:
    bool OpenWorkbook(const QString&) override { return true; }
    bool ReadUsedRange(UsedRange& range) override
    {
        range.lines = QStringList{QStringLiteral("이름\t휴대폰"), QStringLiteral("\"가"), QStringLiteral("나\"\t01011112222")};
        range.sheetCount = 1;
        range.rowCount = 2;
        range.columnCount = 2;
        range.cellCount = 4;
        return true;
    }
    bool SaveAsCsv(const QString&, const QString&) override { return false; }
    void Close() override { ++closes; }
    bool ExportSheet(const QString&, const QString&, const QList<QStringList>&) override { return false; }
    int closes = 0;
};

TEST_F(MergeFrameTest, RowsThatDoNotMatchTheSheetAreRefused)
{
    Load(Workbook());
    const Rows before = Grid();
    LineBreakExcel excel;
    ExcelAutomation::SetInstance(&excel);
    Load(Write(QStringLiteral("breaks.xlsx"), "opened by Excel"));
    EXPECT_EQ(ToastText(), CExcelUtil::kMergeUnsupported);
    EXPECT_EQ(Grid(), before);
    EXPECT_GE(excel.closes, 1);
}

TEST_F(MergeFrameTest, AdviceToSplitOnceTheWorkbookHoldsFiftyThousandRecipients)
{
    ProtocolModule->login->money = 1000000; // 50,000 SMS
    main->RefreshBalance(false);
    QByteArray csv = "이름,휴대폰\n";
    for (int i = 0; i < 50000; ++i)
        csv += "n," + QByteArray::number(1000000000LL + i).prepend("0") + "\n";
    Load(Write(QStringLiteral("large.csv"), csv));
    EXPECT_EQ(ToastText(), CExcelUtil::kMergeLoaded);
    ChooseReceiver(1);
    EXPECT_EQ(frame->GetAddressCount(), 50000);
    EXPECT_EQ(ToastText(), kLargeMergeSend);

    // With a split send there is nothing to advise; one recipient fewer neither.
    Control<QCheckBox>("CheckBoxSplit")->setChecked(true);
    Load(Write(QStringLiteral("large.csv"), csv));
    ChooseReceiver(1);
    EXPECT_EQ(ToastText(), CleanSummary(50000, 50000, 0, 0) + kBalanceUsedUp);
    Control<QCheckBox>("CheckBoxSplit")->setChecked(false);
    csv.chop(14); // the last row
    Load(Write(QStringLiteral("large.csv"), csv));
    ChooseReceiver(1);
    EXPECT_EQ(ToastText(), CleanSummary(49999, 49999, 0, 0));
}

// Workbooks that claim far more than they hold: only the columns and rows up to the last
// value are made (a stray value far out gives the columns up to it, no more than the merge
// takes, and says what was left out), and a workbook that needs its password, an empty first
// sheet and broken text say so.
TEST_F(MergeFrameTest, HostileWorkbooksLoadWhatTheyHoldAndSayWhatWasLeftOut)
{
    const QString merge = QStringLiteral(QUILLON_MERGE_FIXTURES "/");
    // Rows that hold nothing cost no message: 5,000 SMS pay for the four rows above a stray
    // value at IV65536.
    Load(merge + "value_at_iv65536.xls");
    EXPECT_EQ(ToastText(), CExcelUtil::kMergeLoaded);
    EXPECT_EQ(frame->GridModel()->RowCount(), 65536);
    ProtocolModule->login->money = 1400000; // 70,000 SMS: the balance pays for every row
    main->RefreshBalance(false);
    const QString import = QStringLiteral(QUILLON_IMPORT_FIXTURES "/");
    const QStringList titles{QStringLiteral("이름"), QStringLiteral("휴대폰"), QStringLiteral("메모")};
    // A load that reads nothing leaves the grid and the lists of the last one; its boxes go
    // before the workbook is read.
    const struct
    {
        QString file;
        int rows;
        int columns;
        int boxes;
        QString toast;
        QString lastCell; // of the last row, when given
    } cases[] = {
        {merge + "wide_header.csv", 4, 3, 3, CExcelUtil::kMergeLoaded, QStringLiteral("셋째")},
        {merge + "blank_at_iv65536.xls", 4, 3, 3, CExcelUtil::kMergeLoaded, QStringLiteral("셋째")},
        {merge + "value_at_xfd1.xlsx", 4, 256, 256,
         CExcelUtil::kMergeLoaded + CExcelUtil::kColumnsCutNote.arg(QStringLiteral("16,384"), QStringLiteral("256")), {}},
        {merge + "value_at_iv65536.xls", 65536, 256, 256, CExcelUtil::kMergeLoaded, QStringLiteral("x")},
        {import + "near_utf8.csv", 5, 2, 2, CExcelUtil::kMergeLoaded + CExcelUtil::kReplacedNote.arg(1), {}},
        {import + "password.xlsx", 5, 2, 0, CExcelUtil::kPasswordProtected, {}},
        {import + "empty_first.xls", 5, 2, 0, CExcelUtil::kEmptySheet, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        Load(c.file);
        EXPECT_EQ(ToastText(), c.toast);
        const StringGridModel& grid = *frame->GridModel();
        EXPECT_EQ(grid.RowCount(), c.rows);
        EXPECT_EQ(grid.ColumnCount(), c.columns);
        EXPECT_EQ(frame->ColumnCheckBoxes().size(), c.boxes);
        EXPECT_EQ(frame->ComboBoxSelectRecvNum->count(), c.columns);
        if (c.columns >= 3)
            EXPECT_EQ((QStringList{grid.Cell(0, 0), grid.Cell(0, 1), grid.Cell(0, 2)}), titles);
        if (!c.lastCell.isEmpty())
            EXPECT_EQ(grid.Cell(grid.RowCount() - 1, grid.ColumnCount() - 1), c.lastCell);
    }
}

// Merge sends of a logged-in main window, read back from the devservice's decrypted send
// file.
class MergeSendTest : public MergeTabBase
{
protected:
    void SetUp() override
    {
        MergeTabBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(StartLoggedIn(QuietDemo()));
        main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
        OpenMergeTab();
    }

    void Send() { QTest::mouseClick(Control<PictureButton>("btnSendMsg"), Qt::LeftButton); }

    // The one send job the devservice received; a failure naming the count otherwise.
    testing::AssertionResult OneJob(devservice::SendJob& job) const
    {
        const QList<devservice::SendJob> jobs = Service().sendJobs();
        if (jobs.size() != 1)
            return testing::AssertionFailure() << jobs.size() << " send jobs";
        job = jobs.first();
        return testing::AssertionSuccess();
    }
};

TEST_F(MergeSendTest, CsvRowsSendEachRecipientItsOwnText)
{
    const QString path = Write(QStringLiteral("고객.csv"), "이름,휴대폰,금액,메모\n"
                                                          "김철수,010-1234-5678,\"5,000\",\"VIP \"\"골드\"\"\"\n"
                                                          "박영희,02-123-4567,3000,잘못된 번호\n"
                                                          "이민수,10-9876-5432,7000\n"
                                                          "최지우,010-1234-5678,9000,중복\n"
                                                          "정수빈,01055556666,,빈 금액\n"
                                                          "한지민,1.077771234E+09,2000,지수\n");
    Load(path);
    Click(Box(0));
    Click(Box(2));
    Click(Box(3));
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("<이름>님 <금액>원\n<메모>"));

    // Without a receiver column nothing goes.
    Send();
    EXPECT_EQ(ToastText(), SendFlowRules::NoReceiverColumnText());
    EXPECT_TRUE(Service().sendJobs().isEmpty());

    ChooseReceiver(1);
    EXPECT_EQ(ToastText(), CleanSummary(6, 4, 1, 1));
    Send();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().text.contains(QStringLiteral("[발송 개수 : 4건]")));
    devservice::SendJob job;
    ASSERT_TRUE(OneJob(job));
    // A missing or empty value leaves its token; a double quote arrives as U+2033.
    EXPECT_EQ(job.msgcontents, (QStringList{QStringLiteral("김철수님 5,000원\nVIP ″골드″"),
                                            QStringLiteral("이민수님 7000원\n<메모>"),
                                            QStringLiteral("정수빈님 <금액>원\n빈 금액"),
                                            QStringLiteral("한지민님 2000원\n지수")}));
    EXPECT_EQ(job.names, (QStringList{QStringLiteral("김철수"), QStringLiteral("이민수"), QStringLiteral("정수빈"),
                                      QStringLiteral("한지민")}));
    // A number a numeric cell wrote in exponent form goes as its digits with the zero back.
    EXPECT_EQ(job.phones, (QStringList{QStringLiteral("01012345678"), QStringLiteral("01098765432"),
                                       QStringLiteral("01055556666"), QStringLiteral("01077771234")}));
    EXPECT_EQ(job.header.value(QStringLiteral("msgcontent")), QStringLiteral("<이름>님 <금액>원\n<메모>"));
    EXPECT_TRUE(job.fields.contains({QStringLiteral("allowphone"), QStringLiteral("N")}));
    EXPECT_TRUE(QString::fromUtf8(job.plainText).contains(QStringLiteral("VIP ″골드″")));
    EXPECT_FALSE(job.plainText.contains("\\\"골드"));
}

TEST_F(MergeSendTest, XlsxRowsKeepTheirOwnValuesAndOptOutTestWhateverRowsWereSkipped)
{
    const QString date = QStringLiteral("2026-01-01 00:00:00");
    Service().setOptOut(QStringLiteral("demo"), {{QStringLiteral("D1"), QStringLiteral("01033334444"), date}}, date);
    Control<QCheckBox>("CheckBoxDenyNumber")->click();
    const QString path = Write(QStringLiteral("포인트.xlsx"),
                               sheets_test::XlsxBytes({{"고객명", "연락처", "포인트"},
                                                       {"홍길동", "010-1111-2222", "\"1,200\" 점"},
                                                       {"", "", ""},
                                                       {"임꺽정", "010-3333-4444", "500"},
                                                       {"장길산", "010-1111-2222", "300"},
                                                       {"전우치", "010-5555-6666", "900"},
                                                       {"유관순", "010-7777-8888", "1,000"}}));
    Load(path);
    ChooseReceiver(1);
    EXPECT_EQ(ToastText(), CleanSummary(6, 4, 1, 1));
    // After the check the user overwrites one number: that row is no recipient any more.
    StringGridModel& grid = *frame->GridModel();
    ASSERT_EQ(grid.Cell(3, 0), QStringLiteral("전우치"));
    grid.setData(grid.index(3, 1), QStringLiteral("모름"));
    Click(Box(0));
    Click(Box(2));
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("(광고) <고객명>님 <포인트> 적립"));
    Send();
    devservice::SendJob job;
    ASSERT_TRUE(OneJob(job));
    // 임꺽정 opted out and 전우치's row holds no number: 유관순 still gets her own row.
    EXPECT_EQ(job.msgcontents, (QStringList{QStringLiteral("(광고) 홍길동님 ″1,200″ 점 적립"),
                                            QStringLiteral("(광고) 유관순님 1,000 적립")}));
    EXPECT_EQ(job.phones, (QStringList{QStringLiteral("01011112222"), QStringLiteral("01077778888")}));
    EXPECT_TRUE(ToastText().contains(QStringLiteral("[수신거부된 건수 : 1건]"))) << ToastText().toStdString();
}

TEST_F(MergeSendTest, XlsFromLibreOfficeSendsEachRowItsOwnValues)
{
    // Phones and amounts there are numeric cells: a phone without its leading zero, an
    // amount with a decimal; an empty row, a landline and a repeated number between.
    Load(QString::fromUtf8(QUILLON_MERGE_FIXTURES "/merge_libreoffice.xls"));
    EXPECT_EQ(ToastText(), CExcelUtil::kMergeLoaded);
    EXPECT_EQ(Items(frame->ComboBoxSelectRecvNum), (QStringList{QStringLiteral("이름"), QStringLiteral("휴대폰"),
                                                                QStringLiteral("금액"), QStringLiteral("메모")}));
    ChooseReceiver(1);
    EXPECT_EQ(ToastText(), CleanSummary(6, 3, 1, 2));
    Click(Box(0));
    Click(Box(2));
    Click(Box(3));
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("<이름>님 <금액>원 <메모>"));
    Send();
    devservice::SendJob job;
    ASSERT_TRUE(OneJob(job));
    EXPECT_EQ(job.msgcontents, (QStringList{QStringLiteral("홍길동님 12000원 VIP ″골드″"),
                                            QStringLiteral("이순신님 4500원 <메모>"),
                                            QStringLiteral("유관순님 1.5원 소수")}));
    EXPECT_EQ(job.phones,
              (QStringList{QStringLiteral("01011112222"), QStringLiteral("01033334444"), QStringLiteral("01077778888")}));
}

TEST_F(MergeSendTest, RepeatedNumbersGoWhenTheFrameAllowsThem)
{
    frame->CheckBoxDuplicate->click();
    Load(Write(QStringLiteral("dup.csv"), "이름,휴대폰\n가,01011112222\n나,010-1111-2222\n"));
    ChooseReceiver(1);
    Click(Box(0));
    Send();
    devservice::SendJob job;
    ASSERT_TRUE(OneJob(job));
    EXPECT_EQ(job.msgcontents, (QStringList{QStringLiteral("가"), QStringLiteral("나")}));
    EXPECT_TRUE(job.fields.contains({QStringLiteral("allowphone"), QStringLiteral("Y")}));
}

} // namespace
