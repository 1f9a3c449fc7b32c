/*
 * Tests the title bar builder in its two forms. Place puts the pieces at given rectangles for a
 * fixed width. Lay builds a row that a layout stretches with the window. The tests check each
 * piece's object name and geometry, that optional pieces are left uncreated, and that pieces with
 * zero-size places take their size from the loaded pictures. They also check which pieces drag the
 * window and which do not. Tests that need pictures use the fixture that loads the built library
 * and skip when it is missing. The rest run with no picture module.
 */
#include "widgets/Titlebar.h"
#include "tests/common/EventWait.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/Picturebutton.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Gives the title text and both tool tips, which the tests then read back from the created pieces.
TitleBar::Design FullDesign()
{
    TitleBar::Design design;
    design.title = QStringLiteral("위치 선택");
    design.miniHint = QStringLiteral("창 최소화");
    design.exitHint = QStringLiteral("창 닫기");
    return design;
}

// Where the window stands after the left button drags the handle by (30, 20).
QPoint AfterDrag(QWidget& window, QWidget* handle)
{
    // The window starts at (100, 100), so a handle that drags leaves it at (130, 120), and one
    // that doesn't leaves it at (100, 100).
    window.move(100, 100);
    const QPoint grab(5, 5);
    SendMouse(handle, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    // The local and global positions both move by (30, 20); the global one comes from the handle's
    // place before the window moves.
    QMouseEvent drag(QEvent::MouseMove, QPointF(grab + QPoint(30, 20)),
                     QPointF(handle->mapToGlobal(grab) + QPoint(30, 20)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drag);
    SendMouse(handle, QEvent::MouseButtonRelease, grab + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
    return window.pos();
}

TEST(TitleBarPlaced, PiecesStandWhereTheWindowPutsThemUnderTheirNames)
{
    PictureModuleScope noPictures(nullptr);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    // Designated initializers leave the logo place at its default; the frame and logo are not
    // taken from these places.
    const TitleBar::Places places{
        .width = 563, .title = QRect(140, 10, 120, 18), .mini = QRect(500, 6, 25, 25), .exit = QRect(532, 6, 25, 25)};
    const TitleBar bar = TitleBar::Place(&window, FullDesign(), places);

    struct Piece
    {
        QWidget* widget;
        const char* name;
        QRect place;
    };
    // The frame spans the full 563-pixel width at 37 high, and the logo keeps its 130x37 even
    // though no logo place is given.
    const Piece pieces[] = {
        {bar.frame, "ImageTopFrame", QRect(0, 0, 563, 37)},
        {bar.logo, "ImageTopLog", QRect(0, 0, 130, 37)},
        {bar.title, "Label2", places.title},
        {bar.mini, "ImageMini", places.mini},
        {bar.exit, "ImageExit", places.exit},
    };
    // The panel is found by name on the window, and the pieces are then found by name inside the
    // panel.
    EXPECT_EQ(window.findChild<QFrame*>(QStringLiteral("PanelTop")), bar.panel);
    EXPECT_EQ(bar.panel->geometry(), QRect(0, 0, 563, TitleBar::kHeight));
    for (const Piece& piece : pieces) {
        ASSERT_NE(piece.widget, nullptr) << piece.name;
        EXPECT_EQ(bar.panel->findChild<QWidget*>(QLatin1String(piece.name)), piece.widget) << piece.name;
        EXPECT_EQ(piece.widget->geometry(), piece.place) << piece.name;
    }
    EXPECT_EQ(bar.title->text(), QStringLiteral("위치 선택"));
    EXPECT_TRUE(bar.title->font().bold());
    // Plain text keeps the title from being read as rich text.
    EXPECT_EQ(bar.title->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar.mini->toolTip(), QStringLiteral("창 최소화"));
    EXPECT_EQ(bar.exit->toolTip(), QStringLiteral("창 닫기"));

    // A window without a minimise button or a title has neither, not empty ones.
    QWidget bare(nullptr, Qt::FramelessWindowHint);
    // A default Design has no title, and this one also turns the minimise button off.
    TitleBar::Design closeOnly;
    closeOnly.mini = false;
    const TitleBar plain = TitleBar::Place(&bare, closeOnly, places);
    EXPECT_EQ(plain.mini, nullptr);
    EXPECT_EQ(plain.title, nullptr);
    EXPECT_EQ(bare.findChild<QWidget*>(QStringLiteral("ImageMini")), nullptr);
    EXPECT_EQ(bare.findChild<QWidget*>(QStringLiteral("Label2")), nullptr);
    // With no picture module, loading pictures does nothing rather than fail.
    EXPECT_NO_THROW(plain.LoadPictures(QStringLiteral("test"))) << "no picture module: no pictures, no error";
    EXPECT_EQ(plain.exit->geometry(), places.exit);
}

// A bar with the default edition's pictures, as the windows show it.
class TitleBarPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(BuiltLibrary()))
            GTEST_SKIP() << "the default edition library is not built";
        // Held by pointer so that SetUp can skip before any module is swapped in.
        pictures = std::make_unique<PictureModuleScope>(new TUtilModule(BuiltLibrary()));
    }

    std::unique_ptr<PictureModuleScope> pictures;
    // Declared after pictures, so the window and its pieces are destroyed before the previous
    // module is restored.
    QWidget window{nullptr, Qt::FramelessWindowHint};
};

TEST_F(TitleBarPictures, PlacesWithoutSizeTakeThemAndTheTopPictureLiesBeneath)
{
    // Zero-size places for mini and exit, and an empty logo place, let the pictures set the size:
    // 24x24 for the buttons and 130x37 for the logo.
    const TitleBar bar =
        TitleBar::Place(&window, FullDesign(),
                        {.width = 920, .logo = QRect(), .mini = QRect(852, 7, 0, 0), .exit = QRect(884, 7, 0, 0)});
    // The second argument names the window's own top picture, which is drawn at the full 920x37.
    bar.LoadPictures(QStringLiteral("test"), "BG_MAIN_TOP_MAIN");

    EXPECT_EQ(bar.frame->pixmap().size(), QSize(920, 37)) << "the window's own top picture";
    EXPECT_EQ(bar.logo->geometry(), QRect(0, 0, 130, 37));
    EXPECT_EQ(bar.logo->CurrentPicture(), QStringLiteral("BG_TOP_LOGO"));
    EXPECT_EQ(bar.mini->geometry(), QRect(852, 7, 24, 24));
    EXPECT_EQ(bar.mini->CurrentPicture(), QStringLiteral("BTN_MINI_NOR"));
    EXPECT_EQ(bar.exit->geometry(), QRect(884, 7, 24, 24));
    EXPECT_EQ(bar.exit->CurrentPicture(), QStringLiteral("BTN_CLOSE_NOR"));
    // childAt at each piece's centre must return the piece itself, so the frame lies beneath every
    // other piece.
    for (QWidget* piece : {static_cast<QWidget*>(bar.logo), static_cast<QWidget*>(bar.title),
                           static_cast<QWidget*>(bar.mini), static_cast<QWidget*>(bar.exit)})
        EXPECT_EQ(bar.panel->childAt(piece->geometry().center()), piece) << piece->objectName().toStdString();

    // Places with a size keep it; the common top picture by default.
    QWidget sized(nullptr, Qt::FramelessWindowHint);
    const TitleBar::Places fixed{
        .width = 766, .logo = QRect(10, 5, 150, 27), .mini = QRect(700, 6, 25, 25), .exit = QRect(732, 6, 25, 25)};
    // With a default Design and no top picture name, the common top picture is used, still at the
    // 766-pixel width.
    const TitleBar login = TitleBar::Place(&sized, TitleBar::Design(), fixed);
    login.LoadPictures(QStringLiteral("test"));
    EXPECT_EQ(login.frame->pixmap().size(), QSize(766, 37));
    EXPECT_EQ(login.logo->geometry(), fixed.logo);
    EXPECT_EQ(login.exit->geometry(), fixed.exit);
    EXPECT_EQ(login.mini->geometry(), fixed.mini);
}

TEST_F(TitleBarPictures, ALaidRowFollowsTheWindowsWidthWithTheButtonsAtItsRightEnd)
{
    // Zero margins make the panel span the window's full width.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    TitleBar::Design design = FullDesign();
    design.titleName = "LabelTitle";
    const TitleBar bar = TitleBar::Lay(&window, design);
    layout->addWidget(bar.panel);
    layout->addStretch(1);
    bar.LoadPictures(QStringLiteral("test"));
    window.resize(533, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kEventWaitMs));

    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LabelTitle")), bar.title);
    EXPECT_EQ(bar.exit->toolTip(), QStringLiteral("창 닫기"));
    // At width 533, exit.right is 526, and with a 24-pixel button exit.left is 503, so mini.right
    // is 496: each button stands 6 pixels from its right neighbour.
    for (const int width : {533, 700}) {
        window.resize(width, 300);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.panel->geometry(), QRect(0, 0, width, TitleBar::kHeight));
        EXPECT_EQ(bar.frame->geometry(), QRect(0, 0, width, TitleBar::kHeight)) << "stretched over the panel";
        EXPECT_EQ(bar.logo->mapTo(bar.panel, QPoint()), QPoint(0, 0));
        // The title starts at or past the logo's right edge.
        EXPECT_GT(bar.title->mapTo(bar.panel, QPoint()).x(), bar.logo->width() - 1);
        const QRect exit(bar.exit->mapTo(bar.panel, QPoint()), bar.exit->size());
        const QRect mini(bar.mini->mapTo(bar.panel, QPoint()), bar.mini->size());
        EXPECT_EQ(exit.size(), QSize(24, 24)) << "the picture's size";
        EXPECT_EQ(exit.right(), width - 1 - 6);
        EXPECT_EQ(mini.right(), exit.left() - 1 - 6);
    }
}

TEST(TitleBarDrag, TheTopPictureTheLogoAndTheTitleRowDragTheWindowButNotTheButtons)
{
    PictureModuleScope noPictures(nullptr);
    QWidget placedWindow(nullptr, Qt::FramelessWindowHint);
    const TitleBar placed = TitleBar::Place(
        &placedWindow, FullDesign(), {.width = 400, .mini = QRect(340, 6, 25, 25), .exit = QRect(372, 6, 25, 25)});
    placedWindow.resize(400, 200);

    QWidget laidWindow(nullptr, Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(&laidWindow);
    const TitleBar laid = TitleBar::Lay(&laidWindow, FullDesign());
    layout->addWidget(laid.panel);
    laidWindow.resize(400, 200);
    for (QWidget* window : {&placedWindow, &laidWindow}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kEventWaitMs));
    }

    struct Case
    {
        QWidget* window;
        QWidget* handle;
        bool drags;
        const char* what;
    };
    // A placed title does not drag, but a laid title and the row holding it do; the buttons never
    // drag in either form.
    const Case cases[] = {
        {&placedWindow, placed.frame, true, "placed top picture"},
        {&placedWindow, placed.logo, true, "placed logo"},
        {&placedWindow, placed.title, false, "placed title"},
        {&placedWindow, placed.exit, false, "placed close button"},
        {&laidWindow, laid.frame, true, "laid top picture"},
        {&laidWindow, laid.logo, true, "laid logo"},
        {&laidWindow, laid.title, true, "laid title"},
        {&laidWindow, laid.title->parentWidget(), true, "laid row"},
        {&laidWindow, laid.mini, false, "laid minimise button"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfterDrag(*c.window, c.handle), c.drags ? QPoint(130, 120) : QPoint(100, 100)) << c.what;
}

} // namespace
