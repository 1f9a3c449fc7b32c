/*
 * Tests the special-character picker window against a harness that plays the compose area. The
 * harness's plain text edit runs ComposeRules::MemoContentsChange on every text change and writes
 * the rewritten text, caret, byte count and last accepted text back. The harness also supplies the
 * picker's hooks: it records toasts and the picture names asked for, and reports a chosen send
 * type. Each test builds a harness, sets memo text and caret, makes the picker with MakePicker,
 * then clicks character labels by their text and checks the memo. Clearing the wired flag turns
 * the rules off, so the picker's own limit message can be reached.
 */
#include "app/Specialcharselect.h"

#include "app/Composerules.h"
#include "platform/AnsiCodec.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTest>
#include <QTextCursor>

#include <memory>

#include <gtest/gtest.h>

namespace {

using CR = ComposeRules;

// Stands in for the main window's compose area: the memo runs the change rules on every
// change, as MemoContentsChange does there.
class ComposeHarness
{
public:
    ComposeHarness()
    {
        owner.resize(600, 400);
        memo = new QPlainTextEdit(&owner);
        memo->setObjectName(QStringLiteral("MemoContents"));
        // Every change, including the picker's insertions, goes through the rules. The lambda
        // captures this, and memo is a child of owner, so memo never outlives the harness.
        QObject::connect(memo, &QPlainTextEdit::textChanged, [this] { MemoContentsChange(); });
    }

    void SetText(const QString& text, int caret)
    {
        // setPlainText already fires textChanged, so the rules run before the caret is placed. The
        // caret set below is where the picker will insert.
        memo->setPlainText(text);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(caret);
        memo->setTextCursor(cursor);
    }

    void ShowMemoPlaceholder()
    {
        // The blocker keeps textChanged from running the rules on the placeholder text, so tag is
        // set to PlaceholderTag by hand.
        const QSignalBlocker block(memo);
        memo->setPlainText(CR::GetMemoPlaceholderText());
        tag = CR::PlaceholderTag;
    }

    TfrmSpecialCharSelcte::Hooks Hooks()
    {
        TfrmSpecialCharSelcte::Hooks hooks;
        // Clears only when the memo holds exactly the placeholder. Blocking signals keeps the
        // emptied memo from running the rules, and tag is reset to 0 so the next insertion counts
        // from nothing.
        hooks.clearMemoPlaceholder = [this] {
            if (CR::IsPlaceholder(memo->toPlainText())) {
                const QSignalBlocker block(memo);
                memo->clear();
                tag = 0;
            }
        };
        hooks.sendType = [this] { return sendType; };
        hooks.showToast = [this](const QString& text) { toasts << text; };
        // Each requested name is recorded, so tests can see which button state was asked for. A
        // 24x20 red pixmap gives the picker a real image to show.
        hooks.picture = [this](const QString& name) {
            pictures << name;
            QPixmap pixmap(24, 20);
            pixmap.fill(Qt::red);
            return pixmap;
        };
        return hooks;
    }

    std::unique_ptr<TfrmSpecialCharSelcte> MakePicker()
    {
        // The picker gets owner as parent and the memo plus hooks. It is shown so that clicks
        // reach visible labels.
        auto picker = std::make_unique<TfrmSpecialCharSelcte>(&owner, memo, Hooks());
        picker->show();
        return picker;
    }

    QWidget owner;
    QPlainTextEdit* memo = nullptr;
    // When false, MemoContentsChange returns at once and only the picker's own limit check stays
    // in force.
    bool wired = true;
    int sendType = CR::TypeSms;
    // Byte count reported by the rules after each accepted change, or PlaceholderTag while the
    // placeholder shows.
    int tag = 0;
    // Text the rules last accepted; it is handed back to the next MemoContentsChange call.
    QString lastMemoText;
    QStringList toasts;
    QStringList pictures;

private:
    void MemoContentsChange()
    {
        // A rewrite calls setPlainText, which fires textChanged again. m_busy makes that nested
        // call return, so the rules run once per change.
        if (!wired || m_busy)
            return;
        m_busy = true;
        const CR::MemoChange change =
            CR::MemoContentsChange(memo->toPlainText(), memo->textCursor().position(), sendType, lastMemoText);
        // When the rules report the placeholder, text, tag and last text are all left alone.
        if (!change.placeholder) {
            if (change.rewrite) {
                memo->setPlainText(change.text);
                QTextCursor cursor = memo->textCursor();
                cursor.setPosition(change.caret);
                memo->setTextCursor(cursor);
            }
            tag = change.byteCount;
            lastMemoText = change.lastMemoText;
        }
        m_busy = false;
    }
    bool m_busy = false;
};

// Returns the first label whose text matches, or null. For a character that appears twice, such as
// ▧ at indices 22 and 23, only the first label is ever reached.
QLabel* labelOf(TfrmSpecialCharSelcte& picker, const QString& character)
{
    for (QLabel* label : picker.CharacterLabels())
        if (label->text() == character)
            return label;
    return nullptr;
}

void click(TfrmSpecialCharSelcte& picker, const QString& character)
{
    QLabel* label = labelOf(picker, character);
    // An ASSERT in a void helper returns only from click, not from the test; the message names the
    // missing character.
    ASSERT_NE(label, nullptr) << character.toStdString();
    QTest::mouseClick(label, Qt::LeftButton);
}

TEST(SpecialCharPicker, WindowHoldsTheDesignedGrid)
{
    ComposeHarness h;
    auto picker = h.MakePicker();
    EXPECT_EQ(picker->size(), QSize(349, 294));
    EXPECT_TRUE(picker->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("특수문자"));
    EXPECT_NE(picker->findChild<QWidget*>(QStringLiteral("PanCenter")), nullptr);
    EXPECT_NE(picker->findChild<QLabel*>(QStringLiteral("Label2")), nullptr);
    auto* title = picker->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("특수문자 선택 "));
    auto* exit = picker->findChild<QLabel*>(QStringLiteral("ImageExit"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->toolTip(), QStringLiteral("종료하기"));
    // Building the window asks for exactly one picture: the close button in its normal state.
    EXPECT_EQ(h.pictures, QStringList{QStringLiteral("BTN_CLOSE_NOR")});

    const QList<QLabel*> labels = picker->CharacterLabels();
    // Every one of the 73 labels must be 2 bytes in the ANSI code page, 38x15 with a 15-pixel
    // font, show a pointing hand, and lie inside the window.
    ASSERT_EQ(labels.size(), 73);
    EXPECT_EQ(labels.first()->text(), QStringLiteral("☆"));
    EXPECT_EQ(labels.at(5)->text(), QStringLiteral("※"));
    EXPECT_EQ(labels.at(22)->text(), QStringLiteral("▧"));
    EXPECT_EQ(labels.at(23)->text(), QStringLiteral("▧"));
    EXPECT_EQ(labels.at(71)->text(), QStringLiteral("★"));
    EXPECT_EQ(labels.last()->text(), QStringLiteral("￦"));
    for (QLabel* label : labels) {
        EXPECT_EQ(AnsiCodec::ByteCount(label->text()), 2) << label->text().toStdString();
        EXPECT_EQ(label->size(), QSize(38, 15));
        EXPECT_EQ(label->font().pixelSize(), 15);
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(picker->rect().contains(label->geometry())) << label->text().toStdString();
    }
}

TEST(SpecialCharPicker, SmsLimitIsKeptByTheChangeRules)
{
    ComposeHarness h;
    // 44 × "가" at 2 bytes each is 88 bytes. The first ★ brings it to 90, which the rules keep. The
    // second would make 92, so the rules restore the earlier text. No toast appears, because the
    // rules, not the picker, enforce the limit here.
    h.SetText(QStringLiteral("가").repeated(44), 44);
    auto picker = h.MakePicker();

    click(*picker, QStringLiteral("★"));
    EXPECT_EQ(h.memo->toPlainText(), QStringLiteral("가").repeated(44) + QStringLiteral("★"));
    EXPECT_EQ(CR::ByteCount(h.memo->toPlainText()), 90);
    EXPECT_EQ(h.memo->textCursor().position(), 44) << "the caret stands before the inserted character";

    click(*picker, QStringLiteral("★"));
    EXPECT_EQ(h.memo->toPlainText(), QStringLiteral("가").repeated(44) + QStringLiteral("★"));
    EXPECT_TRUE(h.toasts.isEmpty());
    EXPECT_TRUE(picker->isVisible()) << "the picker stays open for more clicks";
}

TEST(SpecialCharPicker, InsertsAtTheCaretInReverseOrderAndPassesThroughTheCodePage)
{
    ComposeHarness h;
    h.sendType = CR::TypeLms;
    // 😀 is two UTF-16 units, so caret 3 stands after it, before b. Each click inserts at the caret
    // and leaves the caret before the new character, so ☆ ☎ ☏ end up reversed. The emoji comes
    // back as "?" once the text passes through the code page.
    h.SetText(QStringLiteral("a😀b"), 3);
    auto picker = h.MakePicker();
    click(*picker, QStringLiteral("☆"));
    click(*picker, QStringLiteral("☎"));
    click(*picker, QStringLiteral("☏"));
    EXPECT_EQ(h.memo->toPlainText(), QStringLiteral("a?☏☎☆b"));
}

TEST(SpecialCharPicker, PlaceholderIsClearedFirst)
{
    ComposeHarness h;
    h.ShowMemoPlaceholder();
    auto picker = h.MakePicker();
    click(*picker, QStringLiteral("●"));
    EXPECT_EQ(h.memo->toPlainText(), QStringLiteral("●"));
    EXPECT_EQ(h.tag, 2);
}

TEST(SpecialCharPicker, OverLimitWithoutTheRulesShowsTheMessage)
{
    ComposeHarness h;
    h.wired = false;
    // With the rules unwired, 90 one-byte characters already fill the limit, so adding ① makes the
    // picker show its own message.
    h.SetText(QStringLiteral("x").repeated(90), 90);
    auto picker = h.MakePicker();
    click(*picker, QStringLiteral("①"));
    EXPECT_EQ(h.toasts, QStringList{QStringLiteral("입력 최대문자를 초과하였습니다.")});
}

TEST(SpecialCharPicker, EscapeAndTheCloseButtonClose)
{
    ComposeHarness h;
    auto picker = h.MakePicker();
    // Escape hides the window. Pressing the exit label swaps in the pressed picture but keeps the
    // window open; releasing restores the normal picture and hides it.
    QTest::keyClick(picker.get(), Qt::Key_Escape);
    EXPECT_FALSE(picker->isVisible());

    picker->show();
    auto* exit = picker->findChild<QLabel*>(QStringLiteral("ImageExit"));
    QTest::mousePress(exit, Qt::LeftButton);
    EXPECT_EQ(h.pictures.last(), QStringLiteral("BTN_CLOSE_PRS"));
    EXPECT_TRUE(picker->isVisible());
    QTest::mouseRelease(exit, Qt::LeftButton);
    EXPECT_EQ(h.pictures.last(), QStringLiteral("BTN_CLOSE_NOR"));
    EXPECT_FALSE(picker->isVisible());
}

TEST(SpecialCharPicker, DragStartsOnlyInsideTheStripMargins)
{
    ComposeHarness h;
    auto picker = h.MakePicker();
    struct Case
    {
        QPoint pos;
        bool drags;
    };
    // The points border a band where x runs from 6 to 343 and y is at least 6; a point just
    // outside on any of these sides does not start a drag.
    const Case cases[] = {
        {{50, 10}, true}, {{6, 6}, true}, {{343, 24}, true},
        {{5, 10}, false}, {{2, 10}, false}, {{50, 5}, false}, {{344, 10}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picker->Label2MouseDown(c.pos), c.drags) << c.pos.x() << "," << c.pos.y();

    // Following the mouse moves the window by the same distance.
    auto* strip = picker->findChild<QLabel*>(QStringLiteral("Label2"));
    picker->move(100, 100);
    const QPoint start = picker->pos();
    const QPoint grab(50, 10);
    // Events go straight to the strip with global positions from mapToGlobal. The move reports the
    // left button held, and the window follows by the 30,20 offset.
    QMouseEvent press(QEvent::MouseButtonPress, grab, strip->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
    const QPoint to = grab + QPoint(30, 20);
    QMouseEvent move(QEvent::MouseMove, to, strip->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, strip->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(strip, &release);
    EXPECT_EQ(picker->pos(), start + QPoint(30, 20));

    // A press outside the margins moves nothing.
    const QPoint edge(2, 10);
    // x = 2 lies outside the margins, so the following move leaves the window where the earlier
    // drag put it.
    QMouseEvent pressEdge(QEvent::MouseButtonPress, edge, strip->mapToGlobal(edge), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(strip, &pressEdge);
    const QPoint away = edge + QPoint(40, 40);
    QMouseEvent moveAway(QEvent::MouseMove, away, strip->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(strip, &moveAway);
    EXPECT_EQ(picker->pos(), start + QPoint(30, 20));
}

} // namespace
