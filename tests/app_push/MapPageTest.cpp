// The location picker with the real map page on Qt WebEngine: Leaflet from the program's
// resources, squares from the devservice, the web channel both ways.
#include "GuiTestBase.h"

#include "EventWait.h"
#include "Mapselect.h"
#include "Picturebutton.h"
#include "Quilpostmain.h"
#include "WebEngineMapView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Leaflet keeps the centre on whole pixels: at zoom 16 one pixel is about 2e-5 degrees.
constexpr double kPixel = 2e-5;

// Starts only the frames, runs the BeforeThePicker hook, then opens the picker with the real web
// map and keeps the QWebEngineView inside its WebEngineMapView. SetUp waits until the page's
// quillonMap holds exactly one marker, which the tests take as the page being ready.
class MapPageTest : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        // A fatal failure in the base SetUp leaves nothing to build the picker on.
        if (HasFatalFailure())
            return;
        StartFramesOnly();
        BeforeThePicker();
        picker = std::make_unique<TFormMapSelect>(main);
        picker->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get(), kEventWaitMs));
        auto* map = qobject_cast<WebEngineMapView*>(picker->GMMap1);
        ASSERT_NE(map, nullptr);
        view = qobject_cast<QWebEngineView*>(map->Widget());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitFor(QStringLiteral("quillonMap.markers.length === 1")))
            << "the page did not report itself ready";
    }

    void TearDown() override
    {
        picker.reset();
        GuiTestBase::TearDown();
    }

    // Runs before the picker is made, so a subclass can set service faults before the page asks
    // for its first squares.
    virtual void BeforeThePicker() {}

    // runJavaScript answers asynchronously; the event loop is spun until the callback has set
    // done, or kEventWaitMs passes. On a timeout the failure names the script and an invalid
    // QVariant is returned.
    QVariant Js(const QString& script)
    {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kEventWaitMs)) << script.toStdString();
        return result;
    }

    // The condition runs inside try/catch, so a page object that does not exist yet gives false
    // rather than a script error. The script is run again until it gives true or the wait ends.
    bool WaitFor(const QString& condition)
    {
        return QTest::qWaitFor([&] { return Js(QStringLiteral("(function(){try{return !!(%1);}catch(e){return false;}})()")
                                                   .arg(condition))
                                            .toBool(); },
                               kEventWaitMs);
    }

    // [latitude, longitude] of a script expression giving a Leaflet LatLng.
    QPair<double, double> Point(const QString& expression)
    {
        // A script that does not give a two-element list yields (0, 0).
        const QVariantList values = Js(QStringLiteral("(function(){var p=%1;return [p.lat,p.lng];})()").arg(expression)).toList();
        return values.size() == 2 ? qMakePair(values.at(0).toDouble(), values.at(1).toDouble()) : qMakePair(0.0, 0.0);
    }

    std::unique_ptr<TFormMapSelect> picker;
    QWebEngineView* view = nullptr;
};

// The centre may differ from the default by one pixel, since Leaflet rounds it. The marker sits on
// the exact coordinate, so it is held to 1e-9. The first square path starting with /tile/16/
// matches the zoom of 16.
TEST_F(MapPageTest, OpensAtTheDefaultCentreWithTheServicesSquares)
{
    const QPair<double, double> centre = Point(QStringLiteral("quillonMap.map.getCenter()"));
    EXPECT_NEAR(centre.first, 37.5628375, kPixel);
    EXPECT_NEAR(centre.second, 126.9883647, kPixel);
    EXPECT_EQ(Js(QStringLiteral("quillonMap.map.getZoom()")).toInt(), 16);
    EXPECT_EQ(Js(QStringLiteral("quillonMap.markers[0].options.title")).toString(), QStringLiteral("여기 선택"));
    const QPair<double, double> marker = Point(QStringLiteral("quillonMap.markers[0].getLatLng()"));
    EXPECT_NEAR(marker.first, 37.5628375, 1e-9);
    EXPECT_DOUBLE_EQ(picker->m_latitude, 37.5628375);
    // Squares were asked of the devservice and decoded as pictures.
    EXPECT_TRUE(WaitFor(QStringLiteral("document.querySelectorAll('img.leaflet-tile-loaded').length > 0")));
    ASSERT_GT(server.RequestCount(QStringLiteral("tile")), 0);
    EXPECT_FALSE(picker->LabelMapError->isVisible());
    EXPECT_TRUE(server.RequestsTo(QStringLiteral("tile")).first().path.startsWith(QStringLiteral("/tile/16/")));
}

TEST_F(MapPageTest, AClickOnTheMapChoosesThatPointAndTheMarkerFollows)
{
    // The widget that takes input in a QWebEngineView is its focus proxy when there is one.
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    // Clicks 60 pixels right of and 40 above the middle. The point Leaflet gives for that
    // container position is taken before the click, as the value the picker must receive.
    const QPoint at(surface->width() / 2 + 60, surface->height() / 2 - 40);
    const QPair<double, double> expected =
        Point(QStringLiteral("quillonMap.map.containerPointToLatLng([%1,%2])").arg(at.x()).arg(at.y()));
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    // The click starts the marker timer; the chosen point is set at once, before any tick.
    ASSERT_TRUE(QTest::qWaitFor([this] { return picker->TimerMapCenterChanged->isActive(); }, kEventWaitMs));
    EXPECT_NEAR(picker->m_latitude, expected.first, 1e-7);
    EXPECT_NEAR(picker->m_longitude, expected.second, 1e-7);

    // Calling the timer's slot stands for its tick. The latitude is written with 17 significant
    // digits so the page's marker can be compared within 1e-9.
    picker->TimerMapCenterChangedTimer(); // the tick
    ASSERT_TRUE(WaitFor(QStringLiteral("quillonMap.markers.length === 1 && "
                                       "Math.abs(quillonMap.markers[0].getLatLng().lat - %1) < 1e-9")
                            .arg(picker->m_latitude, 0, 'g', 17)));
}

TEST_F(MapPageTest, AFoundAddressCentresThePage)
{
    picker->EditSearch->setText(QStringLiteral("경복궁"));
    QTest::mouseClick(picker->ButtonSearchAddress, Qt::LeftButton);
    // The search goes through the devservice geocoder; the page's centre must land within one
    // pixel of the point found.
    ASSERT_TRUE(WaitFor(QStringLiteral("Math.abs(quillonMap.map.getCenter().lat - 37.5796) < %1 && "
                                       "Math.abs(quillonMap.map.getCenter().lng - 126.977) < %1")
                            .arg(kPixel)));
    // The page's own centre comes back as the chosen point.
    EXPECT_NEAR(picker->m_latitude, 37.5796, kPixel);
    EXPECT_TRUE(picker->m_address.startsWith(QStringLiteral("경복궁")));
}

// No square comes: the grey ground gets a word over it, and the picker still works.
class MapPageOffline : public MapPageTest
{
protected:
    // Every square request is dropped from before the page first loads.
    void BeforeThePicker() override { Service().setFault(QStringLiteral("tile"), {devservice::FaultKind::Drop}); }
};

TEST_F(MapPageOffline, SaysTheMapCouldNotBeLoaded)
{
    // The label must show the unavailable text, squares must have been asked for, and the point
    // must still be the default one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return picker->LabelMapError->isVisible(); }, kEventWaitMs));
    EXPECT_EQ(picker->LabelMapError->text(), TFormMapSelect::MapUnavailableText());
    EXPECT_GT(server.RequestCount(QStringLiteral("tile")), 0);
    EXPECT_DOUBLE_EQ(picker->m_latitude, 37.5628375);

    // The squares come again once the service answers.
    Service().clearFaults();
    // A search moves the map, so squares are asked for again; with faults cleared they load and
    // the label must hide.
    picker->EditSearch->setText(QStringLiteral("경복궁"));
    QTest::mouseClick(picker->ButtonSearchAddress, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !picker->LabelMapError->isVisible(); }, kEventWaitMs));
}

} // namespace
