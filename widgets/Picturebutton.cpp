#include "widgets/Picturebutton.h"

#include "platform/CodeSite.h"
#include "service/Utilmodule.h"

#include <QMouseEvent>


PictureButton::PictureButton(QWidget* parent) : QLabel(parent)
{
}

void PictureButton::SetPictureBase(const QString& base)
{
    SetPictures(base + QStringLiteral("_NOR"), base + QStringLiteral("_PRS"));
}

void PictureButton::SetPictures(const QString& normalName, const QString& pressedName)
{
    CodeSiteMethod method("PictureButton::SetPictures");
    m_normalName = normalName;
    m_pressedName = pressedName;
    ShowPicture(m_normalName, true);
}

void PictureButton::SetSelected(bool selected)
{
    m_selected = selected;
    if (!m_pressed)
        ShowResting();
}

// A picture missing from the resource library costs only this button's look: it keeps the
// picture it has (none at first), the click still counts, and whatever set the picture goes
// on with its other work.
void PictureButton::ShowPicture(const QString& name, bool again)
{
    if (name.isEmpty() || (name == m_current && !again))
        return;
    if (UtilModule) {
        try {
            setPixmap(UtilModule->GetBitmap(name));
        } catch (const EResNotFound& e) {
            CodeSite::SendException(QStringLiteral("PictureButton::ShowPicture"), e);
            return;
        }
    }
    m_current = name;
}

void PictureButton::ShowResting()
{
    if (m_selected && !m_pressedName.isEmpty())
        ShowPicture(m_pressedName);
    else
        ShowPicture(m_normalName);
}

// A missing picture must not escape into the event loop: the button keeps the picture it
// has and the click still counts.
void PictureButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    ShowPicture(m_pressedName);
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    ShowResting();
    event->accept();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}
