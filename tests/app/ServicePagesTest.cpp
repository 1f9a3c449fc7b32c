// The service's own pages in the real web engine over the service's TLS, as a deployment
// with a CA of its own runs them: the devservice serves the build's test certificate, the
// deployment file names the test CA, as the demo's does.
#include "app/Frmweb.h"
#include "app/Quilpostmain.h"
#include "devservice/DevService.h"
#include "platform/Browser.h"
#include "tests/common/EventWait.h"
#include "tests/common/GuiTestBase.h"
#include "widgets/Framewebview.h"
#include "widgets/Picturebutton.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The title of every page of the service.
const QString kServicePageTitle = QStringLiteral("퀼론");

// A web window's view, watched through the engine's signals by name (this program links no
// Qt WebEngine of its own).
struct WatchedView
{
    explicit WatchedView(IBrowser* browser) : view(browser->Widget()), loaded(view, SIGNAL(loadFinished(bool))) {}

    bool Failed() const
    {
        return std::any_of(loaded.begin(), loaded.end(), [](const QList<QVariant>& load) { return !load[0].toBool(); });
    }
    bool ShowsServicePage() const { return view->property("title").toString() == kServicePageTitle; }
    // Ends when the service's page is shown or a load failed (the engine's error page).
    bool WaitForPageOrFailure() const
    {
        return QTest::qWaitFor([this] { return ShowsServicePage() || Failed(); }, kEventWaitMs);
    }

    QWidget* view;
    QSignalSpy loaded;
};

class ServicePages : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        BrowserFactory::SetFactory({}); // the program's own browser from the web engine module
    }
};

TEST_F(ServicePages, SendHistoryLoadsUnderTheDeploymentsCa)
{
    ASSERT_TRUE(StartLoggedIn(QuietDemo()));
    QTest::mouseClick(Control<PictureButton>("ImagePayResult"), Qt::LeftButton);
    TFrameWebview* frame = main->m_frameDockManager.Webview();
    ASSERT_NE(frame, nullptr);
    WatchedView page(frame->Browser());
    ASSERT_TRUE(page.loaded.isValid()) << "the web engine module was not loaded";

    ASSERT_TRUE(page.WaitForPageOrFailure());
    EXPECT_FALSE(page.Failed());
    EXPECT_TRUE(page.ShowsServicePage());
    const QList<devservice::RecordedRequest> requests = server.RequestsTo(QStringLiteral("web"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QStringLiteral("POST"));
    EXPECT_EQ(requests[0].path, QStringLiteral("/appweb/msglist.html"));
    const QList<QPair<QString, QString>> account{{QStringLiteral("usercode"), Demo().usercode},
                                                 {QStringLiteral("userid"), QStringLiteral("demo")}};
    EXPECT_EQ(requests[0].fields, account);
}

TEST_F(ServicePages, NoticeWindowShowsTheServicesPageUnderItsCa)
{
    TFrmWeb web;
    WatchedView page(web.Browser());
    ASSERT_TRUE(page.loaded.isValid()) << "the web engine module was not loaded";
    ASSERT_TRUE(web.OpenUrl(QStringLiteral("https://%1/event/notice.html").arg(Service().hostPort())));

    ASSERT_TRUE(page.WaitForPageOrFailure());
    EXPECT_TRUE(page.ShowsServicePage());
    const QList<devservice::RecordedRequest> requests = server.RequestsTo(QStringLiteral("web"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, QStringLiteral("/event/notice.html"));
}

// The deployment's CA vouches for its own certificates only: a server under another CA keeps
// the engine's refusal, and the post never leaves the program.
TEST_F(ServicePages, APageUnderAnotherCaStaysRefused)
{
    QTemporaryDir dir;
    const devservice::TestCertificate foreign =
        devservice::MakeTestCertificate(dir.filePath(QStringLiteral("foreign")));
    ASSERT_FALSE(foreign.certFile.isEmpty());
    devservice::DevService other;
    ASSERT_TRUE(other.start(0, foreign.certFile, foreign.keyFile));

    TFrameWebview frame;
    WatchedView page(frame.Browser());
    ASSERT_TRUE(page.loaded.isValid()) << "the web engine module was not loaded";
    frame.NavigatePost(QStringLiteral("https://%1/appweb/msglist.html").arg(other.hostPort()),
                       TFrameWebview::AccountPostText(Demo().usercode, QStringLiteral("demo")));

    ASSERT_TRUE(page.WaitForPageOrFailure());
    EXPECT_TRUE(page.Failed());
    EXPECT_FALSE(page.ShowsServicePage());
    EXPECT_TRUE(other.requests().isEmpty());
}

} // namespace
