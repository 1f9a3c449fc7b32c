#pragma once

#include <QObject>
#include <QString>

// The object the map page reaches through the web channel ("mapBridge"): the page reads
// where to start and what to draw from, hears what the program asks of the map, and reports
// its own events. The program's side connects to the report signals.
class MapBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tileUrl MEMBER m_tileUrl CONSTANT)
    Q_PROPERTY(double startLatitude MEMBER m_startLatitude CONSTANT)
    Q_PROPERTY(double startLongitude MEMBER m_startLongitude CONSTANT)
    Q_PROPERTY(int startZoom MEMBER m_startZoom CONSTANT)

public:
    MapBridge(const QString& tileUrl, double latitude, double longitude, int zoom, QObject* parent)
        : QObject(parent), m_tileUrl(tileUrl), m_startLatitude(latitude), m_startLongitude(longitude), m_startZoom(zoom)
    {
    }

public slots:
    // Called by the page.
    void pageReady() { emit PageReady(); }
    // The user moved the map; the page does not report the moves the program asked for.
    void mapMoved(double latitude, double longitude) { emit Moved(latitude, longitude); }
    void mapClicked(double latitude, double longitude) { emit ClickedAt(latitude, longitude); }
    // A round of map squares ended; shown: at least one of them could be shown.
    void tilesLoaded(bool shown) { emit TilesLoaded(shown); }

signals:
    // Heard by the page.
    void centerRequested(double latitude, double longitude);
    void redrawRequested();
    void markerRequested(double latitude, double longitude, const QString& title);
    void markersCleared();

    // Reported to the program.
    void PageReady();
    void Moved(double latitude, double longitude);
    void ClickedAt(double latitude, double longitude);
    void TilesLoaded(bool shown);

private:
    QString m_tileUrl;
    double m_startLatitude;
    double m_startLongitude;
    int m_startZoom;
};
