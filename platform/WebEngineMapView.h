#pragma once

#include "MapView.h"

#include <QPointer>
#include <QWebEngineView>

class MapBridge;
class QWebChannel;

// The map on Qt WebEngine: our own page (resources/map, with Leaflet) loaded from the
// program's resources, talking to the program through a web channel. Values travel to the
// page as the channel's JSON, never as script text.
class WebEngineMapView : public IMapView
{
    Q_OBJECT

public:
    explicit WebEngineMapView(QWidget* parent);
    ~WebEngineMapView() override;

    QWidget* Widget() override;
    void Activate(double latitude, double longitude, int zoom, const QString& tileUrl) override;
    bool IsActive() const override { return m_active; }
    double CenterLatitude() const override { return m_latitude; }
    double CenterLongitude() const override { return m_longitude; }
    void SetCenter(double latitude, double longitude) override;
    void DoMap() override;
    void AddMarker(double latitude, double longitude, const QString& title) override;
    void ClearMarkers() override;
    void Detach() override;

    // The view the page runs in (tests run script in it).
    QWebEngineView* View() const { return m_view; }

    // Where the page comes from.
    static QString PageUrl();

private:
    void OnPageReady();
    void OnMoved(double latitude, double longitude);
    void OnClicked(double latitude, double longitude);
    void OnTilesLoaded(bool shown);

    QPointer<QWebEngineView> m_view;
    QWebChannel* m_channel = nullptr;
    MapBridge* m_bridge = nullptr;
    double m_latitude = 0;
    double m_longitude = 0;
    bool m_active = false;
    bool m_attached = true;
    bool m_loadedOnce = false;
    bool m_unavailable = false;
};
