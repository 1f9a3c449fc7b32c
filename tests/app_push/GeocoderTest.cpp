// The geocoder of the location picker: its request addresses, its reading of answers, and
// lookups against the devservice's geocoder over verified https.
#include "Geocoder.h"

#include "Deployment.h"
#include "EventWait.h"
#include "TestService.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A search address given to the geocoder and the reverse-lookup address expected to be built from
// it.
struct UrlCase
{
    const char* searchUrl;
    const char* expected;
};

class ReverseAddress : public ::testing::TestWithParam<UrlCase> {};

// Coordinates appear with seven decimals, so 37.5 becomes 37.5000000 and 126.25 becomes
// 126.2500000. A last path part "search" becomes "reverse", "search.php" becomes "reverse.php",
// and any other path gets "/reverse" added. An existing query, still encoded as in key=a%26b,
// stays ahead of the added parameters.
TEST_P(ReverseAddress, IsTheSearchAddressSibling)
{
    const UrlCase c = GetParam();
    EXPECT_EQ(Geocoder::ReverseRequestUrl(QString::fromUtf8(c.searchUrl), 37.5, 126.25),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReverseAddress,
    ::testing::Values(
        UrlCase{"https://nominatim.openstreetmap.org/search",
                "https://nominatim.openstreetmap.org/reverse?format=json&zoom=18&accept-language=ko&lat=37.5000000&lon=126.2500000"},
        UrlCase{"http://127.0.0.1:8080/geocoder/search.php",
                "http://127.0.0.1:8080/geocoder/reverse.php?format=json&zoom=18&accept-language=ko&lat=37.5000000&lon=126.2500000"},
        UrlCase{"https://geo.example/api/v1?key=a%26b",
                "https://geo.example/api/v1/reverse?key=a%26b&format=json&zoom=18&accept-language=ko&lat=37.5000000&lon=126.2500000"}));

// Reserved characters in the search text (&, =, +, #, /, ?) and the Hangul are percent-encoded, so
// the text stays inside q. A query already in the search address is kept and the new parameters
// follow after '&'.
TEST(GeocoderRequest, SearchTextCannotChangeTheQuery)
{
    EXPECT_EQ(Geocoder::SearchRequestUrl(QStringLiteral("https://geo.example/search"), QStringLiteral("중구 A&B=1+1#x/?")),
              QStringLiteral("https://geo.example/search?format=json&limit=1&countrycodes=kr&accept-language=ko&q="
                             "%EC%A4%91%EA%B5%AC%20A%26B%3D1%2B1%23x%2F%3F"));
    EXPECT_TRUE(Geocoder::SearchRequestUrl(QStringLiteral("https://geo.example/search?key=k"), QStringLiteral("x"))
                    .startsWith(QStringLiteral("https://geo.example/search?key=k&format=json")));
}

// name becomes the test's name; reverse picks ReadReverse over ReadSearch; answered, places,
// latitude and address are what the first place must read as.
struct AnswerCase
{
    const char* name;
    bool reverse;
    const char* body;
    bool answered;
    int places;
    double latitude;
    const char* address;
};

class GeocodeAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Latitude and address are checked only when a place is expected; places.size() is asserted first,
// so first() is never reached on an empty list.
TEST_P(GeocodeAnswers, AreReadAsThePicker)
{
    const AnswerCase c = GetParam();
    const QByteArray body(c.body);
    const GeocodeAnswer answer = c.reverse ? Geocoder::ReadReverse(body) : Geocoder::ReadSearch(body);
    EXPECT_EQ(answer.answered, c.answered);
    ASSERT_EQ(answer.places.size(), c.places);
    if (c.places > 0) {
        EXPECT_DOUBLE_EQ(answer.places.first().latitude, c.latitude);
        EXPECT_EQ(answer.places.first().address, QString::fromUtf8(c.address));
    }
}

// lat and lon are read whether they are text or JSON numbers, and display_name is kept as given,
// markup included. Entries whose latitude is text, out of range (95), missing, or that are not
// objects are dropped, leaving the 1.5 entry with an empty address. An empty array is an answer
// with no place; a body that is not the right JSON shape or is cut short is no answer.
INSTANTIATE_TEST_SUITE_P(
    Bodies, GeocodeAnswers,
    ::testing::Values(
        AnswerCase{"TextNumbers", false, R"([{"lat":"37.5633","lon":"126.9873","display_name":"명동성당, <b>중구</b>"}])", true, 1,
                   37.5633, "명동성당, <b>중구</b>"},
        AnswerCase{"JsonNumbers", false, R"([{"lat":35.1,"lon":129.0,"display_name":"부산"}])", true, 1, 35.1, "부산"},
        AnswerCase{"UnreadablePointsLeftOut", false,
                   R"([{"lat":"north","lon":"1"},{"lat":"95","lon":"1"},{"lon":"1"},7,{"lat":"1.5","lon":"2"}])", true, 1, 1.5, ""},
        AnswerCase{"NothingFound", false, "[]", true, 0, 0, ""},
        AnswerCase{"NotAnArray", false, R"({"lat":"1","lon":"2"})", false, 0, 0, ""},
        AnswerCase{"CutShort", false, R"([{"lat":"1",)", false, 0, 0, ""},
        AnswerCase{"ReversePlace", true, R"({"lat":"37.5","lon":"127","display_name":"서울"})", true, 1, 37.5, "서울"},
        AnswerCase{"ReverseNone", true, R"({"error":"Unable to geocode"})", true, 0, 0, ""},
        AnswerCase{"ReverseNotAnObject", true, "[]", false, 0, 0, ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// Each test starts a TestService. Run makes a Geocoder on Deployment::GeocoderUrl() and starts one
// lookup through the callback. It checks that a second Search is refused while the first is busy,
// then waits for Finished and returns the answer carried by that signal.
class GeocoderService : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    GeocodeAnswer Run(const std::function<bool(Geocoder&)>& start)
    {
        Geocoder geocoder(Deployment::GeocoderUrl());
        QSignalSpy finished(&geocoder, &Geocoder::Finished);
        EXPECT_TRUE(start(geocoder));
        EXPECT_TRUE(geocoder.IsBusy());
        EXPECT_FALSE(geocoder.Search(QStringLiteral("또"))) << "one lookup at a time";
        EXPECT_TRUE(finished.wait(kEventWaitMs));
        EXPECT_FALSE(geocoder.IsBusy());
        // A default GeocodeAnswer is returned when Finished never came; otherwise the signal's
        // first argument from its first emission.
        return finished.isEmpty() ? GeocodeAnswer() : finished.first().first().value<GeocodeAnswer>();
    }

    TestService server;
};

// The search's q is the UTF-8 percent-encoding of "명동 성당", with the space as %20. A reverse lookup
// near that point names it, while the sea point 36.0, 125.0 is answered with no place.
TEST_F(GeocoderService, SearchAndReverseAgainstTheService)
{
    const GeocodeAnswer found = Run([](Geocoder& g) { return g.Search(QStringLiteral("명동 성당")); });
    ASSERT_TRUE(found.answered);
    ASSERT_EQ(found.places.size(), 1);
    EXPECT_DOUBLE_EQ(found.places.first().latitude, 37.5633);
    EXPECT_DOUBLE_EQ(found.places.first().longitude, 126.9873);
    const devservice::RecordedRequest search = server.RequestsTo(QStringLiteral("geocoder")).last();
    EXPECT_EQ(search.path, QStringLiteral("/geocoder/search"));
    EXPECT_TRUE(search.query.contains(QStringLiteral("q=%EB%AA%85%EB%8F%99%20%EC%84%B1%EB%8B%B9")));

    const GeocodeAnswer named = Run([](Geocoder& g) { return g.Reverse(37.5628375, 126.9883647); });
    ASSERT_EQ(named.places.size(), 1);
    EXPECT_TRUE(named.places.first().address.startsWith(QStringLiteral("명동성당")));

    const GeocodeAnswer sea = Run([](Geocoder& g) { return g.Reverse(36.0, 125.0); });
    EXPECT_TRUE(sea.answered);
    EXPECT_TRUE(sea.places.isEmpty());
}

// A 500 from the service reads as no answer at all, not as an answer that found nothing.
TEST_F(GeocoderService, AFailedLookupIsNoAnswer)
{
    server.Service().setFault(QStringLiteral("geocoder"), {devservice::FaultKind::Status500});
    const GeocodeAnswer failed = Run([](Geocoder& g) { return g.Search(QStringLiteral("명동")); });
    EXPECT_FALSE(failed.answered);
    EXPECT_TRUE(failed.places.isEmpty());
}

} // namespace
