/*
 * Moves a borderless window while the left button is dragged on one watched widget. A press
 * records the cursor's offset from the window frame's top-left corner. Each move while the button
 * is held places the frame so that this offset stays the same, and a release ends the drag.
 */
#include "widgets/Dragmover.h"

#include <QMouseEvent>
#include <QWidget>

DragMover* DragMover::Install(QWidget* area)
{
    return new DragMover(area);
}

DragMover::DragMover(QWidget* area) : QObject(area), m_area(area)
{
    area->installEventFilter(this);
}

bool DragMover::eventFilter(QObject* watched, QEvent* event)
{
    // Events for any other object pass through untouched.
    if (watched != m_area)
        return false;
    QWidget* window = m_area->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_dragging = true;
        // A global cursor at (500,300) with the frame at (400,250) gives an offset of (100,50). A
        // later move to (520,310) puts the frame at (420,260).
        m_grabOffset = mouse->globalPosition().toPoint() - window->frameGeometry().topLeft();
        // Not consumed: a drag area may also be clickable (the logo opens the home page).
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragging || !(mouse->buttons() & Qt::LeftButton))
            return false;
        window->move(mouse->globalPosition().toPoint() - m_grabOffset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_dragging = false;
        return false;
    default:
        return false;
    }
}
