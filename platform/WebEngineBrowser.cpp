#include "platform/WebEngineBrowser.h"

#include "platform/CodeSite.h"

#include <QWebEngineHttpRequest>

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : QWebEngineView(parent)
{
}

void WebEngineBrowser::Navigate(const QUrl& url)
{
    CodeSiteMethod method("WebEngineBrowser::Navigate");
    CodeSite::Send(QStringLiteral("url"), url.toString());
    load(url);
}

void WebEngineBrowser::NavigatePost(const QUrl& url, const QByteArray& body, const QByteArray& headerName,
                                    const QByteArray& headerValue)
{
    CodeSiteMethod method("WebEngineBrowser::NavigatePost");
    CodeSite::Send(QStringLiteral("url"), url.toString());
    QWebEngineHttpRequest request(url, QWebEngineHttpRequest::Post);
    request.setPostData(body);
    request.setHeader(headerName, headerValue);
    load(request);
}

void WebEngineBrowser::Stop()
{
    stop();
}

void WebEngineBrowser::SetEnabled(bool enabled)
{
    setEnabled(enabled);
}

bool WebEngineBrowser::IsEnabled() const
{
    return isEnabled();
}
