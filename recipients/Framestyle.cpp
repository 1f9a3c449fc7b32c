/*
 * Gives the paste and merge frames a shared look. The font is set on the frame itself, so the
 * controls built inside it take it on. White panels and red labels are plain ControlMaker controls
 * whose palette is changed afterwards.
 */
#include "recipients/Framestyle.h"

#include "widgets/Controlmaker.h"

#include <QFrame>
#include <QLabel>

namespace FrameStyle {

void SetFrameFont(QWidget* frame)
{
    QFont font(QStringLiteral("나눔바른고딕"));
    font.setPixelSize(12);
    frame->setFont(font);
}

QFrame* WhitePanel(QWidget* parent, const char* name)
{
    QFrame* panel = ControlMaker::MakePanel(parent, name);
    panel->setFrameShape(QFrame::NoFrame);
    // Without automatic background fill the white Window colour would never be painted.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

QLabel* RedLabel(QWidget* parent, const char* name, const QString& text, int pixelSize)
{
    QLabel* label = ControlMaker::MakeLabel(parent, name, text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}

} // namespace FrameStyle
