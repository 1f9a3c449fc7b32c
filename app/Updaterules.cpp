#include "Updaterules.h"

#include "Versionnumber.h"

UpdateAction UpdateRules::Decide(const QString& ownVersion, const QString& currentVersion,
                                 const QString& minVersion)
{
    const auto belowMin = VersionNumber::Compare(ownVersion, minVersion);
    if (belowMin && *belowMin < 0)
        return UpdateAction::Force;
    const auto belowCurrent = VersionNumber::Compare(ownVersion, currentVersion);
    if (belowCurrent && *belowCurrent < 0)
        return UpdateAction::Ask;
    return UpdateAction::None;
}

QUrl UpdateRules::InstallerUrl(const QString& downloadUrl)
{
    QUrl url(downloadUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    url.setScheme(QStringLiteral("https"));
    url.setUserInfo(QString());
    return url;
}
