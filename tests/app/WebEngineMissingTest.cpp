// Without the web engine module beside the program, the web views stay blank and the program
// goes on: the browser and the map take what they are asked and show nothing.
#include "platform/Browser.h"
#include "platform/MapView.h"
#include "platform/WebEngineModule.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WebEngineMissingTest, BrowserAndMapStayBlankAndTheProgramGoesOn)
{
    QTemporaryDir empty;
    WebEngineModule::SetFilePathForTests(empty.filePath(QStringLiteral("libquillon_webengine.so")));
    QWidget window;

    IBrowser* browser = BrowserFactory::Create(&window, QString());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Widget()->parentWidget(), &window);
    browser->Navigate(QUrl(QStringLiteral("http://127.0.0.1:1/event.html")));
    browser->NavigatePost(QUrl(QStringLiteral("http://127.0.0.1:1/myinfo.html")), "a=1", "Content-Type",
                          "application/x-www-form-urlencoded");
    browser->Stop();
    browser->SetEnabled(false);
    EXPECT_FALSE(browser->IsEnabled());

    IMapView* map = MapViewFactory::Create(&window);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->Widget(), nullptr);
    EXPECT_EQ(map->Widget()->parentWidget(), &window);
    map->Activate(37.56, 126.98, 16, QStringLiteral("http://127.0.0.1:1/tile/{z}/{x}/{y}.png"));
    EXPECT_TRUE(map->IsActive());
    map->SetCenter(37.57, 126.99);
    map->AddMarker(37.57, 126.99, QStringLiteral("여기 선택"));
    map->ClearMarkers();
    map->DoMap();
    EXPECT_DOUBLE_EQ(map->CenterLatitude(), 37.57);
    map->Detach();
    map->SetCenter(1, 2);
    EXPECT_DOUBLE_EQ(map->CenterLongitude(), 126.99);
}

} // namespace
