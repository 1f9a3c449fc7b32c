/*
 * Lets a borderless window be sized by its edges and corners, and moved from anywhere else,
 * through one event filter shared by several watched areas. A left press records the edges under
 * the cursor in window coordinates, the global press point and the window's geometry. Each later
 * move applies the cursor's total travel since that press to the saved geometry, so small errors
 * never add up. While no button is held, moves only update the cursor. EdgesAt, CursorFor and
 * Resized are pure static helpers that can be used on their own.
 */
#include "widgets/Edgesizer.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

EdgeSizer* EdgeSizer::Install(QWidget* window, const QList<QWidget*>& areas)
{
    auto* sizer = new EdgeSizer(window);
    for (QWidget* area : areas) {
        // Without tracking, moves with no button held would not reach the filter, and the cursor
        // would not change over the edges.
        area->setMouseTracking(true);
        area->installEventFilter(sizer);
    }
    return sizer;
}

EdgeSizer::EdgeSizer(QWidget* window) : QObject(window), m_window(window) {}

Qt::Edges EdgeSizer::EdgesAt(const QPoint& pos, const QSize& size)
{
    const bool left = pos.x() < kBand;
    // With kBand 4 and a width of 300, x from 296 to 299 counts as the right edge.
    const bool right = pos.x() >= size.width() - kBand;
    const bool top = pos.y() < kBand;
    const bool bottom = pos.y() >= size.height() - kBand;
    // Corners first: a press in a corner sizes both of its edges.
    if (top && left)
        return Qt::TopEdge | Qt::LeftEdge;
    if (top && right)
        return Qt::TopEdge | Qt::RightEdge;
    if (bottom && left)
        return Qt::BottomEdge | Qt::LeftEdge;
    if (bottom && right)
        return Qt::BottomEdge | Qt::RightEdge;
    if (left)
        return Qt::LeftEdge;
    if (right)
        return Qt::RightEdge;
    if (top)
        return Qt::TopEdge;
    if (bottom)
        return Qt::BottomEdge;
    return {};
}

Qt::CursorShape EdgeSizer::CursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
        return Qt::SizeHorCursor;
    if (edges == Qt::TopEdge || edges == Qt::BottomEdge)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

QRect EdgeSizer::Resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum)
{
    int left = start.left();
    int top = start.top();
    int right = start.right();
    int bottom = start.bottom();
    if (edges & Qt::LeftEdge)
        left = std::min(left + delta.x(), right + 1 - minimum.width());
    if (edges & Qt::RightEdge)
        right = std::max(right + delta.x(), left - 1 + minimum.width());
    if (edges & Qt::TopEdge)
        top = std::min(top + delta.y(), bottom + 1 - minimum.height());
    if (edges & Qt::BottomEdge)
        bottom = std::max(bottom + delta.y(), top - 1 + minimum.height());
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool EdgeSizer::eventFilter(QObject* watched, QEvent* event)
{
    auto* area = qobject_cast<QWidget*>(watched);
    if (!area)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return Press(area, static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return Move(area, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        // Only a release that ends an active sizing or move is consumed; other releases reach the
        // area.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_active) {
            m_active = false;
            return true;
        }
        return false;
    case QEvent::Leave:
        // During a drag the cursor may leave the area; the sizing cursor is kept until the drag
        // ends.
        if (!m_active)
            area->unsetCursor();
        return false;
    default:
        return false;
    }
}

bool EdgeSizer::Press(QWidget* area, QMouseEvent* mouse)
{
    if (mouse->button() != Qt::LeftButton)
        return false;
    m_active = true;
    // EdgesAt needs window coordinates, so the area's local point is mapped up to the window
    // first. No edges means this press moves the window instead.
    m_edges = EdgesAt(area->mapTo(m_window, mouse->position().toPoint()), m_window->size());
    m_pressGlobal = mouse->globalPosition().toPoint();
    m_startGeometry = m_window->geometry();
    // Every left press is consumed, so the watched areas never receive left presses themselves.
    return true;
}

bool EdgeSizer::Move(QWidget* area, QMouseEvent* mouse)
{
    if (!m_active) {
        area->setCursor(CursorFor(EdgesAt(area->mapTo(m_window, mouse->position().toPoint()), m_window->size())));
        return false;
    }
    // A release delivered elsewhere is noticed here: the first move without the left button ends
    // the action.
    if (!(mouse->buttons() & Qt::LeftButton)) {
        m_active = false;
        return false;
    }
    const QPoint delta = mouse->globalPosition().toPoint() - m_pressGlobal;
    // With no edge grabbed, the window keeps its size and only moves.
    if (m_edges == Qt::Edges())
        m_window->move(m_startGeometry.topLeft() + delta);
    else
        m_window->setGeometry(Resized(m_startGeometry, m_edges, delta, m_window->minimumSize()));
    return true;
}
