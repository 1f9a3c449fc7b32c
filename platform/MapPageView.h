#pragma once

#include "platform/WebEngineParts.h"

#include <QObject>
#include <QPointer>

class MapBridge;
class QWebChannel;
class QWebEngineView;

// The map page on Qt WebEngine: our own page (resources/map, with Leaflet) loaded from the
// module's resources, talking to the program through a web channel. Values travel to the
// page as the channel's JSON, never as script text.
class MapPageView : public QObject, public IMapPage
{
    Q_OBJECT

public:
    explicit MapPageView(QWidget* parent);
    ~MapPageView() override;

    QWidget* Widget() override;
    void Load(const QString& tileUrl, double latitude, double longitude, int zoom, Events events) override;
    void SetCenter(double latitude, double longitude) override;
    void Redraw() override;
    void AddMarker(double latitude, double longitude, const QString& title) override;
    void ClearMarkers() override;
    void Detach() override;

    // Where the page comes from.
    static QString PageUrl();

private:
    QPointer<QWebEngineView> m_view;
    QWebChannel* m_channel = nullptr;
    MapBridge* m_bridge = nullptr;
    Events m_events;
};
