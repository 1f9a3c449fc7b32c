#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The browser control that the web windows embed. The windows talk to it only through
// this interface, so tests can put a recording browser in its place.
class IBrowser
{
public:
    virtual ~IBrowser() = default;

    // The widget to lay out; it is the browser object itself and is owned by its parent.
    virtual QWidget* Widget() = 0;
    virtual void Navigate(const QUrl& url) = 0;
    // Navigates with a POST request carrying the body and one extra request header.
    virtual void NavigatePost(const QUrl& url, const QByteArray& body, const QByteArray& headerName,
                              const QByteArray& headerValue) = 0;
    virtual void Stop() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
};

// Makes the browser controls of the web windows: a Qt WebEngine view unless a test has
// installed a factory of its own.
class BrowserFactory
{
public:
    using Function = std::function<IBrowser*(QWidget* parent)>;

    // caFile: the deployment's CA file (empty: none). A page whose certificate chains to it
    // shows, as the program's own requests to the same host go through; no other
    // certificate error is overlooked.
    static IBrowser* Create(QWidget* parent, const QString& caFile);
    // Replaces the factory (an empty function restores the default) and returns the old one.
    static Function SetFactory(Function factory);
    // Starts loading the web engine on a worker thread, for the browsers to come; nothing
    // while a factory of a test's stands in.
    static void LoadInBackground();
};
