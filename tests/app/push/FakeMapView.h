/*
 * Replaces the location picker's map widget with one that records each call made on it and lets a
 * test raise the page's signals itself. FakeMapScope installs a factory in MapViewFactory for its
 * lifetime, builds a FakeMapView for each request and keeps the newest in last. Its destructor
 * puts back the factory it found, so nested scopes restore correctly only when they end in reverse
 * order. Activate sets both the starting point and the centre; SetCenter and UserPans move only
 * the centre.
 */
#pragma once

#include "platform/MapView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// A map that records what the location picker asks of it; the test plays the page's part
// (loaded, clicked, moved).
class FakeMapView : public IMapView
{
public:
    struct Marker
    {
        double latitude;
        double longitude;
        QString title;
    };

    explicit FakeMapView(QWidget* parent) : IMapView(parent), m_widget(new QWidget(parent)) {}

    QWidget* Widget() override { return m_widget; }
    void Activate(double latitude, double longitude, int zoom, const QString& tileUrl) override
    {
        active = true;
        latitudeAt = latitude;
        longitudeAt = longitude;
        zoomAt = zoom;
        tiles = tileUrl;
        // The centre starts at the activation point, so CenterLatitude reads the start before any
        // pan.
        centreLatitude = latitude;
        centreLongitude = longitude;
    }
    bool IsActive() const override { return active; }
    double CenterLatitude() const override { return centreLatitude; }
    double CenterLongitude() const override { return centreLongitude; }
    void SetCenter(double latitude, double longitude) override
    {
        centreLatitude = latitude;
        centreLongitude = longitude;
    }
    // Counts redraw requests instead of drawing.
    void DoMap() override { ++redraws; }
    void AddMarker(double latitude, double longitude, const QString& title) override
    {
        markers.append({latitude, longitude, title});
    }
    void ClearMarkers() override { markers.clear(); }
    void Detach() override { detached = true; }

    // What the page reports.
    void PageLoaded(bool first = true) { emit AfterPageLoaded(first); }
    void UserClicks(double latitude, double longitude) { emit Clicked(latitude, longitude); }
    // The centre is stored before the signal, so a handler that reads CenterLatitude sees the new
    // value.
    void UserPans(double latitude, double longitude)
    {
        centreLatitude = latitude;
        centreLongitude = longitude;
        emit CenterChanged(latitude, longitude);
    }

    bool active = false;
    double latitudeAt = 0, longitudeAt = 0;
    int zoomAt = 0;
    QString tiles;
    double centreLatitude = 0, centreLongitude = 0;
    int redraws = 0;
    QList<Marker> markers;
    bool detached = false;

private:
    QWidget* m_widget;
};

// Puts a FakeMapView in every location picker made while it lives; last is the newest.
class FakeMapScope
{
public:
    FakeMapScope()
    {
        // SetFactory returns the factory it replaces, kept in m_old for the destructor.
        m_old = MapViewFactory::SetFactory([this](QWidget* parent) {
            auto* map = new FakeMapView(parent);
            last = map;
            return map;
        });
    }
    ~FakeMapScope() { MapViewFactory::SetFactory(m_old); }
    // Copies are deleted because each copy would restore m_old again.
    FakeMapScope(const FakeMapScope&) = delete;
    FakeMapScope& operator=(const FakeMapScope&) = delete;

    // QPointer becomes null when the map is deleted, so a freed picker's map never leaves a
    // dangling pointer.
    QPointer<FakeMapView> last;

private:
    MapViewFactory::Function m_old;
};
