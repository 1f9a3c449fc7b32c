/*
 * Opens targets through QDesktopServices after its own checks. A web address must pass
 * Opener::IsWebUrl. A folder must be a non-empty path naming an existing directory, and it is
 * handed over as an absolute file URL.
 */
#include "platform/DesktopOpener.h"

#include "platform/CodeSite.h"

#include <QDesktopServices>
#include <QFileInfo>

bool DesktopOpener::OpenUrl(const QUrl& url)
{
    CodeSiteMethod method("DesktopOpener::OpenUrl");
    if (!Opener::IsWebUrl(url)) {
        CodeSite::SendWarning(QStringLiteral("refused to open a non-web address"));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool DesktopOpener::OpenFolder(const QString& path)
{
    CodeSiteMethod method("DesktopOpener::OpenFolder");
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
