/*
 * Tests FrameDockManager, which makes frames through injected factories and docks them into panels
 * of a main window. The three recipient-column frames share one site with only one of them docked
 * at a time, while the push frame and the web view dock into the main panel, and the progress
 * overlay is laid inside the main window. The fixture builds the panel tree with fixed geometries,
 * supplies counting factories and an account source, and FakeBrowserScope makes the web view's
 * browser record each page request as a visit. Undocked column frames are unparented but kept for
 * reuse, the web view is destroyed on hide and the overlay is made anew on every show.
 */
#include "widgets/Framedockmanager.h"
#include "service/Moduleselector.h"
#include "tests/common/FakeBrowser.h"
#include "widgets/Framewebview.h"
#include "widgets/Progress.h"

#include <QFrame>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QPointer>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The panels of the main window that the manager docks into.
class DockManager : public ::testing::Test
{
protected:
    FakeBrowserScope fakeBrowser;
    QWidget mainForm{nullptr, Qt::FramelessWindowHint};
    QWidget* panelMain = new QWidget(&mainForm);
    QWidget* panelMainRight = new QWidget(panelMain);
    QWidget* panelRightAddress = new QWidget(panelMainRight);
    std::unique_ptr<FrameDockManager> manager = std::make_unique<FrameDockManager>();
    // Counts factory calls per slot; index 0, 1 and 2 are read after the recipient-column frames
    // are shown and index 5 after the push frame.
    int made[6] = {};

    void SetUp() override
    {
        mainForm.setObjectName(QStringLiteral("Frm_Main"));
        panelMain->setObjectName(QStringLiteral("PanelMain"));
        panelMainRight->setObjectName(QStringLiteral("PanelMainRight"));
        panelRightAddress->setObjectName(QStringLiteral("PanelRightAddress"));
        mainForm.setGeometry(100, 50, 920, 760);
        // panelMain starts 37 pixels down the form and is 920×690; the recipient column sits at x
        // 334 within it, and its address site is 586×520 at y 40.
        panelMain->setGeometry(0, 37, 920, 690);
        panelMainRight->setGeometry(334, 0, 586, 690);
        panelRightAddress->setGeometry(0, 40, 586, 520);
        // The sites are passed in the order recipient-column site, main panel, main right panel;
        // the geometries asserted below follow from that order.
        manager->SetDockSites(panelRightAddress, panelMain, panelMainRight);
        manager->SetMainForm(&mainForm);
        // The account code holds an '&' and the name a space, so the posted form body must escape
        // both.
        manager->SetAccountSource([] { return FrameDockManager::Account{QStringLiteral("C&1"), QStringLiteral("홍 길동")}; });
        manager->SetAddressFrameFactory(Counting(FrameDockManager::AddressSlot, "FrameAddressManage"));
        manager->SetExcelSendModeFrameFactory(Counting(FrameDockManager::ExcelSendModeSlot, "FrameExcelSendMode"));
        manager->SetExcelPasteFrameFactory(Counting(FrameDockManager::ExcelPasteSlot, "FrameExcelPaste"));
        manager->SetPushFrameFactory(Counting(FrameDockManager::PushSlot, "FramePush"));
        mainForm.show();
    }

    FrameDockManager::FrameFactory Counting(int slot, const char* name)
    {
        // Each factory call counts itself and builds an empty frame under the given owner with the
        // name a real frame of that slot would carry.
        return [this, slot, name](QWidget* owner) {
            ++made[slot];
            auto* frame = new QFrame(owner);
            frame->setObjectName(QLatin1String(name));
            return frame;
        };
    }

    // Docked also needs isVisible, which holds only because SetUp shows the main form.
    static bool Docked(QWidget* frame, QWidget* site) { return frame && frame->parentWidget() == site && frame->isVisible(); }

    QList<QWidget*> RightFrames() const
    {
        return {manager->AddressFrame(), manager->ExcelSendModeFrame(), manager->ExcelPasteFrame()};
    }
    int DockedRightFrames() const
    {
        int count = 0;
        for (QWidget* frame : RightFrames())
            count += Docked(frame, panelRightAddress) ? 1 : 0;
        return count;
    }
};

TEST_F(DockManager, TabSwitchesDockOneRecipientFrameAndKeepItAlive)
{
    manager->ShowAddressFrame();
    QPointer<QWidget> address = manager->AddressFrame();
    ASSERT_TRUE(address);
    auto* recipients = new QLabel(QStringLiteral("010-1234-5678"), address);
    EXPECT_TRUE(Docked(address, panelRightAddress));
    // The address frame fills its site: x equals the site's x (0 here), and it takes the site's
    // full 586×520.
    EXPECT_EQ(address->geometry(), QRect(panelRightAddress->x(), 0, 586, 520));

    manager->ShowExcelSendModeFrame();
    EXPECT_TRUE(Docked(manager->ExcelSendModeFrame(), panelRightAddress));
    // Switching tabs unparents and hides the previous frame but keeps it alive, as the QPointer
    // shows.
    EXPECT_EQ(address->parentWidget(), nullptr);
    EXPECT_FALSE(address->isVisible());
    EXPECT_EQ(DockedRightFrames(), 1);

    manager->ShowExcelPasteFrame();
    EXPECT_EQ(DockedRightFrames(), 1);
    manager->ShowAddressFrame();
    EXPECT_EQ(DockedRightFrames(), 1);
    EXPECT_EQ(manager->AddressFrame(), address.data());
    // The frame comes back as the same object with the label added earlier still its child, and
    // each factory ran exactly once over three switches.
    EXPECT_EQ(recipients->parentWidget(), address.data());
    EXPECT_EQ(made[0], 1);
    EXPECT_EQ(made[1], 1);
    EXPECT_EQ(made[2], 1);

    // UndockRightFrames takes every column frame off its site without destroying any.
    manager->UndockRightFrames();
    EXPECT_EQ(DockedRightFrames(), 0);
    EXPECT_TRUE(address);
}

TEST_F(DockManager, EmptyFramesOfTheDesignedNamesStandInUntilFactoriesAreSet)
{
    // A manager with only dock sites set still makes empty frames carrying the designed object
    // names for all four slots.
    FrameDockManager bare;
    bare.SetDockSites(panelRightAddress, panelMain, panelMainRight);
    bare.ShowAddressFrame();
    bare.ShowExcelSendModeFrame();
    bare.ShowExcelPasteFrame();
    bare.ShowPushFrame();
    EXPECT_EQ(bare.AddressFrame()->objectName(), QStringLiteral("FrameAddressManage"));
    EXPECT_EQ(bare.ExcelSendModeFrame()->objectName(), QStringLiteral("FrameExcelSendMode"));
    EXPECT_EQ(bare.ExcelPasteFrame()->objectName(), QStringLiteral("FrameExcelPaste"));
    EXPECT_EQ(bare.PushFrame()->objectName(), QStringLiteral("FramePush"));
}

TEST_F(DockManager, PushFrameLiesOverTheRecipientColumn)
{
    // Hiding a push frame that was never made does nothing.
    manager->HidePushFrame(); // nothing to hide yet
    manager->ShowAddressFrame();
    manager->ShowPushFrame();
    QWidget* push = manager->PushFrame();
    EXPECT_TRUE(Docked(push, panelMain));
    // The push frame's left edge lies at the recipient column's x of 334 in the main panel and it
    // takes the whole panel's 920×690 size, while the address frame stays docked beneath it.
    EXPECT_EQ(push->geometry(), QRect(334, 0, 920, 690));
    EXPECT_TRUE(Docked(manager->AddressFrame(), panelRightAddress));

    manager->HidePushFrame();
    EXPECT_EQ(push->parentWidget(), nullptr);
    EXPECT_TRUE(Docked(manager->AddressFrame(), panelRightAddress));

    manager->ShowPushFrame();
    manager->ShowExcelPasteFrame(); // a tab switch takes the push frame away too
    EXPECT_EQ(push->parentWidget(), nullptr);
    // Showing the push frame again after hiding it reused the first frame: the factory ran only
    // once.
    EXPECT_EQ(made[5], 1);
}

TEST_F(DockManager, AccountPagesPostTheAccountAndReuseTheFrameUntilHidden)
{
    struct Page
    {
        int page;
        const char* path;
    };
    // Pages 0, 1, 3 and 4 each map to a path under the home URL; page 2 has none and is tried
    // separately below.
    const Page pages[] = {{0, "/appweb/msglist.html"}, {1, "/appweb/orderlist.html"}, {3, "/appweb/myuser.html"},
                          {4, "/appweb/myinfo.html"}};
    const QString home = ModuleSelector().GetHomeUrl();
    for (const Page& p : pages) {
        SCOPED_TRACE(p.path);
        manager->ShowWebview(p.page);
        FakeBrowser* browser = FakeBrowserScope::Of(manager->Webview()->Browser());
        ASSERT_FALSE(browser->visits.isEmpty());
        const FakeBrowser::Visit& visit = browser->visits.last();
        EXPECT_TRUE(visit.post);
        EXPECT_EQ(visit.url, QUrl(home + QLatin1String(p.path)));
        // The body is the account encoded as a form: the '&' in the code becomes %26 so it cannot
        // split the fields, and the name is UTF-8 percent-encoded with its space as %20.
        EXPECT_EQ(visit.body, QByteArray("usercode=C%261&userid=%ED%99%8D%20%EA%B8%B8%EB%8F%99"));
        EXPECT_EQ(visit.headerName, QByteArray("Content-Type"));
        EXPECT_EQ(visit.headerValue, QByteArray("application/x-www-form-urlencoded"));
        EXPECT_TRUE(browser->IsEnabled());
        EXPECT_TRUE(Docked(manager->Webview(), panelMain));
        // The web view fills the main panel at 0,0 with its 920×690 size.
        EXPECT_EQ(manager->Webview()->geometry(), QRect(0, 0, 920, 690));
    }

    QPointer<TFrameWebview> frame = manager->Webview();
    const qsizetype visits = FakeBrowserScope::Of(frame->Browser())->visits.size();
    // A page with no path keeps the same frame and sends no new request, so the visit count is
    // unchanged.
    manager->ShowWebview(2); // no page of its own: the frame keeps what it shows
    EXPECT_EQ(manager->Webview(), frame.data());
    EXPECT_EQ(FakeBrowserScope::Of(frame->Browser())->visits.size(), visits);

    // HideWebview destroys the frame, so the QPointer clears; a second hide does nothing and the
    // next show makes a new frame.
    manager->HideWebview();
    EXPECT_FALSE(frame);
    EXPECT_EQ(manager->Webview(), nullptr);
    manager->HideWebview();
    manager->ShowWebview(0);
    EXPECT_NE(manager->Webview(), nullptr);
}

TEST_F(DockManager, DestroyingTheManagerFreesItsFramesButNotTheOverlay)
{
    manager->ShowAddressFrame();
    manager->ShowExcelSendModeFrame();
    manager->ShowPushFrame();
    manager->ShowWebview(0);
    manager->ShowProgress(&mainForm);
    QPointer<QWidget> frames[] = {manager->AddressFrame(), manager->ExcelSendModeFrame(), manager->PushFrame(),
                                  manager->Webview()};
    QPointer<QWidget> overlay = manager->Progress();
    // Destroying the manager destroys the frames it made, including unparented ones, while the
    // overlay, a child of the main form, survives.
    manager.reset();
    for (const auto& frame : frames)
        EXPECT_FALSE(frame);
    EXPECT_TRUE(overlay);
}

class ProgressOverlay : public DockManager
{
};

TEST_F(ProgressOverlay, CoversAProgramWindowExactly)
{
    manager->ShowProgress(&mainForm);
    TFrmProgress* overlay = manager->Progress();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    // Laid inside the window it covers, not a window of its own.
    EXPECT_FALSE(overlay->isWindow());
    EXPECT_EQ(overlay->parentWidget(), &mainForm);
    // The overlay is a child widget covering the whole 920×760 form, so its top-left maps to the
    // form's screen position 100,50.
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 920, 760));
    EXPECT_EQ(overlay->mapToGlobal(QPoint(0, 0)), QPoint(100, 50));
    EXPECT_EQ(overlay->Alpha(), 200);

    // Text above the animation, both centred.
    auto* text = overlay->findChild<QLabel*>(QStringLiteral("LabelMsg"));
    EXPECT_EQ(text->text(), QStringLiteral("처리 중입니다...잠시만 기다려주세요."));
    EXPECT_EQ(overlay->Animator()->geometry().center().x(), text->geometry().center().x());
    // The window's centre is 460,380, and the animation's top-left sits 38 pixels left of and
    // above it, directly under the text.
    EXPECT_EQ(overlay->Animator()->pos(), QPoint(460 - 38, 380 - 38));
    EXPECT_LT(text->geometry().bottom(), overlay->Animator()->y());
}

// The overlay darkens the window without hiding it: what the window paints shows through,
// whether or not the desktop composites windows.
TEST_F(ProgressOverlay, TheWindowBeneathStillShows)
{
    auto* panel = new QWidget(panelMain);
    panel->setGeometry(0, 0, 200, 100);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(240, 200, 40));
    panel->setPalette(palette);
    panel->show();
    auto* button = new QPushButton(QStringLiteral("beneath"), panelMain);
    button->setGeometry(20, 400, 120, 30);
    button->show();

    manager->ShowProgress(&mainForm);
    const QImage shot = mainForm.grab().toImage();
    const QColor seen = shot.pixelColor(panelMain->mapTo(&mainForm, QPoint(150, 80)));
    // 200 of 255 black over the panel's colour.
    const auto dimmed = [](int channel) { return channel * 55 / 255; };
    EXPECT_NEAR(seen.red(), dimmed(240), 3);
    EXPECT_NEAR(seen.green(), dimmed(200), 3);
    EXPECT_NEAR(seen.blue(), dimmed(40), 3);
    // Red must stay clearly above blue, which a plain dark fill covering the panel would not give.
    EXPECT_GT(seen.red(), seen.blue() + 20) << "the panel's colour is gone";

    // The mouse over a control beneath meets the overlay, not the control.
    const QPoint onButton = button->mapTo(&mainForm, button->rect().center());
    // While shown, the overlay is the topmost child at the button's position and so takes the
    // mouse; once hidden, the button is found again.
    EXPECT_EQ(mainForm.childAt(onButton), manager->Progress());
    manager->HideProgress();
    EXPECT_EQ(mainForm.childAt(onButton), button);
}

TEST_F(ProgressOverlay, AFrameGetsTheDesignedSizeCentredOnItsWindow)
{
    manager->ShowAddressFrame();
    manager->ShowProgress(manager->AddressFrame());
    EXPECT_EQ(manager->Progress()->parentWidget(), &mainForm);
    // An overlay asked for over a docked frame is still parented to the main form, at a fixed
    // 763×702 centred on 460,380, which puts its corner at 79,29.
    EXPECT_EQ(manager->Progress()->geometry(), QRect(460 - 381, 380 - 351, 763, 702));
}

TEST_F(ProgressOverlay, AWindowAtTheOriginIsCoveredWhereTheMainFormIs)
{
    auto* deny = new QWidget(nullptr, Qt::FramelessWindowHint);
    deny->setObjectName(QStringLiteral("FrmDeny"));
    deny->setGeometry(0, 0, 400, 300);
    deny->show();
    deny->move(0, 0);
    manager->ShowProgress(deny);
    EXPECT_EQ(manager->Progress()->parentWidget(), &mainForm);
    // A window at the origin is covered from inside the main form: its 400×300 size is centred on
    // 460,380, giving the corner 260,230.
    EXPECT_EQ(manager->Progress()->geometry(), QRect(460 - 200, 380 - 150, 400, 300));

    // It still goes with the window it stood for.
    QPointer<TFrmProgress> overlay = manager->Progress();
    delete deny;
    EXPECT_FALSE(overlay && overlay->isVisible());
    // Deleting the window hides the overlay at once, but the overlay itself goes only when
    // deferred deletions are run, as this call does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(overlay);
}

TEST_F(ProgressOverlay, IsMadeAnewAndOnlyHiddenByHide)
{
    manager->HideProgress(); // none shown yet
    manager->ShowProgress(&mainForm);
    QPointer<TFrmProgress> first = manager->Progress();
    manager->ShowProgress(&mainForm);
    // A second show deletes the first overlay, so only one overlay child remains on the form.
    EXPECT_FALSE(first);
    EXPECT_EQ(mainForm.findChildren<TFrmProgress*>().size(), 1);

    QPointer<TFrmProgress> second = manager->Progress();
    manager->HideProgress();
    // HideProgress only hides the overlay; it keeps existing.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isVisible());
}

TEST_F(ProgressOverlay, AFreedOwnerTakesItsOverlayAlong)
{
    auto* login = new QWidget(nullptr, Qt::FramelessWindowHint);
    login->setObjectName(QStringLiteral("Frm_Login"));
    login->setGeometry(300, 200, 400, 300);
    login->show();
    manager->ShowProgress(login);
    ASSERT_TRUE(manager->Progress());
    delete login;
    // Once its owner is deleted the manager reports no overlay, a later hide does nothing, and a
    // new show works normally.
    EXPECT_EQ(manager->Progress(), nullptr);
    manager->HideProgress();
    manager->ShowProgress(&mainForm);
    EXPECT_TRUE(manager->Progress()->isVisible());
}

} // namespace
