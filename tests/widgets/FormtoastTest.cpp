/*
 * Tests TFrmToast, one box that serves as a modeless message through ShowMessage, a modal question
 * through Ask, and a question with a picture preview through SetButtons followed by ShowImage. The
 * fixture keeps a single toast per test, so several tests switch modes on the same box and check
 * that each switch restores the designed 477×283 size and hides what the last mode added. Answers
 * to a modal question come either from a zero-delay timer that fires inside the box's own modal
 * loop or from a DialogSeam handler that replaces the modal run altogether.
 */
#include "widgets/Formtoast.h"
#include "service/Moduleselector.h"
#include "widgets/Dialogseam.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

class Toast : public ::testing::Test
{
protected:
    TFrmToast toast;

    // Looks a button up by object name; the tests rely on the names ButtonOk and ButtonCancel
    // being present.
    QPushButton* Button(const char* name) { return toast.findChild<QPushButton*>(QLatin1String(name)); }

    // Runs the action once the modal loop is running, then returns the box's result.
    int AskAndAnswer(const std::function<void()>& answer)
    {
        // A zero-delay single shot is queued and runs only once Ask's modal loop processes events,
        // so the answer acts on the box while it is up and modal.
        QTimer::singleShot(0, &toast, answer);
        return toast.Ask(QStringLiteral("내용을 삭제할까요?"), QStringLiteral("내용삭제"), QStringLiteral("취소"));
    }

    // Saves a 100-pixel-wide solid image of the given height into the fixture's temporary
    // directory, named by its height so the cases do not overwrite one another.
    QString MakePicture(int height)
    {
        const QString path = dir.filePath(QStringLiteral("pic%1.png").arg(height));
        QImage image(100, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(Toast, QuestionResultsForEachWayOfAnswering)
{
    struct Case
    {
        const char* how;
        std::function<void(TFrmToast&)> answer;
        int expected;
    };
    // OK answers 1 and the Cancel button 9, while closing the box and pressing Escape both answer
    // 2, a code apart from the Cancel button's.
    const Case cases[] = {
        {"OK button", [](TFrmToast& t) { t.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click(); }, 1},
        {"Cancel button", [](TFrmToast& t) { t.findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click(); }, 9},
        {"close box", [](TFrmToast& t) { t.close(); }, 2},
        {"Escape key", [](TFrmToast& t) { QTest::keyClick(&t, Qt::Key_Escape); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Modality is read inside the callback, because after Ask returns the box is already
        // hidden.
        bool wasModal = false;
        const int result = AskAndAnswer([&] {
            wasModal = QApplication::activeModalWidget() == &toast;
            c.answer(toast);
        });
        EXPECT_TRUE(wasModal);
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(toast.isVisible());
    }
}

TEST_F(Toast, QuestionShowsBothCaptionsWithTheirShortcutsAndPresetsCancel)
{
    // SetButtons presets the result to cancel, so a box dismissed without a button answers cancel,
    // and it appends the &A and &C mnemonics to the captions.
    toast.SetButtons(QStringLiteral("내용삭제"), QStringLiteral("취소"));
    EXPECT_EQ(toast.result(), TFrmToast::kResultCancel);
    EXPECT_EQ(Button("ButtonOk")->text(), QStringLiteral("내용삭제(&A)"));
    EXPECT_EQ(Button("ButtonCancel")->text(), QStringLiteral("취소(&C)"));
    EXPECT_FALSE(Button("ButtonOk")->isHidden());
    EXPECT_FALSE(Button("ButtonCancel")->isHidden());
    // 477×283 is the designed size that later tests expect the box to return to.
    EXPECT_EQ(toast.size(), QSize(477, 283));
}

TEST_F(Toast, CaptionIsTheEditionNameAndNotice)
{
    // The title is the application name from ModuleSelector followed by " 알림", and the box stays
    // above other windows.
    EXPECT_EQ(toast.windowTitle(), ModuleSelector().GetAppName() + QStringLiteral(" 알림"));
    EXPECT_TRUE(toast.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(Toast, MessagesDoNotBlockAndTheLastOneStaysCentred)
{
    toast.ShowMessage(QStringLiteral("첫 번째"));
    toast.ShowMessage(QStringLiteral("두 번째 <b>html</b>"));
    ASSERT_TRUE(toast.isVisible());
    EXPECT_FALSE(toast.isModal());
    // The second message replaces the first, and the label is plain text, so the <b> tags show
    // literally instead of as bold.
    EXPECT_EQ(toast.Message(), QStringLiteral("두 번째 <b>html</b>"));
    auto* text = toast.findChild<QLabel*>(QStringLiteral("ToastMsg"));
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(Button("ButtonOk")->text(), QStringLiteral("확인(&A)"));
    EXPECT_TRUE(Button("ButtonCancel")->isHidden());

    // Centred by its outer size, title bar included.
    const QRect screen = toast.screen()->geometry();
    // For a window pos() is the frame's top-left, so the expected point centres the outer frame on
    // the screen, each half rounded down.
    const QSize box = toast.frameGeometry().size();
    EXPECT_EQ(toast.pos(), QPoint(screen.x() + screen.width() / 2 - box.width() / 2,
                                  screen.y() + screen.height() / 2 - box.height() / 2));

    Button("ButtonOk")->click();
    EXPECT_FALSE(toast.isVisible());
}

// A question asked while a message is still on screen must still be modal and answered.
TEST_F(Toast, QuestionWhileAMessageIsShownIsAnswered)
{
    toast.ShowMessage(QStringLiteral("잔액이 부족합니다."));
    ASSERT_TRUE(toast.isVisible());

    bool wasModal = false;
    QString shownText;
    bool cancelShown = false;
    const int result = AskAndAnswer([&] {
        wasModal = QApplication::activeModalWidget() == &toast;
        shownText = toast.Message();
        // A visible Cancel button shows that Ask replaced the message's single-button layout with
        // the question's two buttons.
        cancelShown = toast.isVisible() && !Button("ButtonCancel")->isHidden();
        Button("ButtonOk")->click();
    });
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(shownText, QStringLiteral("내용을 삭제할까요?"));
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(toast.isVisible());

    // And the box goes back to plain, non-blocking messages afterwards.
    toast.ShowMessage(QStringLiteral("다음"));
    EXPECT_TRUE(toast.isVisible());
    // After the question the next message is modeless again, so no modal widget is active.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    toast.hide();
}

TEST_F(Toast, PicturePreviewGrowsTheBoxUpToSixHundred)
{
    struct Case
    {
        int pictureHeight;
        int boxHeight;
    };
    // The preview adds the picture's height to the designed 283, so 200 gives 483, while 700 would
    // give 983 and is held at 600; the 40 passed to ShowImage becomes the box's y.
    for (const Case& c : {Case{200, 483}, Case{700, 600}}) {
        SCOPED_TRACE(c.pictureHeight);
        toast.SetButtons(QStringLiteral("전송"), QStringLiteral("취소"));
        ASSERT_TRUE(toast.ShowImage(MakePicture(c.pictureHeight), 40));
        EXPECT_EQ(toast.height(), c.boxHeight);
        EXPECT_EQ(toast.y(), 40);
        EXPECT_FALSE(toast.findChild<QWidget*>(QStringLiteral("ScrollBox1"))->isHidden());
        const QLabel* text = toast.findChild<QLabel*>(QStringLiteral("ToastMsg"));
        // With the picture shown the text label shrinks to 30 pixels, which must still hold one
        // line of its font.
        EXPECT_EQ(text->height(), 30);
        // The line above the picture stays readable inside the label's margins.
        EXPECT_GE(text->contentsRect().height(), text->fontMetrics().height());
    }
    // Back to a plain question: the picture area goes away again.
    toast.SetButtons(QStringLiteral("예"), QStringLiteral("아니오"));
    // Going back to a plain question restores 283 and hides the picture's scroll area.
    EXPECT_EQ(toast.height(), 283);
    EXPECT_TRUE(toast.findChild<QWidget*>(QStringLiteral("ScrollBox1"))->isHidden());
}

TEST_F(Toast, UnreadablePictureLeavesTheBoxAsItWas)
{
    toast.SetButtons(QStringLiteral("전송"), QStringLiteral("취소"));
    const QString notPicture = dir.filePath(QStringLiteral("x.jpg"));
    QFile f(notPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // A file that fails to load and a missing file are treated alike: ShowImage returns false and
    // the box keeps its size and hidden picture area.
    for (const QString& path : {notPicture, dir.filePath(QStringLiteral("missing.jpg"))}) {
        EXPECT_FALSE(toast.ShowImage(path, 10));
        EXPECT_EQ(toast.height(), 283);
        EXPECT_TRUE(toast.findChild<QWidget*>(QStringLiteral("ScrollBox1"))->isHidden());
    }
}

TEST_F(Toast, ALongMessageGrowsTheBoxWithinTheScreenAndStaysCentred)
{
    auto* text = toast.findChild<QLabel*>(QStringLiteral("ToastMsg"));
    QStringList lines;
    for (int i = 1; i <= 14; ++i)
        lines.append(QStringLiteral("%1번째 줄의 안내입니다.").arg(i));
    toast.ShowMessage(lines.join(u'\n'));
    const QRect screen = toast.screen()->availableGeometry();
    EXPECT_GT(toast.height(), 283);
    EXPECT_LE(toast.frameGeometry().height(), screen.height());
    // Every line fits the label: the last one is not cut off.
    const QRect needed = text->fontMetrics().boundingRect(
        QRect(0, 0, text->contentsRect().width(), 10000), Qt::TextWordWrap | text->alignment(), text->text());
    EXPECT_GE(text->contentsRect().height(), needed.height());
    EXPECT_TRUE(screen.contains(toast.frameGeometry()));

    // The next short message goes back to the designed size.
    toast.ShowMessage(QStringLiteral("짧은 안내"));
    // A short message after a long one shrinks the box back to 283.
    EXPECT_EQ(toast.height(), 283);
    toast.hide();
}

TEST_F(Toast, QuestionWithANoticeShowsItUnderTheTextOnlyWhileAsked)
{
    QString noticeSeen;
    QString okSeen;
    // The handler receives the dialog in place of running it modally, records what it shows and
    // returns OK; the previous handler is put back right after Ask, before any expectation runs.
    const auto previous = DialogSeam::SetHandler([&](QDialog& dialog) {
        auto& box = static_cast<TFrmToast&>(dialog);
        noticeSeen = box.Notice();
        okSeen = box.OkCaption();
        return TFrmToast::kResultOk;
    });
    const int answer = toast.Ask(QStringLiteral("발송하시겠습니까?"), QStringLiteral("문자 발송하기"), QStringLiteral("취소"),
                                 QStringLiteral("*광고 문자는 표기를 지켜야 합니다."));
    DialogSeam::SetHandler(previous);
    EXPECT_EQ(answer, TFrmToast::kResultOk);
    EXPECT_EQ(noticeSeen, QStringLiteral("*광고 문자는 표기를 지켜야 합니다."));
    EXPECT_EQ(okSeen, QStringLiteral("문자 발송하기(&A)"));
    // The notice lasts only for the question it came with: afterwards it is empty and the label
    // named Impotant is hidden.
    EXPECT_EQ(toast.Notice(), QString()) << "the notice belongs to that one question";
    EXPECT_EQ(toast.findChild<QLabel*>(QStringLiteral("Impotant"))->isHidden(), true);
}

} // namespace
