/*
 * Checks EdgeSizer's static helpers, which map a point in a window of a given size to the edges it
 * grabs (EdgesAt), those edges to a cursor (CursorFor), and a drag delta to a new rectangle kept
 * above a minimum size (Resized). The last test installs it on a frameless window and drives the
 * mouse over a child panel, where a press inside the edge band resizes the window and a press
 * elsewhere moves it.
 */
#include "Edgesizer.h"
#include "EventWait.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(EdgeSizerTest, EdgesCornersAndCursorsWithinTheBand)
{
    const QSize size(300, 200);
    struct Case
    {
        QPoint at;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    };
    // The band is four pixels deep on each side: x 3 and x 296 (three from the last pixel 299) are
    // edges, while 4,4 is not; a corner sets two edges, with top-left and bottom-right taking the
    // forward diagonal and the other corners the backward one.
    const Case cases[] = {
        {{0, 0}, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        {{299, 199}, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
        {{297, 2}, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
        {{3, 196}, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
        {{3, 100}, Qt::LeftEdge, Qt::SizeHorCursor},
        {{296, 100}, Qt::RightEdge, Qt::SizeHorCursor},
        {{150, 1}, Qt::TopEdge, Qt::SizeVerCursor},
        {{150, 196}, Qt::BottomEdge, Qt::SizeVerCursor},
        {{4, 4}, {}, Qt::ArrowCursor}, // just inside the band: a move
        {{150, 100}, {}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EdgeSizer::EdgesAt(c.at, size), c.edges) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(EdgeSizer::CursorFor(c.edges), c.cursor) << c.at.x() << "," << c.at.y();
    }
}

TEST(EdgeSizerTest, GrabbedEdgesMoveAndTheOthersStay)
{
    const QRect start(100, 50, 300, 200);
    const QSize minimum(200, 150);
    // Only grabbed edges take the delta: dragging the right edge by 40,25 widens the window to 340
    // and ignores the 25.
    EXPECT_EQ(EdgeSizer::Resized(start, Qt::RightEdge, {40, 25}, minimum), QRect(100, 50, 340, 200));
    EXPECT_EQ(EdgeSizer::Resized(start, Qt::LeftEdge, {-30, 0}, minimum), QRect(70, 50, 330, 200));
    // The top-left corner by 10,20 moves the origin to 110,70 and shrinks the size by the same
    // amounts to 290×180.
    EXPECT_EQ(EdgeSizer::Resized(start, Qt::TopEdge | Qt::LeftEdge, {10, 20}, minimum), QRect(110, 70, 290, 180));
    EXPECT_EQ(EdgeSizer::Resized(start, Qt::BottomEdge, {0, 30}, minimum), QRect(100, 50, 300, 230));
    // Never below the minimum; the far edge stays put.
    EXPECT_EQ(EdgeSizer::Resized(start, Qt::LeftEdge, {250, 0}, minimum), QRect(200, 50, 200, 200));
    // A bottom drag of -190 would leave a height of 10, so it is held at the minimum 150 with the
    // top still at 50.
    EXPECT_EQ(EdgeSizer::Resized(start, Qt::BottomEdge, {0, -190}, minimum), QRect(100, 50, 300, 150));
}

TEST(EdgeSizerTest, DragOnTheEdgeSizesAndElsewhereMoves)
{
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setMinimumSize(100, 100);
    auto* panel = new QWidget(&window);
    // Zero margins let the panel fill the window, so panel coordinates equal window coordinates in
    // the drags below.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    EdgeSizer::Install(&window, {&window, panel});
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kEventWaitMs));

    // x 298 lies within the right band of the 300-wide window, so hovering alone switches the
    // panel's cursor.
    QTest::mouseMove(panel, QPoint(298, 100));
    EXPECT_EQ(panel->cursor().shape(), Qt::SizeHorCursor);

    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(298, 100));
    QTest::mouseMove(panel, QPoint(338, 100));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(338, 100));
    EXPECT_EQ(window.geometry(), QRect(100, 100, 340, 200));

    const QPoint before = window.pos();
    // 150,100 is outside every band, so the press starts a move: the window shifts by the 20,10
    // drag and keeps the 340×200 size from the resize above.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mouseMove(panel, QPoint(170, 110));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(170, 110));
    EXPECT_EQ(window.pos(), before + QPoint(20, 10));
    EXPECT_EQ(window.size(), QSize(340, 200));
}

} // namespace
