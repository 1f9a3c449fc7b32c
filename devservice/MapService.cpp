/*
 * Serves map tiles and a geocoder built from the loaded places, and returns every answer as a
 * status, content type and body. Tile checks the tile path and its range, paints a flat square of
 * pixels and builds the PNG by hand with zlib. EncodePng adds a filter byte to each row,
 * compresses the rows, and appends chunks whose length and CRC AppendChunk computes. Geocode
 * decodes the query with FormDecoder and passes it to Search, which matches words in data order,
 * or to Reverse, which finds the nearest place by great-circle distance. Place ids in both answers
 * are the place's 1-based position in the list.
 */
#include "devservice/MapService.h"

#include "devservice/FormDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace devservice {

namespace {

// Side of a tile in pixels. The grid lines at multiples of 64 and the road at 128 in TilePixels
// assume this size.
constexpr int kTileSize = 256;
// Tiles with z above this are refused. At z = 19, valid x and y run from 0 to 524287, which fits
// the seven digits the tile pattern allows.
constexpr int kMaxZoom = 19;
constexpr int kDefaultLimit = 10;
// Upper bound for limit: a request for 500 results gets at most 50.
constexpr int kMaxLimit = 50;
const QByteArray kJson = "application/json; charset=UTF-8";

MapService::Reply NotFound()
{
    return {404, "text/plain", "Not Found"};
}

MapService::Reply Json(int status, const QJsonDocument& doc)
{
    return {status, kJson, doc.toJson(QJsonDocument::Compact)};
}

// Appends one PNG chunk: the 4-byte big-endian length of data alone, then the 4-byte type and the
// data, then a CRC-32 over type plus data, leaving out the length.
void AppendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    png += length;
    QByteArray body = QByteArray(type, 4) + data;
    png += body;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                          crc.data());
    png += crc;
}

// An empty map square: light ground, a road across each middle and a faint grid; the
// squares alternate in shade so that panning shows.
QByteArray TilePixels(int x, int y)
{
    // Checkerboard shading: tile (3,5) sums to 8 and is light; tile (3,4) sums to 7 and is dark.
    const bool dark = (x + y) % 2 != 0;
    QByteArray rgb(kTileSize * kTileSize * 3, Qt::Uninitialized);
    for (int row = 0; row < kTileSize; ++row) {
        for (int col = 0; col < kTileSize; ++col) {
            int r = dark ? 0xE8 : 0xEE, g = dark ? 0xE4 : 0xEA, b = dark ? 0xDA : 0xE2;
            // Grid lines fall on rows and columns 0, 64, 128 and 192. They are set before the road
            // so the road paints over them at 128.
            if (row % 64 == 0 || col % 64 == 0) {
                r = 0xD9; g = 0xD3; b = 0xC7;
            }
            // Rows and columns 125 to 131 form a 7-pixel white band across the middle.
            if (std::abs(row - 128) < 4 || std::abs(col - 128) < 4) {
                r = 0xFF; g = 0xFF; b = 0xFF;
            }
            // Row-major order with three bytes per pixel, the layout EncodePng reads.
            char* p = rgb.data() + (row * kTileSize + col) * 3;
            p[0] = char(r);
            p[1] = char(g);
            p[2] = char(b);
        }
    }
    return rgb;
}

QJsonObject PlaceJson(const Place& place, int id)
{
    return QJsonObject{
        {QStringLiteral("place_id"), id},
        {QStringLiteral("lat"), QString::number(place.lat, 'g', 10)},
        {QStringLiteral("lon"), QString::number(place.lon, 'g', 10)},
        {QStringLiteral("name"), place.name},
        {QStringLiteral("display_name"), place.displayName},
    };
}

QString Param(const QList<QPair<QString, QString>>& params, const QString& name)
{
    for (const auto& p : params) {
        if (p.first == name)
            return p.second;
    }
    return QString();
}

bool Holds(const Place& place, const QString& word)
{
    return place.name.contains(word, Qt::CaseInsensitive) || place.displayName.contains(word, Qt::CaseInsensitive);
}

MapService::Reply Search(const QList<Place>& places, const QList<QPair<QString, QString>>& params)
{
    // Splits on runs of whitespace and commas, so "Main St, Springfield" gives three words. An
    // empty or absent q gives no words, so the loop below never runs and the answer is an empty
    // array.
    const QStringList words = Param(params, QStringLiteral("q")).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    bool limitOk = false;
    // A non-numeric, zero or negative limit falls back to 10, and the min then caps any value at
    // 50.
    int limit = Param(params, QStringLiteral("limit")).toInt(&limitOk);
    if (!limitOk || limit < 1)
        limit = kDefaultLimit;
    limit = std::min(limit, kMaxLimit);
    QJsonArray found;
    // Every word must appear somewhere in the name or display name, ignoring case. The scan stops
    // once limit places are found.
    for (int i = 0; i < places.size() && !words.isEmpty() && found.size() < limit; ++i) {
        const Place& place = places.at(i);
        if (std::all_of(words.begin(), words.end(), [&place](const QString& w) { return Holds(place, w); }))
            found.append(PlaceJson(place, i + 1));
    }
    return Json(200, QJsonDocument(found));
}

MapService::Reply Reverse(const QList<Place>& places, const QList<QPair<QString, QString>>& params)
{
    bool latOk = false;
    bool lonOk = false;
    const double lat = Param(params, QStringLiteral("lat")).toDouble(&latOk);
    const double lon = Param(params, QStringLiteral("lon")).toDouble(&lonOk);
    // Both numbers must parse and lie in range, so lat 91 or lon -181 gives 400.
    if (!latOk || !lonOk || std::abs(lat) > 90 || std::abs(lon) > 180)
        return Json(400, QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Bad lat or lon")}}));
    int nearest = -1;
    // Starting best at the radius means a place farther than 1500 m is never chosen. Because the
    // test is <=, a place exactly at the radius counts, and a later place at equal distance
    // replaces an earlier one.
    double best = MapService::kReverseRadiusMetres;
    for (int i = 0; i < places.size(); ++i) {
        const double d = MapService::DistanceMetres(lat, lon, places.at(i).lat, places.at(i).lon);
        if (d <= best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest < 0)
        return Json(200, QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Unable to geocode")}}));
    return Json(200, QJsonDocument(PlaceJson(places.at(nearest), nearest + 1)));
}

} // namespace

QByteArray MapService::EncodePng(int width, int height, const QByteArray& rgb)
{
    // Each scanline is one filter byte followed by width*3 bytes, so a 256 x 256 image gives 256 *
    // 769 = 196864 bytes before compression.
    QByteArray raw;
    raw.reserve(height * (width * 3 + 1));
    for (int row = 0; row < height; ++row) {
        raw += '\0'; // no filter
        raw += rgb.mid(qsizetype(row) * width * 3, qsizetype(width) * 3);
    }
    // compressBound gives the worst-case output size, so compress2 has room for any input. The
    // buffer is cut to the real size afterwards, and a zlib failure returns an empty array.
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
                  uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
        return QByteArray();
    packed.truncate(qsizetype(packedSize));
    // IHDR is 13 bytes: width, height, bit depth and colour type, then the compression, filter and
    // interlace bytes, all left at zero.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    // The fixed eight-byte signature that opens every PNG file.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

// Haversine distance on a sphere of radius 6371 km. The min keeps asin's argument at most 1 when
// rounding pushes sqrt(a) just above it for nearly opposite points.
double MapService::DistanceMetres(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kEarthRadius = 6371000;
    const auto rad = [](double degrees) { return degrees * std::numbers::pi / 180; };
    const double dLat = rad(lat2 - lat1);
    const double dLon = rad(lon2 - lon1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(rad(lat1)) * std::cos(rad(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

MapService::Reply MapService::Tile(const QString& path)
{
    // Zoom is one or two digits and x and y up to seven digits each. Any other form, including a
    // query string or another suffix, gives 404.
    static const QRegularExpression tile(QStringLiteral("^/tile/(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
    const QRegularExpressionMatch m = tile.match(path);
    if (!m.hasMatch())
        return NotFound();
    const int z = m.captured(1).toInt();
    const qint64 x = m.captured(2).toLongLong();
    const qint64 y = m.captured(3).toLongLong();
    // At zoom z there are 2^z tiles per axis. At z = 2, x and y must be 0 to 3, so /tile/2/4/0.png
    // gives 404. Because z is checked first, the shift only ever runs with z <= 19.
    if (z > kMaxZoom || x >= (qint64(1) << z) || y >= (qint64(1) << z))
        return NotFound();
    return {200, "image/png", EncodePng(kTileSize, kTileSize, TilePixels(int(x), int(y)))};
}

MapService::Reply MapService::Geocode(const QList<Place>& places, const QString& path, const QByteArray& rawQuery)
{
    // The query is decoded once for both endpoints. The path must match exactly, so a trailing
    // slash gives 404.
    const QList<QPair<QString, QString>> params = FormDecoder::DecodeUrlEncoded(rawQuery);
    if (path == QLatin1String("/geocoder/search"))
        return Search(places, params);
    if (path == QLatin1String("/geocoder/reverse"))
        return Reverse(places, params);
    return NotFound();
}

} // namespace devservice
