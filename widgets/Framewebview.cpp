/*
 * Shows one browser widget filling the frame edge to edge. Each account page is the service's home
 * URL from ModuleSelector followed by a fixed path, posted through WebPost together with the
 * account's form text; ResetPage goes through WebPost as well.
 */
#include "widgets/Framewebview.h"

#include "platform/Browser.h"
#include "platform/CodeSite.h"
#include "service/Deployment.h"
#include "service/Moduleselector.h"
#include "widgets/Webpost.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

TFrameWebview::TFrameWebview(QWidget* owner)
    : QFrame(owner), m_browser(BrowserFactory::Create(this, Deployment::CaFile()))
{
    CodeSiteMethod method("TFrameWebview::TFrameWebview");
    setObjectName(QStringLiteral("FrameWebview"));
    // Initial size only; docking replaces it with the panel's bounds.
    resize(426, 587);
    m_browser->Widget()->setObjectName(QStringLiteral("CppWeb"));
    auto* layout = new QVBoxLayout(this);
    // Zero margins so the browser covers the whole frame.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser->Widget());
}

QString TFrameWebview::AccountPostText(const QString& usercode, const QString& userid)
{
    // Encoding each value keeps a "&" or "=" inside it from splitting the fields: usercode "a&b"
    // and userid "7" give "usercode=a%26b&userid=7".
    return QStringLiteral("usercode=%1&userid=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(usercode)),
             QString::fromLatin1(QUrl::toPercentEncoding(userid)));
}

void TFrameWebview::ResetPage()
{
    CodeSiteMethod method("TFrameWebview::ResetPage");
    WebPost::Reset(m_browser);
}

void TFrameWebview::NavigatePost(const QString& url, const QString& postText)
{
    CodeSiteMethod method("TFrameWebview::NavigatePost");
    WebPost::Post(m_browser, url, postText);
}

void TFrameWebview::LoadAccountPage(const QString& path, const QString& usercode, const QString& userid)
{
    // The home URL is read on every load and the path is appended as it is, e.g. home URL +
    // "/appweb/msglist.html".
    NavigatePost(ModuleSelector().GetHomeUrl() + path, AccountPostText(usercode, userid));
}

void TFrameWebview::LoadMsgList(const QString& usercode, const QString& userid)
{
    CodeSiteMethod method("TFrameWebview::LoadMsgList");
    LoadAccountPage(QStringLiteral("/appweb/msglist.html"), usercode, userid);
}

void TFrameWebview::LoadOrderList(const QString& usercode, const QString& userid)
{
    CodeSiteMethod method("TFrameWebview::LoadOrderList");
    LoadAccountPage(QStringLiteral("/appweb/orderlist.html"), usercode, userid);
}

void TFrameWebview::LoadMyUser(const QString& usercode, const QString& userid)
{
    CodeSiteMethod method("TFrameWebview::LoadMyUser");
    LoadAccountPage(QStringLiteral("/appweb/myuser.html"), usercode, userid);
}

void TFrameWebview::LoadMyInfo(const QString& usercode, const QString& userid)
{
    CodeSiteMethod method("TFrameWebview::LoadMyInfo");
    LoadAccountPage(QStringLiteral("/appweb/myinfo.html"), usercode, userid);
}
