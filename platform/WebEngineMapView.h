#pragma once

#include "platform/MapView.h"

#include <memory>

class IMapPage;

// The map on Qt WebEngine, the program's side: the centre as last set or reported, and which
// of the page's events reach the program. The page itself runs in the web engine module.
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

private:
    void OnPageReady();
    void OnMoved(double latitude, double longitude);
    void OnClicked(double latitude, double longitude);
    void OnTilesLoaded(bool shown);

    std::unique_ptr<IMapPage> m_page;
    double m_latitude = 0;
    double m_longitude = 0;
    bool m_active = false;
    bool m_attached = true;
    bool m_loadedOnce = false;
    bool m_unavailable = false;
};
