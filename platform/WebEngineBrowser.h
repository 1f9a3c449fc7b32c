#pragma once

#include "platform/Browser.h"

#include <QWebEngineView>

// The browser control on Qt WebEngine.
class WebEngineBrowser : public QWebEngineView, public IBrowser
{
    Q_OBJECT

public:
    explicit WebEngineBrowser(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void Navigate(const QUrl& url) override;
    void NavigatePost(const QUrl& url, const QByteArray& body, const QByteArray& headerName,
                      const QByteArray& headerValue) override;
    void Stop() override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
};
