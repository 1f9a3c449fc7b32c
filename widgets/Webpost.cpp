/*
 * Puts a browser control back on an idle blank page and posts form bodies to a page through it.
 */
#include "widgets/Webpost.h"

#include "platform/Browser.h"

#include <QUrl>

namespace WebPost {

void Reset(IBrowser* browser)
{
    browser->Navigate(QUrl(QStringLiteral("about:blank")));
    browser->Stop();
    browser->SetEnabled(false);
}

void Post(IBrowser* browser, const QString& url, const QString& postText)
{
    // Re-enables a control that Reset disabled.
    browser->SetEnabled(true);
    browser->NavigatePost(QUrl(url), postText.toUtf8(), QByteArrayLiteral("Content-Type"),
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
}

} // namespace WebPost
