#include "WebEngineMapView.h"

#include "CodeSite.h"
#include "MapBridge.h"

#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

// Outside any namespace, as the resource system wants it.
static void InitMapResources()
{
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
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return !isMainFrame || url.scheme() == QLatin1String("qrc");
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        const QString text = QStringLiteral("map page %1:%2: %3").arg(source).arg(line).arg(message);
        if (level == ErrorMessageLevel)
            CodeSite::SendError(text);
        else
            CodeSite::SendMsg(text);
    }
};

} // namespace

WebEngineMapView::WebEngineMapView(QWidget* parent) : IMapView(parent)
{
    InitMapResources();
    m_view = new QWebEngineView(parent);
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    m_view->setPage(new MapPage(m_view));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // A grey ground until the squares arrive.
    m_view->page()->setBackgroundColor(QColor(0xC0, 0xC0, 0xC0));
}

WebEngineMapView::~WebEngineMapView()
{
    Detach();
}

QString WebEngineMapView::PageUrl() { return QStringLiteral("qrc:///map/mappage.html"); }

QWidget* WebEngineMapView::Widget() { return m_view; }

void WebEngineMapView::Activate(double latitude, double longitude, int zoom, const QString& tileUrl)
{
    CodeSiteMethod method("WebEngineMapView::Activate");
    if (!m_view || m_active)
        return;
    m_latitude = latitude;
    m_longitude = longitude;
    m_bridge = new MapBridge(tileUrl, latitude, longitude, zoom, this);
    connect(m_bridge, &MapBridge::PageReady, this, &WebEngineMapView::OnPageReady);
    connect(m_bridge, &MapBridge::Moved, this, &WebEngineMapView::OnMoved);
    connect(m_bridge, &MapBridge::ClickedAt, this, &WebEngineMapView::OnClicked);
    connect(m_bridge, &MapBridge::TilesLoaded, this, &WebEngineMapView::OnTilesLoaded);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("mapBridge"), m_bridge);
    m_view->page()->setWebChannel(m_channel);
    m_active = true;
    m_view->load(QUrl(PageUrl()));
}

void WebEngineMapView::SetCenter(double latitude, double longitude)
{
    if (!m_attached)
        return;
    m_latitude = latitude;
    m_longitude = longitude;
    if (m_bridge)
        emit m_bridge->centerRequested(latitude, longitude);
}

void WebEngineMapView::DoMap()
{
    if (m_attached && m_bridge)
        emit m_bridge->redrawRequested();
}

void WebEngineMapView::AddMarker(double latitude, double longitude, const QString& title)
{
    if (m_attached && m_bridge)
        emit m_bridge->markerRequested(latitude, longitude, title);
}

void WebEngineMapView::ClearMarkers()
{
    if (m_attached && m_bridge)
        emit m_bridge->markersCleared();
}

void WebEngineMapView::Detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    if (m_bridge)
        m_bridge->disconnect(this);
    if (m_view && m_view->page())
        m_view->page()->setWebChannel(nullptr);
}

void WebEngineMapView::OnPageReady()
{
    if (!m_attached)
        return;
    const bool first = !m_loadedOnce;
    m_loadedOnce = true;
    emit AfterPageLoaded(first);
}

void WebEngineMapView::OnMoved(double latitude, double longitude)
{
    if (!m_attached)
        return;
    m_latitude = latitude;
    m_longitude = longitude;
    emit CenterChanged(latitude, longitude);
}

void WebEngineMapView::OnClicked(double latitude, double longitude)
{
    if (m_attached)
        emit Clicked(latitude, longitude);
}

void WebEngineMapView::OnTilesLoaded(bool shown)
{
    if (!m_attached || m_unavailable == !shown)
        return;
    m_unavailable = !shown;
    CodeSite::SendMsg(m_unavailable ? QStringLiteral("WebEngineMapView: no map square could be loaded")
                                    : QStringLiteral("WebEngineMapView: map squares load again"));
    emit MapUnavailable(m_unavailable);
}
