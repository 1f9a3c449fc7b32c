/*
 * Turns version strings into an update decision and rewrites the installer address so that it is
 * fetched over https.
 */
#include "app/Updaterules.h"

#include "app/Versionnumber.h"

UpdateAction UpdateRules::Decide(const QString& ownVersion, const QString& currentVersion,
                                 const QString& minVersion)
{
    const auto belowMin = VersionNumber::Compare(ownVersion, minVersion);
    // The minimum is checked first so Force wins: own 1.2 with minimum 1.3 and current 1.4 forces,
    // while own 1.3 only asks.
    if (belowMin && *belowMin < 0)
        return UpdateAction::Force;
    const auto belowCurrent = VersionNumber::Compare(ownVersion, currentVersion);
    if (belowCurrent && *belowCurrent < 0)
        return UpdateAction::Ask;
    return UpdateAction::None;
}

QUrl UpdateRules::InstallerUrl(const QString& downloadUrl, const QString& plainHost, const QString& secureHost)
{
    QUrl url(downloadUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    if (scheme == QLatin1String("http") && !plainHost.isEmpty() && !secureHost.isEmpty()) {
        const QUrl plain(QStringLiteral("http://") + plainHost);
        const QUrl secure(QStringLiteral("https://") + secureHost);
        if (plain.isValid() && secure.isValid() && !secure.host().isEmpty()
            && plain.host().compare(url.host(), Qt::CaseInsensitive) == 0 && plain.port(80) == url.port(80)) {
            url.setHost(secure.host());
            url.setPort(secure.port());
        }
    }
    url.setScheme(QStringLiteral("https"));
    url.setUserInfo(QString());
    return url;
}
