#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Makes a widget (a top picture, a bottom bar) the handle by which its borderless
// top-level window is dragged across the screen with the left mouse button.
class DragMover : public QObject
{
    Q_OBJECT

public:
    // Installs a mover on the area; the mover lives as long as the area.
    static DragMover* Install(QWidget* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DragMover(QWidget* area);

    QWidget* m_area;
    bool m_dragging = false;
    QPoint m_grabOffset; // cursor position relative to the window's top-left corner
};
