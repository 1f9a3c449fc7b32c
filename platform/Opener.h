#pragma once

#include <QString>
#include <QUrl>

// Hands web pages and folders to the desktop (the user's browser and file manager).
class IOpener
{
public:
    virtual ~IOpener() = default;
    virtual bool OpenUrl(const QUrl& url) = 0;
    virtual bool OpenFolder(const QString& path) = 0;
};

// The program's one opener. Addresses that come from the service go through OpenWebUrl,
// which lets only http and https pages through: a reply must not be able to start a local
// file, a script or any other handler the desktop knows.
class Opener
{
public:
    // The installed opener; a DesktopOpener unless a test has installed another.
    static IOpener* Instance();
    // Installs an opener (not owned; null restores the default) and returns the old one.
    static IOpener* SetInstance(IOpener* opener);

    // True for an absolute http or https address with a host.
    static bool IsWebUrl(const QUrl& url);
    // Opens the address when IsWebUrl holds for it; false otherwise or when the desktop fails.
    static bool OpenWebUrl(const QString& address);
    static bool OpenFolder(const QString& path);
};
