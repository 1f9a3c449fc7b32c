// The location picker with the real map page on Qt WebEngine: Leaflet from the program's
// resources, squares and places from the devservice, the web channel both ways; and a push
// that carries a place found there.
#include "tests/app/push/PushFixture.h"
#include "tests/common/GuiTestBase.h"

#include "app/Quilpostmain.h"
#include "app/push/Geocoder.h"
#include "app/push/Mapselect.h"
#include "platform/WebEngineMapView.h"
#include "service/Inimodule.h"
#include "tests/common/EventWait.h"
#include "widgets/Picturebutton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Leaflet keeps the centre on whole pixels: at zoom 16 one pixel is about 2e-5 degrees.
constexpr double kPixel = 2e-5;

// A picker's real map page, as the test reads it and speaks through it.
class PageOf
{
public:
    // Null when the picker's map is not the web engine's.
    static QWebEngineView* ViewOf(const TFormMapSelect& picker)
    {
        auto* map = qobject_cast<WebEngineMapView*>(picker.GMMap1);
        return map ? qobject_cast<QWebEngineView*>(map->Widget()) : nullptr;
    }

    explicit PageOf(TFormMapSelect& picker) : m_picker(picker), m_view(ViewOf(picker)) {}

    QVariant Js(const QString& script)
    {
        QVariant result;
        bool done = false;
        m_view->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kEventWaitMs)) << script.toStdString();
        return result;
    }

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
        const QVariantList values = Js(QStringLiteral("(function(){var p=%1;return [p.lat,p.lng];})()").arg(expression)).toList();
        return values.size() == 2 ? qMakePair(values.at(0).toDouble(), values.at(1).toDouble()) : qMakePair(0.0, 0.0);
    }

    // Every message the page has sent so far has reached the program: the page sends one
    // more (that it is ready, which changes nothing once it stands) and the program hears it.
    // The messages of one channel arrive in the order they were sent.
    bool MessagesDelivered()
    {
        QSignalSpy heard(m_picker.GMMap1, &IMapView::AfterPageLoaded);
        Js(QStringLiteral("quillonMap.bridge.pageReady()"));
        return QTest::qWaitFor([&] { return !heard.isEmpty(); }, kEventWaitMs)
               && !heard.first().first().toBool();
    }

    // True once the page stands: the picker's map is the web engine's and the page has
    // drawn its first marker.
    bool Ready() { return m_view && WaitFor(QStringLiteral("quillonMap.markers.length === 1")); }

    // The widget that takes the page's mouse.
    QWidget* Surface() const { return m_view->focusProxy() ? m_view->focusProxy() : m_view; }

private:
    TFormMapSelect& m_picker;
    QWebEngineView* m_view;
};

class MapPageTest : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        if (HasFatalFailure())
            return;
        StartFramesOnly();
        BeforeThePicker();
        picker = std::make_unique<TFormMapSelect>(main);
        picker->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get(), kEventWaitMs));
        page = std::make_unique<PageOf>(*picker);
        view = PageOf::ViewOf(*picker);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(page->Ready()) << "the page did not report itself ready";
    }

    void TearDown() override
    {
        page.reset();
        picker.reset();
        GuiTestBase::TearDown();
    }

    virtual void BeforeThePicker() {}

    QVariant Js(const QString& script) { return page->Js(script); }
    bool WaitFor(const QString& condition) { return page->WaitFor(condition); }
    QPair<double, double> Point(const QString& expression) { return page->Point(expression); }

    std::unique_ptr<TFormMapSelect> picker;
    std::unique_ptr<PageOf> page;
    QWebEngineView* view = nullptr;
};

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
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    const QPoint at(surface->width() / 2 + 60, surface->height() / 2 - 40);
    const QPair<double, double> expected =
        Point(QStringLiteral("quillonMap.map.containerPointToLatLng([%1,%2])").arg(at.x()).arg(at.y()));
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([this] { return picker->TimerMapCenterChanged->isActive(); }, kEventWaitMs));
    EXPECT_NEAR(picker->m_latitude, expected.first, 1e-7);
    EXPECT_NEAR(picker->m_longitude, expected.second, 1e-7);

    picker->TimerMapCenterChangedTimer(); // the tick
    ASSERT_TRUE(WaitFor(QStringLiteral("quillonMap.markers.length === 1 && "
                                       "Math.abs(quillonMap.markers[0].getLatLng().lat - %1) < 1e-9")
                            .arg(picker->m_latitude, 0, 'g', 17)));
}

// An address near the centre moves the page by whole pixels, one far away puts it anew:
// either way the chosen point is the geocoder's own, not the page's centre.
struct FoundPlace
{
    const char* name;
    const char* search;
    double latitude;
    double longitude;
    const char* savedLat;
    const char* savedLng;
};
void PrintTo(const FoundPlace& p, std::ostream* os) { *os << p.name; }

class MapPageSearch : public MapPageTest, public ::testing::WithParamInterface<FoundPlace>
{
};

TEST_P(MapPageSearch, AFoundAddressCentresThePageAndIsChosenAsFound)
{
    const FoundPlace place = GetParam();
    picker->EditSearch->setText(QString::fromUtf8(place.search));
    QTest::mouseClick(picker->ButtonSearchAddress, Qt::LeftButton);
    ASSERT_TRUE(WaitFor(QStringLiteral("Math.abs(quillonMap.map.getCenter().lat - %1) < %3 && "
                                       "Math.abs(quillonMap.map.getCenter().lng - %2) < %3")
                            .arg(place.latitude, 0, 'g', 17)
                            .arg(place.longitude, 0, 'g', 17)
                            .arg(kPixel)));
    ASSERT_TRUE(page->MessagesDelivered()) << "whatever the page said of its move has been heard";
    EXPECT_DOUBLE_EQ(picker->m_latitude, place.latitude);
    EXPECT_DOUBLE_EQ(picker->m_longitude, place.longitude);
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("lat"), QString()), QString::fromUtf8(place.savedLat));
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("lng"), QString()), QString::fromUtf8(place.savedLng));
    EXPECT_TRUE(picker->m_address.startsWith(QString::fromUtf8(place.search)));

    // The marker goes to the found point at the tick, and Select takes that point.
    picker->TimerMapCenterChangedTimer();
    ASSERT_TRUE(WaitFor(QStringLiteral("quillonMap.markers.length === 1 && "
                                       "quillonMap.markers[0].getLatLng().lat === %1 && "
                                       "quillonMap.markers[0].getLatLng().lng === %2")
                            .arg(place.latitude, 0, 'g', 17)
                            .arg(place.longitude, 0, 'g', 17)));
    QTest::mouseClick(picker->ImageSelect, Qt::LeftButton);
    EXPECT_EQ(picker->result(), TFormMapSelect::kResultSelected);
    EXPECT_DOUBLE_EQ(picker->m_latitude, place.latitude);
    EXPECT_DOUBLE_EQ(picker->m_longitude, place.longitude);
}

INSTANTIATE_TEST_SUITE_P(
    Places, MapPageSearch,
    ::testing::Values(FoundPlace{"Near", "명동성당", 37.5633, 126.9873, "37.5633", "126.9873"},
                      FoundPlace{"FarAway", "경복궁", 37.5796, 126.977, "37.5796", "126.977"}),
    [](const ::testing::TestParamInfo<FoundPlace>& info) { return std::string(info.param.name); });

TEST_F(MapPageTest, AUserDragMovesTheChosenPoint)
{
    QWidget* surface = page->Surface();
    const QPoint from(surface->width() / 2, surface->height() / 2);
    const QPoint by(-80, 50);
    // Dragged to the lower left, the map shows what lay to its upper right.
    const QPair<double, double> shown =
        Point(QStringLiteral("quillonMap.map.containerPointToLatLng([%1,%2])").arg(from.x() - by.x()).arg(from.y() - by.y()));
    QSignalSpy moved(picker->GMMap1, &IMapView::CenterChanged);
    // A drag starts with a first small move, and the map follows the hand from there; the
    // page takes each move before the hand goes on, as it does with a hand's pace.
    QTest::mousePress(surface, Qt::LeftButton, {}, from + QPoint(6, 0));
    QTest::mouseMove(surface, from);
    ASSERT_TRUE(WaitFor(QStringLiteral("quillonMap.map.dragging.moved()")));
    QTest::mouseMove(surface, from + by);
    ASSERT_TRUE(WaitFor(QStringLiteral("Math.abs(quillonMap.map.getCenter().lat - %1) < %3 && "
                                       "Math.abs(quillonMap.map.getCenter().lng - %2) < %3")
                            .arg(shown.first, 0, 'g', 17)
                            .arg(shown.second, 0, 'g', 17)
                            .arg(kPixel)));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, from + by);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moved.isEmpty(); }, kEventWaitMs));
    ASSERT_TRUE(page->MessagesDelivered());

    // The chosen point is the page's centre where the drag left it (a fast hand's drag may
    // glide on a little further).
    const QPair<double, double> centre = Point(QStringLiteral("quillonMap.map.getCenter().wrap()"));
    EXPECT_DOUBLE_EQ(picker->m_latitude, centre.first);
    EXPECT_DOUBLE_EQ(picker->m_longitude, centre.second);
    EXPECT_GT(picker->m_latitude, shown.first - kPixel);
    EXPECT_GT(picker->m_longitude, shown.second - kPixel);
}

// No square comes: the grey ground gets a word over it, and the picker still works.
class MapPageOffline : public MapPageTest
{
protected:
    void BeforeThePicker() override { Service().setFault(QStringLiteral("tile"), {devservice::FaultKind::Drop}); }
};

TEST_F(MapPageOffline, SaysTheMapCouldNotBeLoaded)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return picker->LabelMapError->isVisible(); }, kEventWaitMs));
    EXPECT_EQ(picker->LabelMapError->text(), TFormMapSelect::MapUnavailableText());
    EXPECT_GT(server.RequestCount(QStringLiteral("tile")), 0);
    EXPECT_DOUBLE_EQ(picker->m_latitude, 37.5628375);

    // The squares come again once the service answers.
    Service().clearFaults();
    picker->EditSearch->setText(QStringLiteral("경복궁"));
    QTest::mouseClick(picker->ButtonSearchAddress, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !picker->LabelMapError->isVisible(); }, kEventWaitMs));
}

// ---------------------------------------------------------------------------------------
// A push whose location was found in the picker, through the push frame's own buttons to the
// devservice, which decrypts the send file.

class MapPagePushSend : public PushFixture
{
};

TEST_F(MapPagePushSend, APlaceFoundInThePickerGoesOutAsTheGeocoderFoundIt)
{
    StartPush(3);
    onDialog = [this](QDialog& dialog) {
        auto* picker = qobject_cast<TFormMapSelect*>(&dialog);
        if (!picker) {
            ADD_FAILURE() << "not the location picker";
            return int(QDialog::Rejected);
        }
        picker->show();
        PageOf page(*picker);
        EXPECT_TRUE(page.Ready());
        picker->EditSearch->setText(QStringLiteral("명동성당"));
        QTest::mouseClick(picker->ButtonSearchAddress, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([picker] { return !picker->GMGeoCode1->IsBusy(); }, kEventWaitMs));
        EXPECT_TRUE(page.WaitFor(QStringLiteral("Math.abs(quillonMap.map.getCenter().lat - 37.5633) < %1").arg(kPixel)));
        EXPECT_TRUE(page.MessagesDelivered());
        QTest::mouseClick(picker->ImageSelect, Qt::LeftButton);
        EXPECT_FALSE(picker->isVisible());
        return picker->result();
    };
    QTest::mouseClick(frame->ImageLocationSelect, Qt::LeftButton);
    ASSERT_TRUE(frame->LabelLocation->text().startsWith(QStringLiteral("명동성당, 74, 명동길")));

    main->ClearMemoPlaceholder();
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("오시는 길"));
    Tick(0);
    QTest::mouseClick(frame->btnSendMsg, Qt::LeftButton);

    ASSERT_EQ(Service().sendJobs().size(), 1);
    const devservice::SendJob job = Service().sendJobs().first();
    EXPECT_EQ(job.code, 200);
    EXPECT_EQ(job.header.value("latitude"), QStringLiteral("37.5633"));
    EXPECT_EQ(job.header.value("longitude"), QStringLiteral("126.9873"));
    EXPECT_TRUE(job.header.value("address").startsWith(QStringLiteral("명동성당, 74, 명동길")));
}

} // namespace
