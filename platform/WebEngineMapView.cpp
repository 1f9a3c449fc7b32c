/*
 * Keeps the program's side of a map whose page comes from WebEngineModule, either the loaded
 * engine's page or a blank one. Activate loads the page once and hands it callbacks that capture
 * this view. The page's ready, move, click and tile events come back through those callbacks and
 * leave as the view's signals. After Detach, which the destructor also calls, commands are dropped
 * and late events ignored, since m_attached never turns true again.
 */
#include "platform/WebEngineMapView.h"

#include "platform/CodeSite.h"
#include "platform/WebEngineModule.h"
#include "platform/WebEngineParts.h"

#include <QWidget>

WebEngineMapView::WebEngineMapView(QWidget* parent) : IMapView(parent), m_page(WebEngineModule::CreateMapPage(parent))
{
}

WebEngineMapView::~WebEngineMapView()
{
    // Detaches before m_page is destroyed with the members, so no page event reaches callbacks
    // that hold this view.
    Detach();
}

QWidget* WebEngineMapView::Widget() { return m_page->Widget(); }

void WebEngineMapView::Activate(double latitude, double longitude, int zoom, const QString& tileUrl)
{
    CodeSiteMethod method("WebEngineMapView::Activate");
    // A page without a widget is never loaded, and a second Activate changes nothing.
    if (!m_page->Widget() || m_active)
        return;
    m_latitude = latitude;
    m_longitude = longitude;
    IMapPage::Events events;
    events.ready = [this] { OnPageReady(); };
    events.moved = [this](double lat, double lng) { OnMoved(lat, lng); };
    events.clicked = [this](double lat, double lng) { OnClicked(lat, lng); };
    events.tilesLoaded = [this](bool shown) { OnTilesLoaded(shown); };
    m_active = true;
    m_page->Load(tileUrl, latitude, longitude, zoom, std::move(events));
}

void WebEngineMapView::SetCenter(double latitude, double longitude)
{
    if (!m_attached)
        return;
    m_latitude = latitude;
    m_longitude = longitude;
    m_page->SetCenter(latitude, longitude);
}

void WebEngineMapView::DoMap()
{
    if (m_attached)
        m_page->Redraw();
}

void WebEngineMapView::AddMarker(double latitude, double longitude, const QString& title)
{
    if (m_attached)
        m_page->AddMarker(latitude, longitude, title);
}

void WebEngineMapView::ClearMarkers()
{
    if (m_attached)
        m_page->ClearMarkers();
}

void WebEngineMapView::Detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    m_page->Detach();
}

void WebEngineMapView::OnPageReady()
{
    if (!m_attached)
        return;
    // True only for the first ready event after construction; later loads report false.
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
    // Only changes are reported: m_unavailable starts false, so a round with shown false emits
    // MapUnavailable(true) once, and the next round with shown true emits false.
    if (!m_attached || m_unavailable == !shown)
        return;
    m_unavailable = !shown;
    CodeSite::SendMsg(m_unavailable ? QStringLiteral("WebEngineMapView: no map square could be loaded")
                                    : QStringLiteral("WebEngineMapView: map squares load again"));
    emit MapUnavailable(m_unavailable);
}
