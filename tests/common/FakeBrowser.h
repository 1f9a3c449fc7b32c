/*
 * Gives the window tests a browser control that records each navigation as a Visit and counts its
 * stops. It also gives a scope that makes the browser factory build that fake while the scope
 * lives, and reinstalls the earlier factory when it ends.
 */
#pragma once

#include "platform/Browser.h"

#include <QList>
#include <QWidget>

// A browser control that only records what the windows ask of it.
class FakeBrowser : public QWidget, public IBrowser
{
public:
    struct Visit
    {
        QUrl url;
        bool post = false;
        QByteArray body;
        QByteArray headerName;
        QByteArray headerValue;
    };

    explicit FakeBrowser(QWidget* parent) : QWidget(parent) {}

    QWidget* Widget() override { return this; }
    void Navigate(const QUrl& url) override { visits.append({url, false, {}, {}, {}}); }
    void NavigatePost(const QUrl& url, const QByteArray& body, const QByteArray& headerName,
                      const QByteArray& headerValue) override
    {
        visits.append({url, true, body, headerName, headerValue});
    }
    void Stop() override { ++stops; }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    bool IsEnabled() const override { return isEnabled(); }

    QList<Visit> visits;
    int stops = 0;
};

// Installs FakeBrowser as the browser of every web window made while it lives.
class FakeBrowserScope
{
public:
    FakeBrowserScope()
    {
        // The value SetFactory returns is kept here and handed back to it by the destructor.
        m_previous = BrowserFactory::SetFactory([](QWidget* parent) { return new FakeBrowser(parent); });
    }
    ~FakeBrowserScope() { BrowserFactory::SetFactory(m_previous); }

    // A static_cast with no type check: pass only a browser made while a scope was installed.
    static FakeBrowser* Of(IBrowser* browser) { return static_cast<FakeBrowser*>(browser); }

private:
    BrowserFactory::Function m_previous;
};
