#pragma once

#include <QString>

#include <functional>

class IBrowser;
class QWidget;

// The map page as the web engine runs it: our own page, told where to start and what to
// draw, reporting its own events. The program's side of the map (WebEngineMapView) keeps the
// centre and decides what reaches the program.
class IMapPage
{
public:
    struct Events
    {
        std::function<void()> ready;
        std::function<void(double latitude, double longitude)> moved;
        std::function<void(double latitude, double longitude)> clicked;
        // A round of map squares ended; shown: at least one of them could be shown.
        std::function<void(bool shown)> tilesLoaded;
    };

    virtual ~IMapPage() = default;

    // The widget to lay out; owned by the parent the page was made with.
    virtual QWidget* Widget() = 0;
    // Loads the page at this centre and zoom, its squares from the tile address template.
    virtual void Load(const QString& tileUrl, double latitude, double longitude, int zoom, Events events) = 0;
    virtual void SetCenter(double latitude, double longitude) = 0;
    virtual void Redraw() = 0;
    virtual void AddMarker(double latitude, double longitude, const QString& title) = 0;
    virtual void ClearMarkers() = 0;
    // No event reaches the program any more and the page no longer hears it.
    virtual void Detach() = 0;
};

// What the web engine module (libquillon_webengine.so beside the program) makes. The program
// loads it when it needs its first web view, not at start: Qt WebEngine, once loaded, sets
// itself up inside the application's start (an OpenGL context among it), and the login
// window shows no web page.
struct WebEngineParts
{
    // caFile: the deployment's CA file, which the browser's pages trust besides the
    // engine's own authorities (see BrowserFactory::Create).
    IBrowser* (*createBrowser)(QWidget* parent, const QString& caFile);
    IMapPage* (*createMapPage)(QWidget* parent);
};

// The module's one export: the parts, with the engine set up for them. GUI thread only.
#define QUILLON_WEBENGINE_ENTRY "QuillonWebEngineParts"
extern "C" const WebEngineParts* QuillonWebEngineParts();
