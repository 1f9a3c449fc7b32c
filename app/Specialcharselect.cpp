/*
 * Shows a frameless picker of symbol labels and types the clicked symbol into the main window's
 * memo. The dialog filters the mouse events of the top strip, the close picture and each symbol
 * label. The strip drags the window, the close picture swaps its pictures and closes on release,
 * and a symbol label inserts its symbol on release. An insertion passes through the memo's change
 * handler and is checked against the byte limit of the current send type before it goes through
 * the ANSI codec. Each hook is checked before use.
 */
#include "app/Specialcharselect.h"

#include "app/Composerules.h"
#include "platform/AnsiCodec.h"
#include "platform/CodeSite.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWindow>

#include <algorithm>
#include <exception>

namespace {

// Grid layout in pixels: label i sits in column i % kColumns and row i / kColumns, so i = 7 lands
// at x = 22 + 52 = 74, y = 44 + 18 = 62, in a 38 by 15 box.
constexpr int kColumns = 6;
constexpr int kCharWidth = 38;
constexpr int kCharHeight = 15;
constexpr int kGridLeft = 22;
constexpr int kGridTop = 44;
constexpr int kColumnStep = 52;
constexpr int kRowStep = 18;
constexpr int kStripHeight = 25;
// Drag margins in Label2 coordinates: a press counts only when 5 < x < panel width - 5 and 5 < y <
// 30, all bounds exclusive.
constexpr int kDragMargin = 5;
constexpr int kDragBottom = 30;

} // namespace

TfrmSpecialCharSelcte::TfrmSpecialCharSelcte(QWidget* owner, QPlainTextEdit* memo, Hooks hooks)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_memo(memo), m_hooks(std::move(hooks))
{
    CodeSiteMethod log("TfrmSpecialCharSelcte::TfrmSpecialCharSelcte");
    setObjectName(QStringLiteral("frmSpecialCharSelcte"));
    setWindowTitle(QStringLiteral("특수문자"));
    setFixedSize(ClientWidth, ClientHeight);

    m_panCenter = new QFrame(this);
    m_panCenter->setObjectName(QStringLiteral("PanCenter"));
    m_panCenter->setGeometry(0, 0, ClientWidth, ClientHeight);
    m_panCenter->setFrameShape(QFrame::Box);
    m_panCenter->setAutoFillBackground(true);
    QPalette white = m_panCenter->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_panCenter->setPalette(white);

    m_label2 = new QLabel(m_panCenter);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setGeometry(0, 0, ClientWidth, kStripHeight);
    m_label2->installEventFilter(this);

    m_label1 = new QLabel(QStringLiteral("특수문자 선택 "), m_panCenter);
    m_label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = m_label1->font();
    titleFont.setPixelSize(17);
    m_label1->setFont(titleFont);
    m_label1->setStyleSheet(QStringLiteral("color: green;"));
    m_label1->setGeometry(12, 4, 200, 22);
    m_label1->setAttribute(Qt::WA_TransparentForMouseEvents); // the strip below takes the drag

    // Created after Label2, so it stacks above the strip whose box it lies in, and presses here
    // reach the close picture instead of starting a drag.
    m_imageExit = new QLabel(m_panCenter);
    m_imageExit->setObjectName(QStringLiteral("ImageExit"));
    m_imageExit->setToolTip(QStringLiteral("종료하기"));
    m_imageExit->setGeometry(ClientWidth - 30, 1, 24, 24); // the whole close picture
    m_imageExit->setAlignment(Qt::AlignCenter);
    m_imageExit->setCursor(Qt::PointingHandCursor);
    m_imageExit->installEventFilter(this);

    BuildCharacterGrid();
    FormCreate();
}

// Built once on first call and split on single spaces, one label per token; the doubled symbol
// yields two labels with the same text.
QStringList TfrmSpecialCharSelcte::Characters()
{
    // "▧" stands twice in the fourth row.
    static const QStringList characters = QStringLiteral(
        "☆ ☎ ☏ ☜ ☞ ※ ♥ ♡ ♣ ♠ ♤ ♧ ♨ ♪ ♬ ■ □ ▣ ▤ ▥ ▦ ▨ ▧ ▧ ▲ △ ▶ ▷ ▼ ▽ ◀ ◁ ◆ ◇ ● ○ "
        "◎ ◐ ◑ ← ↑ → ↓ ㉿ ⊃ ￠ ￥ ① ② ③ ④ ⑤ ⑥ ⑦ ⑧ ⑨ ⑩ ± × ≪ ≫ 《 》 【 】 〔 〕 「 」 『 』 ★ ￦")
                                              .split(u' ');
    return characters;
}

QString TfrmSpecialCharSelcte::OverLimitText()
{
    return QStringLiteral("입력 최대문자를 초과하였습니다.");
}

void TfrmSpecialCharSelcte::BuildCharacterGrid()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    const QStringList characters = Characters();
    for (int i = 0; i < characters.size(); ++i) {
        auto* label = new QLabel(characters.at(i), m_panCenter);
        label->setObjectName(QStringLiteral("LabelChar%1").arg(i + 1));
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        label->setGeometry(kGridLeft + (i % kColumns) * kColumnStep, kGridTop + (i / kColumns) * kRowStep,
                           kCharWidth, kCharHeight);
        label->installEventFilter(this);
        m_charLabels.append(label);
    }
}

void TfrmSpecialCharSelcte::FormCreate()
{
    SetExitPicture("BTN_CLOSE_NOR");
}

// A throwing picture hook is logged and treated like a missing picture, so the close control shows
// either the pixmap or the "X" mark.
void TfrmSpecialCharSelcte::SetExitPicture(const char* name)
{
    QPixmap picture;
    if (m_hooks.picture) {
        try {
            picture = m_hooks.picture(QString::fromLatin1(name));
        } catch (const std::exception& e) {
            CodeSite::SendException(QStringLiteral("TfrmSpecialCharSelcte::SetExitPicture"), e);
        }
    }
    if (picture.isNull())
        m_imageExit->setText(QStringLiteral("X")); // no skin picture: a plain close mark
    else
        m_imageExit->setPixmap(picture);
}

// The caret is read before the memo is rewritten and is clamped to the text length, so a stale
// caret past the end appends. Over the byte limit, only the toast follows: the memo keeps what the
// change handler left, with no ANSI pass and no caret restore.
void TfrmSpecialCharSelcte::Label1Click(QLabel* label)
{
    CodeSiteMethod log("TfrmSpecialCharSelcte::Label1Click");
    if (!m_memo || !label)
        return;
    if (m_hooks.clearMemoPlaceholder)
        m_hooks.clearMemoPlaceholder();

    const int caret = m_memo->textCursor().position();
    QString text = m_memo->toPlainText();
    text.insert(std::clamp(caret, 0, static_cast<int>(text.size())), label->text());
    // The memo's change handler runs on this at once: clean-up, count, cut or restore.
    m_memo->setPlainText(text);

    const QString accepted = m_memo->toPlainText();
    const int sendType = m_hooks.sendType ? m_hooks.sendType() : ComposeRules::TypeSms;
    if (ComposeRules::ByteCount(accepted) > ComposeRules::ByteLimit(sendType)) {
        if (m_hooks.showToast)
            m_hooks.showToast(OverLimitText());
        return;
    }

    // The message goes out as CP949 text: whatever the code page lacks shows as "?" now.
    // An emoji before the caret shrinks to one "?", so the caret is measured in the
    // converted text to stay right before the inserted character.
    const int before = std::clamp(caret, 0, static_cast<int>(accepted.size()));
    // Example: a caret of 4 after "ab" and an emoji (two UTF-16 units) measures 3 in the converted
    // "ab?".
    const int caretAfter = static_cast<int>(AnsiCodec::ThroughAnsi(accepted.left(before)).size());
    m_memo->setPlainText(AnsiCodec::ThroughAnsi(accepted));
    QTextCursor cursor = m_memo->textCursor();
    // Clamped because the change handler, run again by this setPlainText, may leave a text shorter
    // than the measured caret.
    cursor.setPosition(std::clamp(caretAfter, 0, static_cast<int>(m_memo->toPlainText().size())));
    m_memo->setTextCursor(cursor);
}

// Inside the strip, the platform's own window move is tried first and a manual drag starts only
// when startSystemMove fails. The press is consumed either way; outside the strip it passes on.
bool TfrmSpecialCharSelcte::Label2MouseDown(const QPoint& pos)
{
    CodeSiteMethod log("TfrmSpecialCharSelcte::Label2MouseDown");
    const bool inStrip = pos.y() > kDragMargin && pos.y() < kDragBottom && pos.x() > kDragMargin
        && pos.x() < m_panCenter->width() - kDragMargin;
    if (!inStrip)
        return false;
    if (windowHandle() && windowHandle()->startSystemMove())
        return true;
    // Without a window manager to hand the move to, follow the mouse ourselves.
    m_dragging = true;
    // The offset from the frame's top-left to the grabbed point keeps that point under the mouse:
    // grab 40 px right of the left edge and DragMove keeps the window 40 px left of the cursor.
    m_dragOffset = m_label2->mapToGlobal(pos) - frameGeometry().topLeft();
    return true;
}

bool TfrmSpecialCharSelcte::DragMove(const QPoint& globalPos)
{
    if (!m_dragging)
        return false;
    move(globalPos - m_dragOffset);
    return true;
}

void TfrmSpecialCharSelcte::ImageExitClick()
{
    CodeSiteMethod log("TfrmSpecialCharSelcte::ImageExitClick");
    close();
}

void TfrmSpecialCharSelcte::FormKeyDown(int key)
{
    if (key == ComposeRules::KeyEscape)
        close();
}

// Escape is accepted here so QDialog's default Escape handling does not also run; other keys go to
// QDialog.
void TfrmSpecialCharSelcte::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        FormKeyDown(ComposeRules::KeyEscape);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// For a move, button() is NoButton, so left is false there and only the strip handles moves.
// inside tests the release point against the watched widget's own rect, so a click counts only
// when released over the label it was pressed on.
bool TfrmSpecialCharSelcte::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QDialog::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool left = mouse->button() == Qt::LeftButton;
    const bool inside = widget && widget->rect().contains(mouse->position().toPoint());

    if (watched == m_label2) {
        if (type == QEvent::MouseButtonPress && left)
            return Label2MouseDown(mouse->position().toPoint());
        if (type == QEvent::MouseMove)
            return DragMove(mouse->globalPosition().toPoint());
        // Only a manual drag is ended here; after startSystemMove m_dragging stays false and the
        // release passes on.
        if (type == QEvent::MouseButtonRelease && left && m_dragging) {
            m_dragging = false;
            return true;
        }
        return false;
    }
    if (watched == m_imageExit && left) {
        if (type == QEvent::MouseButtonPress) {
            SetExitPicture("BTN_CLOSE_PRS");
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            SetExitPicture("BTN_CLOSE_NOR");
            if (inside)
                ImageExitClick();
            return true;
        }
    }
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && m_charLabels.contains(label) && left && type == QEvent::MouseButtonRelease && inside) {
        Label1Click(label);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
