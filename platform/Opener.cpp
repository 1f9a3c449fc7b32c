/*
 * Holds a pointer to an installed IOpener and falls back to a DesktopOpener made on first use and
 * kept for the life of the process. OpenWebUrl parses the text and refuses, with a logged warning,
 * anything IsWebUrl rejects before the opener sees it.
 */
#include "platform/Opener.h"

#include "platform/CodeSite.h"
#include "platform/DesktopOpener.h"

namespace {
IOpener*& Installed()
{
    static IOpener* installed = nullptr;
    return installed;
}

IOpener* Default()
{
    static DesktopOpener desktop;
    return &desktop;
}
} // namespace

IOpener* Opener::Instance()
{
    return Installed() ? Installed() : Default();
}

IOpener* Opener::SetInstance(IOpener* opener)
{
    IOpener* previous = Installed();
    Installed() = opener;
    return previous;
}

bool Opener::IsWebUrl(const QUrl& url)
{
    // An unparsable or relative address, or one without a host such as a mailto address, is
    // refused before the scheme is looked at.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool Opener::OpenWebUrl(const QString& address)
{
    CodeSiteMethod method("Opener::OpenWebUrl");
    const QUrl url(address);
    if (!IsWebUrl(url)) {
        CodeSite::SendWarning(QStringLiteral("refused to open a non-web address"));
        return false;
    }
    return Instance()->OpenUrl(url);
}

bool Opener::OpenFolder(const QString& path)
{
    CodeSiteMethod method("Opener::OpenFolder");
    return Instance()->OpenFolder(path);
}
