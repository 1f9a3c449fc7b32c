#include "platform/WebEngineBrowser.h"

#include "platform/CertificateTrust.h"
#include "platform/CodeSite.h"

#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>

WebEngineBrowser::WebEngineBrowser(QWidget* parent, const QString& caFile) : QWebEngineView(parent), m_caFile(caFile)
{
    connect(page(), &QWebEnginePage::certificateError, this, &WebEngineBrowser::OnCertificateError);
}

// The engine trusts the system's authorities only, while the service's pages may come under
// the deployment's own CA, which the program's requests trust. Only an unknown authority is
// overlooked, and only for a chain that verifies against the CA file for the page's host: the
// engine reports just the gravest error of a certificate, so an unknown authority may hide a
// wrong host or date, which the check looks at again. Any other error stays refused, and so
// does one the engine will not let pass.
void WebEngineBrowser::OnCertificateError(QWebEngineCertificateError error)
{
    CodeSiteMethod method("WebEngineBrowser::OnCertificateError");
    const QString host = error.url().host(QUrl::EncodeUnicode);
    QString reason = error.description();
    if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid && error.isOverridable()) {
        QList<QByteArray> chain;
        for (const QSslCertificate& certificate : error.certificateChain())
            chain.append(certificate.toDer());
        if (CertificateTrust::ChainsToCaFile(m_caFile, chain, host, &reason)) {
            CodeSite::Send(QStringLiteral("certificate of the CA file accepted for"), host);
            error.acceptCertificate();
            return;
        }
    }
    CodeSite::SendWarning(QStringLiteral("WebEngineBrowser: certificate refused for %1: %2").arg(host, reason));
    error.rejectCertificate();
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
