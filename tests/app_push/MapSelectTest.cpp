// The location picker with a recording map in place of the web page and the devservice's
// geocoder: the saved centre, the marker timer, search, selection and cancelling.
#include "GuiTestBase.h"

#include "EventWait.h"
#include "FakeMapView.h"

#include "Deployment.h"
#include "Formtoast.h"
#include "Geocoder.h"
#include "Inimodule.h"
#include "Mapselect.h"
#include "Picturebutton.h"
#include "Quilpostmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {

// The centre the picker opens at when no usable centre is saved.
constexpr double kDefaultLat = 37.5628375;
constexpr double kDefaultLng = 126.9883647;

// FakeMapScope records each map view the picker creates. Open builds and shows a picker owned by
// the main window, then takes the most recent recorded map as map.
class MapSelectTest : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        if (HasFatalFailure())
            return;
        StartFramesOnly();
    }

    void TearDown() override
    {
        picker.reset();
        GuiTestBase::TearDown();
    }

    void Open()
    {
        picker = std::make_unique<TFormMapSelect>(main);
        picker->show();
        ASSERT_NE(maps.last, nullptr);
        map = maps.last;
    }

    static QString Saved(const QString& key) { return IniMod->ReadPreference(key, QStringLiteral("<none>")); }

    void Search(const QString& text)
    {
        picker->EditSearch->setText(text);
        QTest::mouseClick(picker->ButtonSearchAddress, Qt::LeftButton);
    }

    // Waits until the picker's geocoder is no longer busy; if no lookup ever started this is true
    // at once.
    bool WaitForLookup() const
    {
        return QTest::qWaitFor([this] { return !picker->GMGeoCode1->IsBusy(); }, kEventWaitMs);
    }

    // The toast's message while it is visible, otherwise an empty string.
    QString Message() const { return picker->Toast()->isVisible() ? picker->Toast()->Message() : QString(); }

    FakeMapScope maps;
    std::unique_ptr<TFormMapSelect> picker;
    FakeMapView* map = nullptr;
};

// Text written to the "lat" and "lng" preferences before opening (nullptr writes nothing), and the
// centre the picker must open at.
struct SavedCentre
{
    const char* lat;
    const char* lng;
    double expectedLat;
    double expectedLng;
};

class MapSelectCentre : public MapSelectTest, public ::testing::WithParamInterface<SavedCentre> {};

// Besides the centre, each case checks that the map is active, the zoom is 16, squares come from
// Deployment::MapTileUrl(), and the window title and size are fixed.
TEST_P(MapSelectCentre, OpensAtTheSavedCentreOrTheDefault)
{
    const SavedCentre c = GetParam();
    if (c.lat)
        IniMod->WritePreference(QStringLiteral("lat"), QString::fromUtf8(c.lat));
    if (c.lng)
        IniMod->WritePreference(QStringLiteral("lng"), QString::fromUtf8(c.lng));
    Open();
    EXPECT_TRUE(map->active);
    EXPECT_DOUBLE_EQ(map->latitudeAt, c.expectedLat);
    EXPECT_DOUBLE_EQ(map->longitudeAt, c.expectedLng);
    EXPECT_EQ(map->zoomAt, 16);
    EXPECT_EQ(map->tiles, Deployment::MapTileUrl());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("주소 선택"));
    EXPECT_EQ(picker->size(), QSize(563, 636));
}

// Only a pair that reads as two in-range numbers is used. An empty longitude, text, a latitude of
// 95, or nan and inf each send both values back to the default.
INSTANTIATE_TEST_SUITE_P(
    Settings, MapSelectCentre,
    ::testing::Values(SavedCentre{nullptr, nullptr, kDefaultLat, kDefaultLng},
                      SavedCentre{"35.1587", "129.1604", 35.1587, 129.1604},
                      SavedCentre{"35.1587", "", kDefaultLat, kDefaultLng},
                      SavedCentre{"북위 35", "129.1604", kDefaultLat, kDefaultLng},
                      SavedCentre{"95", "129.1604", kDefaultLat, kDefaultLng},
                      SavedCentre{"nan", "inf", kDefaultLat, kDefaultLng}));

// The first successful load adds one titled marker at the centre, sets the chosen point, redraws
// once and shows the hint.
TEST_F(MapSelectTest, FirstPageLoadMarksTheCentre)
{
    Open();
    map->PageLoaded(true);
    ASSERT_EQ(map->markers.size(), 1);
    EXPECT_DOUBLE_EQ(map->markers.first().latitude, kDefaultLat);
    EXPECT_DOUBLE_EQ(map->markers.first().longitude, kDefaultLng);
    EXPECT_EQ(map->markers.first().title, QStringLiteral("여기 선택"));
    EXPECT_DOUBLE_EQ(picker->m_latitude, kDefaultLat);
    EXPECT_DOUBLE_EQ(picker->m_longitude, kDefaultLng);
    EXPECT_EQ(map->redraws, 1);
    EXPECT_TRUE(picker->BalloonHint1->isVisible());
    EXPECT_EQ(picker->BalloonHint1->text(), QStringLiteral("선택 하시면 빨간 막대표시가 선택됩니다."));

    // The hint must also hide on its own within the wait.
    map->PageLoaded(false); // a reload of the page adds nothing
    EXPECT_EQ(map->markers.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !picker->BalloonHint1->isVisible(); }, kEventWaitMs));
}

// The timer has a 1000 ms interval. The first click starts it and writes the point to the settings
// at once; "127" shows how 127.0 is written.
TEST_F(MapSelectTest, ABurstOfClicksAndMovesDrawsOneMarkerAtTheLastPoint)
{
    Open();
    map->PageLoaded(true);
    QTimer* timer = picker->TimerMapCenterChanged;
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);

    map->UserClicks(37.5, 127.0);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(Saved(QStringLiteral("lat")), QStringLiteral("37.5"));
    EXPECT_EQ(Saved(QStringLiteral("lng")), QStringLiteral("127"));

    // While the timer runs: the point moves, nothing is written or drawn.
    map->UserPans(37.25, 126.75);
    // While the timer runs, the chosen point follows each move, but nothing is written and the one
    // marker stays at the default.
    map->UserClicks(37.123456789012345, 126.987654321098765);
    EXPECT_DOUBLE_EQ(picker->m_latitude, 37.123456789012345);
    EXPECT_EQ(Saved(QStringLiteral("lat")), QStringLiteral("37.5"));
    ASSERT_EQ(map->markers.size(), 1);
    EXPECT_DOUBLE_EQ(map->markers.first().latitude, kDefaultLat);

    // The tick stops the timer and leaves one marker, at the last point.
    picker->TimerMapCenterChangedTimer(); // the tick
    EXPECT_FALSE(timer->isActive());
    ASSERT_EQ(map->markers.size(), 1);
    EXPECT_DOUBLE_EQ(map->markers.first().latitude, 37.123456789012345);
    EXPECT_DOUBLE_EQ(map->markers.first().longitude, 126.987654321098765);

    // The next burst writes again, with 15 significant digits.
    map->UserPans(37.123456789012345, 126.987654321098765);
    // After the tick, the next pan writes again: 37.123456789012345 is stored as
    // "37.1234567890123" and 126.987654321098765 as "126.987654321099".
    EXPECT_EQ(Saved(QStringLiteral("lat")), QStringLiteral("37.1234567890123"));
    EXPECT_EQ(Saved(QStringLiteral("lng")), QStringLiteral("126.987654321099"));
}

TEST_F(MapSelectTest, SearchMovesTheMapKeepsTheAddressAndTheNextPickerOpensThere)
{
    Open();
    map->PageLoaded(true);
    // Leading and trailing spaces are trimmed before the lookup; the inner space is sent as %20 in
    // q.
    Search(QStringLiteral("  명동 성당 "));
    ASSERT_TRUE(WaitForLookup());
    EXPECT_DOUBLE_EQ(map->centreLatitude, 37.5633);
    EXPECT_DOUBLE_EQ(map->centreLongitude, 126.9873);
    EXPECT_TRUE(picker->m_address.startsWith(QStringLiteral("명동성당, 74, 명동길")));
    EXPECT_DOUBLE_EQ(picker->m_latitude, 37.5633);
    EXPECT_EQ(Saved(QStringLiteral("lat")), QStringLiteral("37.5633"));
    EXPECT_EQ(Saved(QStringLiteral("lng")), QStringLiteral("126.9873"));
    // A found address centres the map, keeps the address and point, writes them, redraws a second
    // time and starts the marker timer.
    EXPECT_EQ(map->redraws, 2);
    EXPECT_TRUE(picker->TimerMapCenterChanged->isActive());
    EXPECT_TRUE(server.RequestsTo(QStringLiteral("geocoder")).last().query.endsWith(
        QStringLiteral("&q=%EB%AA%85%EB%8F%99%20%EC%84%B1%EB%8B%B9")));

    // A click afterwards moves the point; the address found stays.
    picker->TimerMapCenterChangedTimer(); // the tick
    map->UserClicks(37.56, 126.98);
    // The address found by search is kept even though the click moved the point, so Select sends
    // no reverse lookup and closes with kResultSelected.
    QTest::mouseClick(picker->ImageSelect, Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->result(), TFormMapSelect::kResultSelected);
    EXPECT_TRUE(picker->m_address.startsWith(QStringLiteral("명동성당")));
    EXPECT_DOUBLE_EQ(picker->m_latitude, 37.56);
    EXPECT_EQ(server.RequestCount(QStringLiteral("geocoder")), 1) << "the address was known: no reverse lookup";
    EXPECT_TRUE(map->detached);

    // The click wrote its point to the settings, so the next picker opens there.
    picker.reset();
    Open();
    EXPECT_DOUBLE_EQ(map->latitudeAt, 37.56);
    EXPECT_DOUBLE_EQ(map->longitudeAt, 126.98);
}

TEST_F(MapSelectTest, EmptyOrUnknownSearchLeavesTheMapAsItWas)
{
    Open();
    map->PageLoaded(true);
    // Text of only spaces is refused with a message and sends no request.
    Search(QStringLiteral("   "));
    EXPECT_EQ(Message(), QStringLiteral("검색하실 주소를 입력하세요."));
    EXPECT_EQ(server.RequestCount(QStringLiteral("geocoder")), 0);
    picker->Toast()->hide();

    // Enter in the search box searches, and does not close the window.
    picker->EditSearch->setText(QStringLiteral("없는 주소"));
    // Return in the search box runs the search and must not close the dialog.
    QTest::keyClick(picker->EditSearch, Qt::Key_Return);
    ASSERT_TRUE(WaitForLookup());
    EXPECT_EQ(server.RequestCount(QStringLiteral("geocoder")), 1);
    EXPECT_EQ(Message(), QStringLiteral("검색 하신 주소는 찾을수 없습니다."));
    EXPECT_TRUE(picker->isVisible());
    // An address the geocoder does not know leaves centre, address, marker and saved settings as
    // they were.
    EXPECT_DOUBLE_EQ(map->centreLatitude, kDefaultLat);
    EXPECT_TRUE(picker->m_address.isEmpty());
    EXPECT_EQ(map->markers.size(), 1);
    EXPECT_EQ(Saved(QStringLiteral("lat")), QStringLiteral("<none>"));
    picker->Toast()->hide();

    // A geocoder that fails is no answer that the address does not exist.
    Service().setFault(QStringLiteral("geocoder"), {devservice::FaultKind::Status500});
    Search(QStringLiteral("명동"));
    ASSERT_TRUE(WaitForLookup());
    EXPECT_EQ(Message(), TFormMapSelect::GeocoderUnreachableText());
    EXPECT_DOUBLE_EQ(map->centreLatitude, kDefaultLat);
}

TEST_F(MapSelectTest, AGeocoderThatCannotBeReachedIsToldApartFromAnUnknownAddress)
{
    // Nothing listens on the geocoder's port.
    quint16 closed = 0;
    {
        // Listens on a free local port and closes it when the block ends, so the geocoder address
        // below points at a port with nothing behind it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closed = probe.serverPort();
    }
    // Replaces the deployment so that only the geocoder address changes, while the same CA file is
    // kept.
    server.UseDeployment(QStringLiteral("[tls]\nca_file=%1\n[map]\ngeocoder_url=https://127.0.0.1:%2/geocoder/search\n")
                             .arg(server.Certificate().caFile)
                             .arg(closed));
    Open();
    map->PageLoaded(true);
    Search(QStringLiteral("명동"));
    ASSERT_TRUE(WaitForLookup());
    EXPECT_EQ(Message(), QStringLiteral("주소 검색 서버에 연결하지 못했습니다.\n"
                                        "네트워크 연결을 확인한 후 다시 검색해주세요."));
    EXPECT_DOUBLE_EQ(map->centreLatitude, kDefaultLat);
    EXPECT_TRUE(picker->m_address.isEmpty());
    picker->Toast()->hide();

    // Select cannot name the chosen point: the window stays open with the point, and says
    // why, instead of handing back no location.
    map->UserClicks(37.5, 127.0);
    QTest::mouseClick(picker->ImageSelect, Qt::LeftButton);
    ASSERT_TRUE(WaitForLookup());
    EXPECT_EQ(Message(), TFormMapSelect::PointAddressUnreachableText());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_DOUBLE_EQ(picker->m_latitude, 37.5);
    EXPECT_DOUBLE_EQ(picker->m_longitude, 127.0);
    EXPECT_FALSE(map->detached);
}

// MapUnavailable(true) shows the label with MapUnavailableText and MapUnavailable(false) hides it
// again.
TEST_F(MapSelectTest, AMapWhoseSquaresCannotBeLoadedSaysSo)
{
    Open();
    map->PageLoaded(true);
    EXPECT_FALSE(picker->LabelMapError->isVisible());
    emit map->MapUnavailable(true);
    EXPECT_TRUE(picker->LabelMapError->isVisible());
    EXPECT_EQ(picker->LabelMapError->text(), TFormMapSelect::MapUnavailableText());
    emit map->MapUnavailable(false);
    EXPECT_FALSE(picker->LabelMapError->isVisible());
}

// Select with no search runs a reverse lookup at the chosen point, sent with seven decimals, and
// closes with the name it gets.
TEST_F(MapSelectTest, SelectWithoutSearchNamesThePointByReverseLookup)
{
    Open();
    map->PageLoaded(true);
    QTest::mouseClick(picker->ImageSelect, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !picker->isVisible(); }, kEventWaitMs));
    EXPECT_EQ(picker->result(), TFormMapSelect::kResultSelected);
    EXPECT_TRUE(picker->m_address.startsWith(QStringLiteral("명동성당")));
    EXPECT_DOUBLE_EQ(picker->m_latitude, kDefaultLat);
    EXPECT_DOUBLE_EQ(picker->m_longitude, kDefaultLng);
    const devservice::RecordedRequest reverse = server.RequestsTo(QStringLiteral("geocoder")).last();
    EXPECT_EQ(reverse.path, QStringLiteral("/geocoder/reverse"));
    EXPECT_TRUE(reverse.query.contains(QStringLiteral("lat=37.5628375&lon=126.9883647")));
}

// With no places on the service, the reverse lookup is answered with nothing. The point is still
// selected, with an empty address, unlike the unreachable case.
TEST_F(MapSelectTest, SelectWhereTheGeocoderKnowsNothingGivesNoAddress)
{
    Service().setPlaces({});
    Open();
    map->PageLoaded(true);
    map->UserClicks(36.0, 125.0);
    QTest::mouseClick(picker->ImageSelect, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !picker->isVisible(); }, kEventWaitMs));
    EXPECT_EQ(picker->result(), TFormMapSelect::kResultSelected);
    EXPECT_TRUE(picker->m_address.isEmpty());
}

// Each way to leave runs after a successful search on a fresh picker and must close with
// kResultClosed and detach the map. The picker is destroyed at the end of each round so Open
// builds a new one.
TEST_F(MapSelectTest, CancelEscapeAndCloseLeaveWithoutSelecting)
{
    const std::function<void(TFormMapSelect&)> ways[] = {
        [](TFormMapSelect& p) { QTest::mouseClick(p.ImageCancel, Qt::LeftButton); },
        [](TFormMapSelect& p) { QTest::keyClick(p.EditSearch, Qt::Key_Escape); },
        [](TFormMapSelect& p) { QTest::mouseClick(p.ImageExit, Qt::LeftButton); },
    };
    for (const auto& leave : ways) {
        Open();
        map->PageLoaded(true);
        Search(QStringLiteral("경복궁"));
        ASSERT_TRUE(WaitForLookup());
        ASSERT_FALSE(picker->m_address.isEmpty());
        leave(*picker);
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(picker->result(), TFormMapSelect::kResultClosed);
        EXPECT_TRUE(map->detached);
        picker.reset();
    }
}

TEST_F(MapSelectTest, ClosingWhileTheLookupRunsDropsItsAnswer)
{
    // Every geocoder answer is held back 300 ms, so the lookup is still running when the window is
    // cancelled.
    Service().setFault(QStringLiteral("geocoder"), {devservice::FaultKind::Delay, 300});
    Open();
    map->PageLoaded(true);
    QTest::mouseClick(picker->ImageSelect, Qt::LeftButton);
    ASSERT_TRUE(picker->GMGeoCode1->IsBusy());
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.RequestCount(QStringLiteral("geocoder")) == 1; }, kEventWaitMs));
    // The second Select press comes while the lookup is busy and must not send a request of its
    // own.
    QTest::mouseClick(picker->ImageSelect, Qt::LeftButton); // a second press waits for the first
    QTest::mouseClick(picker->ImageCancel, Qt::LeftButton);
    EXPECT_EQ(picker->result(), TFormMapSelect::kResultClosed);
    EXPECT_TRUE(picker->m_address.isEmpty());
    picker.reset();
    // The answer comes to nobody.
    QTest::qWait(500);
    EXPECT_EQ(server.RequestCount(QStringLiteral("geocoder")), 1);
}

TEST_F(MapSelectTest, TheNoticeNamesTheMapLibrary)
{
    Open();
    // Pressing the notice label shows a toast that names Leaflet and OpenStreetMap.
    QTest::mouseClick(picker->RzLabel1, Qt::LeftButton);
    EXPECT_TRUE(Message().contains(QStringLiteral("Leaflet")));
    EXPECT_TRUE(Message().contains(QStringLiteral("OpenStreetMap")));
}

} // namespace
