/*
 * Shows one recipient's preview text in a read-only memo coloured like a tooltip, with the number
 * and byte labels beneath it. Every change to the text passes through MemoContentsChange, which
 * holds the text to the byte limit of the main window's current send type and then shows the byte
 * count.
 */
#include "app/compose/Framemessagepreview.h"

#include "app/Composerules.h"
#include "widgets/Mainwindowaccess.h"

#include <QLabel>
#include <QPlainTextEdit>

TFrameMessagePreview::TFrameMessagePreview(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameMessagePreview"));
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::Box);
    MemoContents = new QPlainTextEdit(this);
    MemoContents->setObjectName(QStringLiteral("MemoContents"));
    MemoContents->setReadOnly(true);
    MemoContents->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoContents->setGeometry(2, 2, kWidth - 4, 141);
    QPalette palette = MemoContents->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    MemoContents->setPalette(palette);
    LabelNumber = new QLabel(this);
    LabelNumber->setObjectName(QStringLiteral("LabelNumber"));
    LabelNumber->setTextFormat(Qt::PlainText);
    LabelNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelNumber->setGeometry(2, 145, kWidth - 8, 18);
    LabelByte = new QLabel(this);
    LabelByte->setObjectName(QStringLiteral("LabelByte"));
    LabelByte->setTextFormat(Qt::PlainText);
    LabelByte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelByte->setGeometry(2, 164, kWidth - 8, 18);
    // The slot also runs on each setPlainText, including the preview window's own fill, so the
    // byte label follows every text that is set.
    connect(MemoContents, &QPlainTextEdit::textChanged, this, &TFrameMessagePreview::MemoContentsChange);
}

void TFrameMessagePreview::MemoContentsChange()
{
    const QString text = MemoContents->toPlainText();
    // The limit is read from the main window's send type on each change, so a type switch takes
    // effect at the next edit.
    const int limit = ComposeRules::ByteLimit(MainWindowAccess::Get().SendType());
    if (ComposeRules::ByteCount(text) > limit) {
        // Cut at a whole character; the change this makes counts the rest.
        const QString cut = ComposeRules::CutToBytes(text, limit);
        // Only a cut that changed the text is set back; setting the same text would raise
        // textChanged again and re-enter this slot without end.
        if (cut != text) {
            MemoContents->setPlainText(cut);
            return;
        }
    }
    // After a cut, the re-entered call reaches this line with the shortened text and shows its
    // count.
    LabelByte->setText(QString::number(ComposeRules::ByteCount(text)));
}
