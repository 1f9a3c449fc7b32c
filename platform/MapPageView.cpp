/*
 * Builds a WebEngine view whose page only lets its main frame go to qrc addresses. Load does the
 * rest of the setup: it creates a MapBridge carrying the start values, exposes it on a web channel
 * as "mapBridge", and loads the map page. The bridge's report signals are forwarded to the
 * callbacks in m_events, and the program's requests go out as bridge signals that the page hears
 * through the channel. Load acts once: a second call, or a call after the view is gone, does
 * nothing. Detach clears the callbacks, cuts the forwarding and unhooks the channel; the
 * destructor calls it.
 */
#include "platform/MapPageView.h"

#include "platform/CodeSite.h"
#include "platform/MapBridge.h"

#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

// Outside any namespace, as the resource system wants it.
static void InitMapResources()
{
    // Makes the resources named map available, so that PageUrl can be loaded from them.
    Q_INIT_RESOURCE(map);
}

namespace {

// The map page: it stays on our own page (a link in it never replaces the map) and its
// script messages reach the log.
class MapPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Subframes navigate freely. The main frame may only go to qrc addresses, so a clicked link or
    // a script redirect leaves the map page in place.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return !isMainFrame || url.scheme() == QLatin1String("qrc");
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        // Errors go to the log at critical level and everything else at debug level, each redacted
        // by CodeSite.
        const QString text = QStringLiteral("map page %1:%2: %3").arg(source).arg(line).arg(message);
        if (level == ErrorMessageLevel)
            CodeSite::SendError(text);
        else
            CodeSite::SendMsg(text);
    }
};

} // namespace

MapPageView::MapPageView(QWidget* parent)
{
    InitMapResources();
    m_view = new QWebEngineView(parent);
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    // The page is a child of the view and is destroyed with it.
    m_view->setPage(new MapPage(m_view));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // A grey ground until the squares arrive.
    m_view->page()->setBackgroundColor(QColor(0xC0, 0xC0, 0xC0));
}

MapPageView::~MapPageView()
{
    Detach();
}

QString MapPageView::PageUrl() { return QStringLiteral("qrc:///map/mappage.html"); }

QWidget* MapPageView::Widget() { return m_view; }

void MapPageView::Load(const QString& tileUrl, double latitude, double longitude, int zoom, Events events)
{
    // A set m_bridge means Load has already run; a second pass would make a second bridge and a
    // second channel.
    if (!m_view || m_bridge)
        return;
    m_events = std::move(events);
    m_bridge = new MapBridge(tileUrl, latitude, longitude, zoom, this);
    // Each forwarder checks its callback first, so any of ready, moved, clicked or tilesLoaded may
    // be left empty.
    connect(m_bridge, &MapBridge::PageReady, this, [this] {
        if (m_events.ready)
            m_events.ready();
    });
    connect(m_bridge, &MapBridge::Moved, this, [this](double lat, double lng) {
        if (m_events.moved)
            m_events.moved(lat, lng);
    });
    connect(m_bridge, &MapBridge::ClickedAt, this, [this](double lat, double lng) {
        if (m_events.clicked)
            m_events.clicked(lat, lng);
    });
    connect(m_bridge, &MapBridge::TilesLoaded, this, [this](bool shown) {
        if (m_events.tilesLoaded)
            m_events.tilesLoaded(shown);
    });
    // The channel is set on the page before the load, so it is in place when the page's script
    // starts.
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("mapBridge"), m_bridge);
    m_view->page()->setWebChannel(m_channel);
    m_view->load(QUrl(PageUrl()));
}

void MapPageView::SetCenter(double latitude, double longitude)
{
    // Before Load there is no bridge, and the request is dropped.
    if (m_bridge)
        emit m_bridge->centerRequested(latitude, longitude);
}

void MapPageView::Redraw()
{
    if (m_bridge)
        emit m_bridge->redrawRequested();
}

void MapPageView::AddMarker(double latitude, double longitude, const QString& title)
{
    if (m_bridge)
        emit m_bridge->markerRequested(latitude, longitude, title);
}

void MapPageView::ClearMarkers()
{
    if (m_bridge)
        emit m_bridge->markersCleared();
}

void MapPageView::Detach()
{
    // The bridge stays alive as a child of this object. Once its connections to this object are
    // cut and the page is off the channel, no event and no request crosses. m_view is a QPointer
    // because its parent may already have destroyed it.
    m_events = {};
    if (m_bridge)
        m_bridge->disconnect(this);
    if (m_view && m_view->page())
        m_view->page()->setWebChannel(nullptr);
}
