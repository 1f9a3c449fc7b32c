#pragma once

#include "devservice/ServiceData.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The map services the location picker uses, for tests and the demo: map tiles and a
// geocoder of the Nominatim kind over the places of the data file.
namespace devservice {

class MapService
{
public:
    // One answer: HTTP status, content type and body.
    struct Reply
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };

    // GET /tile/{z}/{x}/{y}.png: a 256 x 256 PNG of an empty map square; 404 for a path of
    // another form or a square outside the zoom level.
    static Reply Tile(const QString& path);
    // GET /geocoder/search?q=...&limit=N and /geocoder/reverse?lat=...&lon=...: a JSON
    // array of the places whose name or address holds every word of q (in data order, at
    // most limit, default 10), or the JSON object of the nearest place within
    // kReverseRadiusMetres ({"error": "Unable to geocode"} when none is that near). 404
    // for another path, 400 for a reverse lookup without a readable point.
    static Reply Geocode(const QList<Place>& places, const QString& path, const QByteArray& rawQuery);

    static constexpr double kReverseRadiusMetres = 1500;

    // The PNG file of a plain image of width x height pixels, one RGB triple a pixel.
    static QByteArray EncodePng(int width, int height, const QByteArray& rgb);
    static double DistanceMetres(double lat1, double lon1, double lat2, double lon2);
};

} // namespace devservice
