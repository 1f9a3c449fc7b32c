/*
 * These tests drive the paste tab of a real main window with clipboard text, sent either as Ctrl+V
 * on the window or as a click on the paste button. Each test then reads back the grid model, the
 * recipient lines, the address count, the send-count label and the toast. SetUp starts the frames,
 * opens the paste tab and finds its frame before any test runs. The table-driven test clears the
 * grid before each case, so earlier pastes never add to the next case's rows.
 */
#include "tests/common/GuiTestBase.h"

#include "app/Quilpostmain.h"
#include "recipients/Excelutil.h"
#include "recipients/Frameexcelpaste.h"
#include "recipients/Stringgridmodel.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

// The toast every test here expects in place of the paste summary once a paste brings the
// recipients to 50,000 and split sending is off.
const QString kLargePasteSend =
    QStringLiteral("5만건 이상 대량 문자 발송 시\n분할발송으로 발송부탁드립니다.\n예) 10분당 10,000건 씩 발송)");

// Builds the expected toast by putting the four counts after CExcelUtil::kPasteDone. For example,
// PasteSummary(3, 2, 1, 0) fits a phone-first paste of three lines whose title line is counted as
// one wrong number.
QString PasteSummary(int total, int accepted, int invalid, int duplicates)
{
    return CExcelUtil::kPasteDone + QStringLiteral("\n[전체:%1], [정상:%2][잘못된번호:%3] [중복번호:%4]")
                                        .arg(total).arg(accepted).arg(invalid).arg(duplicates);
}

// The paste tab of a real main window built without its start-up; the balance pays for
// 50,000 SMS. Rows come in through the clipboard and Ctrl+V on the main window.
class PasteFrameTest : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        // After a fatal failure in the base SetUp there is no usable main window, so nothing below
        // may run.
        if (HasFatalFailure())
            return;
        // A balance of 1,000,000 at 20 per SMS pays for 1,000,000 / 20 = 50,000 messages, the same
        // count as the split advice threshold.
        StartFramesOnly(1000000, 20);
        main->m_isSendView = true;
        QTest::mouseClick(Control<PictureButton>("ImageExcelPaste"), Qt::LeftButton);
        frame = qobject_cast<TFrameExcelPaste*>(main->m_frameDockManager.ExcelPasteFrame());
        // ASSERT inside SetUp ends the test at once, so no test body runs with a null frame.
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
    }
    void TearDown() override
    {
        // The clipboard is shared, so it is cleared here; otherwise text one test leaves behind
        // would reach the next test's paste.
        QGuiApplication::clipboard()->clear();
        GuiTestBase::TearDown();
    }

    void CtrlV(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        // The key goes to the main window, not to the frame, so which tab is showing decides
        // whether the grid takes the paste.
        QTest::keyClick(main, Qt::Key_V, Qt::ControlModifier);
    }

    // Reads only the first two columns of every model row, including the title row at index 0.
    Rows Grid() const
    {
        Rows rows;
        const StringGridModel& grid = *frame->GridModel();
        for (int r = 0; r < grid.RowCount(); ++r)
            rows.append({grid.Cell(r, 0), grid.Cell(r, 1)});
        return rows;
    }

    QString SendCount() const { return Control<QLabel>("LabelSendCount")->text(); }

    TFrameExcelPaste* frame = nullptr;
};

TEST_F(PasteFrameTest, RowsWithAndWithoutATitleRow)
{
    struct Case
    {
        const char* name;
        QString clipboard;
        Rows grid;
        QStringList lines;
        QString summary;
    };
    const QString name = QStringLiteral("이름");
    const QString phone = QStringLiteral("번호");
    const std::vector<Case> cases = {
        {"name first, no title", QStringLiteral("홍길동\t010-1234-5678\n김철수\t01098765432\n"),
         {{name, phone}, {QStringLiteral("홍길동"), QStringLiteral("01012345678")},
          {QStringLiteral("김철수"), QStringLiteral("01098765432")}},
         {QStringLiteral("홍길동=01012345678"), QStringLiteral("김철수=01098765432")}, PasteSummary(2, 2, 0, 0)},
        // A copied phone-first title line is one wrong number and takes no row.
        {"phone first with its title", QStringLiteral("번호\t이름\r\n010-1111-2222\t가\r\n1033334444\t나\r\n"),
         {{phone, name}, {QStringLiteral("01011112222"), QStringLiteral("가")},
          {QStringLiteral("01033334444"), QStringLiteral("나")}},
         {QStringLiteral("가=01011112222"), QStringLiteral("나=01033334444")}, PasteSummary(3, 2, 1, 0)},
        // A name-first title decides the order by its own words: the user was told not to
        // copy it, and the summary shows that nothing was taken.
        {"name first with its title", QStringLiteral("이름\t휴대폰\n가\t01011112222\n"),
         {{phone, name}}, {}, PasteSummary(2, 0, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing brings the grid back to one empty row, so each case's rows stand alone.
        frame->ImageClearClick();
        CtrlV(c.clipboard);
        EXPECT_EQ(Grid(), c.grid);
        EXPECT_EQ(frame->GetRecipientLines(), c.lines);
        EXPECT_EQ(frame->GetAddressCount(), c.lines.size());
        EXPECT_EQ(SendCount(), QStringLiteral("%1건").arg(c.lines.size()));
        EXPECT_EQ(ToastText(), c.summary);
        // A paste the frame accepts leaves the clipboard empty.
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    }
}

TEST_F(PasteFrameTest, PasteButtonAppendsAndAnEmptyClipboardKeepsTheRowsReadable)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("가\t01011112222"));
    QTest::mouseClick(frame->ImagePasteExcel, Qt::LeftButton);
    QGuiApplication::clipboard()->setText(QStringLiteral("나\t070-1234-5678"));
    QTest::mouseClick(frame->ImagePasteExcel, Qt::LeftButton);
    const QStringList lines{QStringLiteral("가=01011112222"), QStringLiteral("나=07012345678")};
    EXPECT_EQ(frame->GetRecipientLines(), lines);

    // Nothing on the clipboard: no row changes, and the rows are still read name first.
    HideToast();
    QTest::mouseClick(frame->ImagePasteExcel, Qt::LeftButton);
    EXPECT_EQ(ToastText(), QString());
    ASSERT_EQ(frame->GetRecipientLines(), lines);
    EXPECT_EQ(frame->GetAddressCount(), 2);

    // A number edited by hand: sent as typed, counted only with a mobile prefix.
    frame->GridModel()->SetCell(2, 1, QStringLiteral("0212345678"));
    EXPECT_EQ(frame->GetRecipientLines().last(), QStringLiteral("나=0212345678"));
    // The count falls from 2 to 1 because 02 is not a mobile prefix, even though the line is still
    // sent.
    EXPECT_EQ(frame->GetAddressCount(), 1);

    QTest::mouseClick(frame->ImageClear, Qt::LeftButton);
    EXPECT_EQ(Grid(), (Rows{{QString(), QString()}}));
    EXPECT_TRUE(frame->GetRecipientLines().isEmpty());
    EXPECT_EQ(SendCount(), QStringLiteral("0건"));
}

TEST_F(PasteFrameTest, CtrlVOnAnotherTabLeavesThePasteGridAlone)
{
    QTest::mouseClick(Control<PictureButton>("ImageTabSend"), Qt::LeftButton);
    CtrlV(QStringLiteral("가\t01011112222"));
    EXPECT_EQ(Grid(), (Rows{{QString(), QString()}}));
    // The other tab neither takes the text nor clears it from the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("가\t01011112222"));
}

TEST_F(PasteFrameTest, AdviceToSplitFromFiftyThousandRecipients)
{
    QString lines;
    // Each number is 010 followed by i in eight digits, so i = 7 gives 01000000007. All 49,999
    // numbers are distinct, so none counts as a duplicate.
    for (int i = 0; i < 49999; ++i)
        lines += QStringLiteral("n\t010%1\n").arg(i, 8, 10, QLatin1Char('0'));
    CtrlV(lines);
    EXPECT_EQ(frame->GetAddressCount(), 49999);
    EXPECT_EQ(ToastText(), PasteSummary(49999, 49999, 0, 0));

    // 49,999 + 1 = 50,000 reaches the threshold, and the advice replaces the summary.
    CtrlV(QStringLiteral("n\t01099999999"));
    EXPECT_EQ(frame->GetAddressCount(), 50000);
    EXPECT_EQ(ToastText(), kLargePasteSend);

    // A split send needs no advice.
    Control<QCheckBox>("CheckBoxSplit")->setChecked(true);
    CtrlV(QStringLiteral("n\t01099999998"));
    // The summary counts only this paste, one line, not the 50,001 recipients now held.
    EXPECT_EQ(ToastText(), PasteSummary(1, 1, 0, 0));
}

} // namespace
