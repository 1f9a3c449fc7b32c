#include "Picturebutton.h"

#include "CodeSite.h"
#include "Utilmodule.h"

#include <QMouseEvent>

#include <exception>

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
    m_current.clear();
    ShowPicture(m_normalName);
}

void PictureButton::SetSelected(bool selected)
{
    m_selected = selected;
    if (!m_pressed)
        ShowResting();
}

void PictureButton::ShowPicture(const QString& name)
{
    if (name.isEmpty() || name == m_current)
        return;
    if (UtilModule)
        setPixmap(UtilModule->GetBitmap(name));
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
    try {
        ShowPicture(m_pressedName);
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("PictureButton::mousePressEvent"), e);
    }
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    try {
        ShowResting();
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("PictureButton::mouseReleaseEvent"), e);
    }
    event->accept();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}
