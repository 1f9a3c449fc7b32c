/*
 * Tests the notice window, the embedded web frame and the event popup against a fake browser, with
 * preferences kept in a file in a fresh temporary folder. The fixture builds an IniStore and a
 * TIniMod on that file and points the global IniMod at it for the length of each test, then puts
 * the old pointer back in TearDown. Each window's browser is read through FakeBrowserScope::Of,
 * whose recorded visits, stop count and enabled state show what the window asked of it. The event
 * popup test swaps the global UtilModule only while the popup is being constructed.
 */
#include "app/Frmevent.h"
#include "app/Frmweb.h"
#include "service/Inimodule.h"
#include "service/Inistore.h"
#include "service/Utilmodule.h"
#include "tests/common/FakeBrowser.h"
#include "widgets/Framewebview.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QDate>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

class WebWindow : public ::testing::Test
{
protected:
    // Declared first, so it is constructed before and destroyed after the other members and every
    // window the tests build.
    FakeBrowserScope fakeBrowser;
    QTemporaryDir dir;
    IniStore store;
    // Read during member initialisation, before SetUp replaces IniMod, so TearDown can restore
    // whatever global was in place.
    TIniMod* previousIni = IniMod;
    // Owned here and destroyed only after TearDown has restored the global, so IniMod is not left
    // pointing at a freed module.
    std::unique_ptr<TIniMod> ini;

    void SetUp() override
    {
        const QString path = dir.filePath(QStringLiteral("Quilpost.ini"));
        store.SetFileName(path);
        // The module gets the same store and path, so the test can later read the written file
        // through a separate IniStore.
        ini = std::make_unique<TIniMod>(&store, path);
        IniMod = ini.get();
    }
    void TearDown() override { IniMod = previousIni; }
};

TEST_F(WebWindow, NoticeWindowStartsBlankDisabledAndWithoutItsBar)
{
    TFrmWeb web;
    FakeBrowser* browser = FakeBrowserScope::Of(web.Browser());
    EXPECT_EQ(web.objectName(), QStringLiteral("FrmWeb"));
    EXPECT_EQ(web.windowTitle(), QStringLiteral("알림"));
    EXPECT_EQ(web.size(), QSize(742, 661));
    EXPECT_EQ(browser->objectName(), QStringLiteral("CppWebBrowser1"));
    // Construction alone makes one visit, to about:blank, and one stop, and leaves the browser
    // disabled; later tests count visits from this one.
    ASSERT_EQ(browser->visits.size(), 1);
    EXPECT_EQ(browser->visits[0].url, QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(browser->stops, 1);
    EXPECT_FALSE(browser->IsEnabled());

    // The bar holding the hide-for-a-day tick and the close button starts hidden, and only
    // ShowBottomPanel reveals it.
    auto* bar = web.findChild<QWidget*>(QStringLiteral("PanelBottom"));
    EXPECT_TRUE(bar->isHidden());
    web.ShowBottomPanel();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(web.findChild<QCheckBox*>(QStringLiteral("CheckBoxHideEventViewOneDay"))->text(),
              QStringLiteral("하루동안 보이지 않기(&D)"));
    EXPECT_EQ(web.findChild<QPushButton*>(QStringLiteral("RzButton1"))->text(), QStringLiteral("닫기(&X)"));
}

TEST_F(WebWindow, OpensOnlyWebAddressesFromTheService)
{
    struct Case
    {
        const char* url;
        bool opens;
    };
    // Only http and https addresses with a host open, and the scheme is matched without regard to
    // case: the scheme-less and host-less forms, the other schemes and the empty text are all
    // refused.
    const Case cases[] = {
        {"http://127.0.0.1:8080/event.html", true},
        {"https://example.test/event?id=3", true},
        {"HTTPS://example.test/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.test/x", false},
        {"about:blank", false},
        {"//example.test/no-scheme", false},
        {"http:///no-host", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        TFrmWeb web;
        FakeBrowser* browser = FakeBrowserScope::Of(web.Browser());
        EXPECT_EQ(web.OpenUrl(QString::fromLatin1(c.url)), c.opens);
        EXPECT_EQ(browser->IsEnabled(), c.opens);
        // A refused address adds no visit beyond the constructor's blank page and leaves the
        // browser disabled; an accepted one adds exactly one GET visit.
        EXPECT_EQ(browser->visits.size(), c.opens ? 2 : 1);
        if (c.opens) {
            EXPECT_FALSE(browser->visits.last().post);
            EXPECT_EQ(browser->visits.last().url, QUrl(QString::fromLatin1(c.url)));
        }
    }
}

TEST_F(WebWindow, PostSendsTheFormTextWithoutTerminator)
{
    TFrmWeb web;
    web.NavigatePost(QStringLiteral("http://127.0.0.1/sender.html"), QStringLiteral("usercode=1"));
    FakeBrowser* browser = FakeBrowserScope::Of(web.Browser());
    const FakeBrowser::Visit& visit = browser->visits.last();
    EXPECT_TRUE(visit.post);
    EXPECT_EQ(visit.body, QByteArray("usercode=1"));
    // The body is exactly the ten bytes of the form text, with no trailing null byte.
    EXPECT_EQ(visit.body.size(), 10);
    EXPECT_EQ(visit.headerName, QByteArray("Content-Type"));
    EXPECT_EQ(visit.headerValue, QByteArray("application/x-www-form-urlencoded"));
    EXPECT_TRUE(browser->IsEnabled());
}

TEST_F(WebWindow, HideForADayStoresTomorrowsMidnightAndUntickingClearsIt)
{
    TFrmWeb web;
    web.ShowBottomPanel();
    web.show();
    auto* box = web.findChild<QCheckBox*>(QStringLiteral("CheckBoxHideEventViewOneDay"));
    // The date is taken before and after the click, so the check still holds if midnight passes
    // during the click.
    const QString before = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    box->click();
    const QString after = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    const QString stored = IniMod->ReadPreference(QStringLiteral("HideEventViewOneDay"), QStringLiteral("unset"));
    EXPECT_TRUE(stored == before || stored == after) << stored.toStdString();
    EXPECT_TRUE(web.isVisible());

    // The value reaches the file, where the next start reads it.
    IniStore fresh;
    // A separate store reading the same file proves the value was written through to disk under
    // the Preference section.
    fresh.SetFileName(dir.filePath(QStringLiteral("Quilpost.ini")));
    EXPECT_EQ(fresh.ReadString(QStringLiteral("Preference"), QStringLiteral("HideEventViewOneDay"), QString()), stored);

    box->click();
    // After unticking, the read gives an empty value rather than the "unset" default.
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("HideEventViewOneDay"), QStringLiteral("unset")), QString());

    web.findChild<QPushButton*>(QStringLiteral("RzButton1"))->click();
    EXPECT_FALSE(web.isVisible());
    EXPECT_FALSE(box->isChecked()); // hidden, not freed: the tick stays as the user left it
}

TEST_F(WebWindow, AccountPostTextIsPercentEncoded)
{
    struct Case
    {
        const char* usercode;
        const char* userid;
        const char* text;
    };
    // Each value is percent-encoded on its own before joining, so an & or = inside a value cannot
    // add a field. A space becomes %20, + and % are escaped, Korean goes as its UTF-8 bytes, and
    // empty values keep their keys.
    const Case cases[] = {
        {"1234", "kim", "usercode=1234&userid=kim"},
        {"12&userid=admin", "a=b", "usercode=12%26userid%3Dadmin&userid=a%3Db"},
        {"", "", "usercode=&userid="},
        {"7", "김철수", "usercode=7&userid=%EA%B9%80%EC%B2%A0%EC%88%98"},
        {"1 2", "x+y%z", "usercode=1%202&userid=x%2By%25z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFrameWebview::AccountPostText(QString::fromUtf8(c.usercode), QString::fromUtf8(c.userid)),
                  QString::fromLatin1(c.text));
}

TEST_F(WebWindow, ResetLeavesTheFrameDisabledUntilTheNextPage)
{
    TFrameWebview frame;
    FakeBrowser* browser = FakeBrowserScope::Of(frame.Browser());
    EXPECT_EQ(frame.objectName(), QStringLiteral("FrameWebview"));
    EXPECT_EQ(browser->objectName(), QStringLiteral("CppWeb"));
    frame.LoadMyInfo(QStringLiteral("1"), QStringLiteral("kim"));
    EXPECT_TRUE(browser->IsEnabled());
    frame.ResetPage();
    EXPECT_FALSE(browser->IsEnabled());
    EXPECT_EQ(browser->visits.last().url, QUrl(QStringLiteral("about:blank")));
    // A single stop after ResetPage means neither the frame's construction nor LoadMyInfo calls
    // Stop.
    EXPECT_EQ(browser->stops, 1);
    frame.LoadOrderList(QStringLiteral("1"), QStringLiteral("kim"));
    EXPECT_TRUE(browser->IsEnabled());
    EXPECT_TRUE(browser->visits.last().url.path().endsWith(QLatin1String("/appweb/orderlist.html")));
}

TEST(EventPopup, IsMadeHiddenWithItsPictures)
{
    {
        // Built in its own scope, before the module swap, to show that construction works without
        // the picture module.
        TFrm_Event bare; // before the picture module exists
        EXPECT_EQ(bare.objectName(), QStringLiteral("Frm_Event"));
    }
    const QString library = QCoreApplication::applicationDirPath() + QStringLiteral("/QuillonRes.dll");
    // The pictures come from a library beside the test program; without it the test is skipped
    // rather than failed.
    if (!QFileInfo::exists(library))
        GTEST_SKIP() << "the default edition library is not built";
    TUtilModule* previous = UtilModule;
    auto module = std::make_unique<TUtilModule>(library);
    UtilModule = module.get();
    TFrm_Event popup;
    // Restored right after construction; the pixmap checks below still pass, so the pictures are
    // loaded while the popup is constructed.
    UtilModule = previous;
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.findChild<QLabel*>(QStringLiteral("ImageBackground"))->pixmap().isNull());
    EXPECT_FALSE(popup.findChild<QLabel*>(QStringLiteral("ImageClose"))->pixmap().isNull());
}

} // namespace
