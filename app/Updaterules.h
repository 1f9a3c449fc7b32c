#pragma once

#include <QString>
#include <QUrl>

// What the version check decides, apart from any window.
enum class UpdateAction
{
    None,  // go on with the start
    Ask,   // a newer version exists: ask the user
    Force, // below the oldest version the service accepts: update at once
};

class UpdateRules
{
public:
    // Below minVersion forces the update; below currentVersion asks; a version that does
    // not parse never leads to an update.
    static UpdateAction Decide(const QString& ownVersion, const QString& currentVersion,
                               const QString& minVersion);
    // The installer is only ever fetched over https: the download address with its scheme
    // made https (path and query kept). An address on plainHost ("host" or "host:port",
    // the main host as reached over plain http) moves to secureHost, where the same host
    // answers https; any other keeps its host and port. Empty when the address is not an
    // http or https URL with a host.
    static QUrl InstallerUrl(const QString& downloadUrl, const QString& plainHost = QString(),
                             const QString& secureHost = QString());
};
