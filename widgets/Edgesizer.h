#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

// Sizing and moving for a borderless window that can change its size: on the watched
// areas (the window itself, its main panel) a left press within kBand pixels of an edge or
// a corner of the window sizes it from there, a press anywhere else moves it; moving the
// mouse over them shows the matching sizing cursor.
class EdgeSizer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBand = 4;

    // Installs the sizer on the areas of the window; it lives as long as the window.
    static EdgeSizer* Install(QWidget* window, const QList<QWidget*>& areas);

    // The edges a press at pos (window coordinates) grabs in a window of this size:
    // corners first, then the four edges; none inside the band.
    static Qt::Edges EdgesAt(const QPoint& pos, const QSize& size);
    static Qt::CursorShape CursorFor(Qt::Edges edges);
    // The window's rectangle after the grabbed edges moved by delta, never below minimum:
    // the edges that were not grabbed stay where they were.
    static QRect Resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EdgeSizer(QWidget* window);
    bool Press(QWidget* area, QMouseEvent* mouse);
    bool Move(QWidget* area, QMouseEvent* mouse);

    QWidget* m_window;
    bool m_active = false;
    Qt::Edges m_edges;          // none while moving
    QPoint m_pressGlobal;
    QRect m_startGeometry;
};
