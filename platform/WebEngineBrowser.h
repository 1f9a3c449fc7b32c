/*
 * A browser control that is itself a QWebEngineView: each interface call maps onto the view, and
 * its page's certificate errors are judged against m_caFile.
 */
#pragma once

#include "platform/Browser.h"

#include <QString>
#include <QWebEngineView>

class QWebEngineCertificateError;

// The browser control on Qt WebEngine.
class WebEngineBrowser : public QWebEngineView, public IBrowser
{
    Q_OBJECT

public:
    // caFile: the deployment's CA file (empty: none), see BrowserFactory::Create.
    explicit WebEngineBrowser(QWidget* parent, const QString& caFile);

    // The view is its own widget, so callers embed this object directly.
    QWidget* Widget() override { return this; }
    void Navigate(const QUrl& url) override;
    void NavigatePost(const QUrl& url, const QByteArray& body, const QByteArray& headerName,
                      const QByteArray& headerValue) override;
    void Stop() override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;

private:
    // Every path accepts or rejects the error.
    void OnCertificateError(QWebEngineCertificateError error);

    QString m_caFile;
};
