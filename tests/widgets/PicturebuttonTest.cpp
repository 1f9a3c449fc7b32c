/*
 * Tests the picture button and the drag mover by sending Qt mouse events and reading back state.
 * The button shows a normal picture and, while the left button is held, a pressed one. It emits
 * clicked only when released inside itself, and a selected button keeps its pressed picture. Most
 * tests run with no picture module, so CurrentPicture reports the picture name without any image.
 * One test loads the built resource library and is skipped when it is absent. The drag test moves
 * a frameless window with events whose global positions are built by hand.
 */
#include "widgets/Picturebutton.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/Dragmover.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh button with the picture module removed for its whole life.
class PictureButtonTest : public ::testing::Test
{
protected:
    // Declared before button, so the scope is built first and destroyed last, and the button never
    // sees the program's module.
    PictureModuleScope noPictures{nullptr};
    PictureButton button;

    // At 60x40, the point (10, 10) lies inside the button and (200, 200) lies outside it.
    void SetUp() override { button.resize(60, 40); }
    void Press(Qt::MouseButton which = Qt::LeftButton) { QTest::mousePress(&button, which, {}, QPoint(10, 10)); }
    void Release(const QPoint& at = QPoint(10, 10), Qt::MouseButton which = Qt::LeftButton)
    {
        QTest::mouseRelease(&button, which, {}, at);
    }
};

TEST_F(PictureButtonTest, SwapsToPressedWhileHeldAndClicksOnRelease)
{
    QSignalSpy clicks(&button, &PictureButton::clicked);
    // A base name gives both pictures: base + "_NOR" for the normal picture and base + "_PRS" for
    // the pressed one.
    button.SetPictureBase(QStringLiteral("BTN_SEND_MSG"));
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("BTN_SEND_MSG_NOR"));

    Press();
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("BTN_SEND_MSG_PRS"));
    EXPECT_EQ(clicks.count(), 0);
    Release();
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("BTN_SEND_MSG_NOR"));
    EXPECT_EQ(clicks.count(), 1);

    // Released outside: the picture comes back but there is no click.
    Press();
    // (200, 200) is outside the 60x40 button, so the press ends without a click.
    Release(QPoint(200, 200));
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("BTN_SEND_MSG_NOR"));
    EXPECT_EQ(clicks.count(), 1);

    // Other mouse buttons neither swap nor click.
    Press(Qt::RightButton);
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("BTN_SEND_MSG_NOR"));
    Release(QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(PictureButtonTest, SelectedButtonKeepsItsPressedPicture)
{
    button.SetPictureBase(QStringLiteral("TAB_NORMAL_SEND"));
    // Selection shows the pressed picture, and a later release does not put the normal one back.
    button.SetSelected(true);
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("TAB_NORMAL_SEND_PRS"));
    Press();
    Release();
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("TAB_NORMAL_SEND_PRS"));
    button.SetSelected(false);
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("TAB_NORMAL_SEND_NOR"));
}

TEST_F(PictureButtonTest, PairsWithUnlikeNamesAndTag)
{
    // SetPictures takes both names as given, so they need not share a stem.
    button.SetPictures(QStringLiteral("BTN_ADD_IMGAE_NOR"), QStringLiteral("BTN_ADD_IMAGE_PRS"));
    Press();
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("BTN_ADD_IMAGE_PRS"));
    Release();
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("BTN_ADD_IMGAE_NOR"));

    // QObject::setProperty returns true only for a declared property, so this checks that Tag is
    // one and not a dynamic property.
    ASSERT_TRUE(button.setProperty("Tag", 10));
    EXPECT_EQ(button.Tag(), 10);
    EXPECT_EQ(button.property("Tag").toInt(), 10);
}

TEST(PictureButtonPictures, ShowsTheLibraryPicturesAndSurvivesAMissingPressedOne)
{
    // The library is looked for beside the test program.
    if (!QFileInfo::exists(BuiltLibrary()))
        GTEST_SKIP() << "the default edition library is not built";
    // The scope owns the module, deletes it at the end of the test and restores the previous one.
    PictureModuleScope pictures(new TUtilModule(BuiltLibrary()));
    PictureButton button;
    button.resize(60, 40);
    button.SetPictureBase(QStringLiteral("BTN_CLOSE"));
    // Real pictures are loaded here, so images are compared rather than names.
    const QImage normal = button.pixmap().toImage();
    ASSERT_FALSE(normal.isNull());
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(button.pixmap().toImage(), normal);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.pixmap().toImage(), normal);

    // A pressed picture the library lacks: the button keeps its picture and still clicks.
    QSignalSpy clicks(&button, &PictureButton::clicked);
    button.SetPictures(QStringLiteral("BTN_LOGIN"), QStringLiteral("BTN_LOGIN_PRS"));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // BTN_LOGIN_PRS is missing, so the press leaves the normal name in place.
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("BTN_LOGIN"));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);

    // A normal picture the library lacks costs only the look: no error reaches the caller.
    EXPECT_NO_THROW(button.SetPictureBase(QStringLiteral("NO_SUCH_BUTTON")));
    EXPECT_EQ(button.CurrentPicture(), QStringLiteral("BTN_LOGIN"));
}

TEST(DragMoverTest, DraggingTheAreaMovesItsWindow)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setObjectName(QStringLiteral("Frm_Main"));
    auto* top = new QLabel(&window);
    top->setObjectName(QStringLiteral("ImageTopFrame"));
    top->setGeometry(0, 0, 200, 37);
    auto* other = new QLabel(&window);
    other->setGeometry(0, 50, 200, 37);
    window.resize(300, 200);
    window.show();
    // The window starts at (100, 100), so a drag of (30, 20) should end at (130, 120).
    window.move(100, 100);
    DragMover::Install(top);

    SendMouse(top, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    // Global positions are taken before each move, so each step is relative to the window.
    const QPoint grabbed = top->mapToGlobal(QPoint(10, 10));
    // The global position is the grab point plus (30, 20), taken while the window is still at
    // (100, 100).
    QMouseEvent drag(QEvent::MouseMove, QPointF(40, 30), QPointF(grabbed + QPoint(30, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &drag);
    SendMouse(top, QEvent::MouseButtonRelease, QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(130, 120));

    // Moves without the button held, and drags on other widgets, do nothing.
    SendMouse(top, QEvent::MouseMove, QPoint(80, 30), Qt::NoButton, Qt::NoButton);
    // other has no mover installed, so a held-button drag on it leaves the window where it is.
    SendMouse(other, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    SendMouse(other, QEvent::MouseMove, QPoint(60, 60), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(130, 120));
}

} // namespace
