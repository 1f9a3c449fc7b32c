#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The road map the location picker shows: a centre that the program sets and reads,
// markers, and the events of the page (loaded, centre moved, clicked). The window talks to
// the map only through this interface, so tests can put a recording map in its place.
class IMapView : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IMapView() override = default;

    // The widget to lay out; owned by the parent the map was made with.
    virtual QWidget* Widget() = 0;
    // Loads the map page at this centre and zoom level, its squares from the tile address
    // template ("{z}", "{x}", "{y}"); AfterPageLoaded follows once the page stands.
    virtual void Activate(double latitude, double longitude, int zoom, const QString& tileUrl) = 0;
    virtual bool IsActive() const = 0;
    // The centre as last set or last reported by the page.
    virtual double CenterLatitude() const = 0;
    virtual double CenterLongitude() const = 0;
    virtual void SetCenter(double latitude, double longitude) = 0;
    // Redraws the map at its current settings.
    virtual void DoMap() = 0;
    virtual void AddMarker(double latitude, double longitude, const QString& title) = 0;
    virtual void ClearMarkers() = 0;
    // From now on no event reaches the program and nothing more is sent to the page.
    virtual void Detach() = 0;

signals:
    // first: the first load of the page since Activate.
    void AfterPageLoaded(bool first);
    // The user moved the map (a drag, a zoom). The program's own moves (SetCenter, DoMap)
    // report nothing: the page would report its view's centre, which stands on whole pixels,
    // instead of the point the program set.
    void CenterChanged(double latitude, double longitude);
    void Clicked(double latitude, double longitude);
    // The map's squares could not be loaded (true: none of a round came; the map stays
    // grey), or came again (false). Sent on each change only.
    void MapUnavailable(bool unavailable);
};

// Makes the maps of the location picker: a Qt WebEngine page unless a test has installed a
// factory of its own.
class MapViewFactory
{
public:
    using Function = std::function<IMapView*(QWidget* parent)>;

    static IMapView* Create(QWidget* parent);
    // Replaces the factory (an empty function restores the default) and returns the old one.
    static Function SetFactory(Function factory);
};
