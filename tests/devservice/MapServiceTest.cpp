// The map tiles and the geocoder of the devservice, as the location picker meets them.
#include "tests/devservice/DevServiceFixture.h"

#include "devservice/MapService.h"

#include <QJsonArray>
#include <QUrl>

#include <zlib.h>

namespace {

class MapServiceTest : public DevServiceFixture
{
protected:
    // Percent-encodes q into the query string and appends extra verbatim; a reply that is not a
    // JSON array gives an empty array.
    QJsonArray Search(const QString& q, const QString& extra = QString()) const
    {
        const HttpReply reply = client->Get(QStringLiteral("/geocoder/search?format=json&q=")
                                            + QString::fromLatin1(QUrl::toPercentEncoding(q)) + extra);
        EXPECT_EQ(reply.status, 200);
        return QJsonDocument::fromJson(reply.body).array();
    }

    HttpReply Reverse(const QString& query) const { return client->Get(QStringLiteral("/geocoder/reverse?") + query); }
};

// Reads four bytes from at as a big-endian unsigned number: 00 00 01 00 gives 256.
quint32 BigEndian(const QByteArray& bytes, int at)
{
    return (quint32(quint8(bytes.at(at))) << 24) | (quint32(quint8(bytes.at(at + 1))) << 16)
           | (quint32(quint8(bytes.at(at + 2))) << 8) | quint32(quint8(bytes.at(at + 3)));
}

TEST_F(MapServiceTest, TilesArePngSquaresOfTheirZoomLevel)
{
    const HttpReply tile = client->Get(QStringLiteral("/tile/16/55895/25378.png"));
    ASSERT_EQ(tile.status, 200);
    // The 8-byte PNG signature, then the IHDR chunk: its length at 8, its type at 12, width at 16
    // and height at 20.
    ASSERT_TRUE(tile.body.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(tile.body.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(BigEndian(tile.body, 16), 256u);
    // The IHDR data is 13 bytes, so its CRC, computed over the type and the data (17 bytes from
    // offset 12), sits at offset 29.
    EXPECT_EQ(BigEndian(tile.body, 20), 256u);
    // The header chunk's checksum holds, so an image decoder takes the file.
    EXPECT_EQ(BigEndian(tile.body, 29),
              quint32(crc32(0, reinterpret_cast<const Bytef*>(tile.body.constData() + 12), 17)));
    // The file closes with the empty IEND chunk and its fixed CRC.
    EXPECT_TRUE(tile.body.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8)));

    // At zoom 2 the grid is 4 by 4, so x = 4 is outside it. Zoom 20, a non-numeric y and a path
    // leaving /tile are refused too.
    for (const char* path : {"/tile/2/4/0.png", "/tile/20/0/0.png", "/tile/1/0/x.png", "/tile/../../etc/passwd"})
        EXPECT_EQ(client->Get(QString::fromLatin1(path)).status, 404) << path;
    EXPECT_EQ(service->requests().first().endpoint, QStringLiteral("tile"));
}

TEST_F(MapServiceTest, SearchFindsPlacesHoldingEveryWord)
{
    EXPECT_EQ(Search(QStringLiteral("명동성당 부산")).size(), 0) << "every word must be in the name or the address";
    // Split into two words, each found, the search matches only the cathedral.
    const QJsonArray cathedral = Search(QStringLiteral("명동 성당"));
    ASSERT_EQ(cathedral.size(), 1);
    const QJsonObject place = cathedral.at(0).toObject();
    EXPECT_EQ(place.value("lat").toString(), QStringLiteral("37.5633"));
    EXPECT_EQ(place.value("lon").toString(), QStringLiteral("126.9873"));
    EXPECT_TRUE(place.value("display_name").toString().startsWith(QStringLiteral("명동성당, 74, 명동길")));

    EXPECT_EQ(Search(QStringLiteral("서울특별시")).size(), 5);
    // limit caps the number of results.
    EXPECT_EQ(Search(QStringLiteral("서울특별시"), QStringLiteral("&limit=1")).size(), 1);
    EXPECT_EQ(Search(QStringLiteral("없는 주소")).size(), 0);
    EXPECT_EQ(Search(QString()).size(), 0);
}

TEST_F(MapServiceTest, SearchTextArrivesDecoded)
{
    // A name holding &, = and + would break the match if the service split the query before
    // decoding it.
    service->setPlaces({{QStringLiteral("A&B=C+D"), QStringLiteral("A&B=C+D 빌딩, 대한민국"), 37.5, 127.0}});
    const QJsonArray found = Search(QStringLiteral("A&B=C+D"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).toObject().value("name").toString(), QStringLiteral("A&B=C+D"));
}

TEST_F(MapServiceTest, ReverseNamesTheNearestPlaceWithinReach)
{
    // About 110 m from the cathedral, 400 m from the flower shop.
    const HttpReply near = Reverse(QStringLiteral("format=json&lat=37.5628375&lon=126.9883647"));
    ASSERT_EQ(near.status, 200);
    EXPECT_TRUE(Json(near).value("display_name").toString().startsWith(QStringLiteral("명동성당")));

    // Far from every place the answer is still 200, with an error member in place of a name.
    const HttpReply sea = Reverse(QStringLiteral("format=json&lat=36.0&lon=125.0"));
    ASSERT_EQ(sea.status, 200);
    EXPECT_EQ(Json(sea).value("error").toString(), QStringLiteral("Unable to geocode"));
    EXPECT_FALSE(Json(sea).contains("display_name"));

    // A missing lon, a non-numeric lat and a latitude past 90 each give 400.
    for (const char* bad : {"lat=37.5", "lat=abc&lon=126.9", "lat=95&lon=126.9"})
        EXPECT_EQ(Reverse(QString::fromLatin1(bad)).status, 400) << bad;
    EXPECT_EQ(service->requests().last().endpoint, QStringLiteral("geocoder"));
}

TEST_F(MapServiceTest, PlacesComeFromTheDataFile)
{
    QByteArray data = devservice::DevService::DemoData();
    // Puts a new place at the front of the demo list; its lat is a string and its lon a number,
    // and both must be read.
    data.replace("\"places\": [", "\"places\": [ { \"name\": \"테스트\", \"display_name\": \"테스트 장소\", \"lat\": \"35.1\", \"lon\": 129.0 },");
    ASSERT_TRUE(service->loadData(data));
    const QList<devservice::Place> places = service->places();
    // One more than the demo data holds.
    ASSERT_EQ(places.size(), 7);
    EXPECT_EQ(places.first().displayName, QStringLiteral("테스트 장소"));
    EXPECT_DOUBLE_EQ(places.first().lat, 35.1);
    EXPECT_DOUBLE_EQ(places.first().lon, 129.0);
}

TEST(MapServiceDistance, MatchesKnownDistances)
{
    // One degree along a meridian, and along the equator: 2 pi 6371 km / 360.
    EXPECT_NEAR(devservice::MapService::DistanceMetres(37.0, 127.0, 38.0, 127.0), 111194.9, 1);
    EXPECT_NEAR(devservice::MapService::DistanceMetres(0.0, 127.0, 0.0, 128.0), 111194.9, 1);
    // Identical points give exactly zero.
    EXPECT_DOUBLE_EQ(devservice::MapService::DistanceMetres(37.5, 127.0, 37.5, 127.0), 0.0);
}

} // namespace
