/*
 * Keeps one weak pointer per slot and docks frames by reparenting them into the panels given by
 * SetDockSites, so SetDockSites must come before any Show call that should dock. The four
 * right-hand frames share PanelRightAddress, and only the one shown last stays docked there.
 * Frames are made on their first Show through Ensure, so a factory installed after that first Show
 * is never used for that slot. The web view is freed by HideWebview and the overlay is replaced on
 * each ShowProgress; the other frames live until the destructor.
 */
#include "widgets/Framedockmanager.h"

#include "platform/CodeSite.h"
#include "widgets/Framewebview.h"
#include "widgets/Progress.h"

#include <QFrame>

namespace {

QWidget* MakeEmptyFrame(QWidget* owner, const QString& name)
{
    // Used when no factory is installed: an empty frame carrying only the designed object name.
    auto* frame = new QFrame(owner);
    frame->setObjectName(name);
    return frame;
}

void Dock(QWidget* frame, QWidget* site, const QRect& bounds)
{
    // Nothing is docked while a panel is unset or the frame could not be made.
    if (!frame || !site)
        return;
    // Reparenting only when the site differs leaves a frame that is already docked alone; show()
    // is still needed because setParent leaves a moved widget hidden, and raise() lifts it above
    // the site's other children.
    if (frame->parentWidget() != site)
        frame->setParent(site);
    frame->setGeometry(bounds);
    frame->show();
    frame->raise();
}

// Where a widget lies on the screen (a top-level window's client area or a child's area).
QRect ScreenRect(const QWidget* widget)
{
    // A window's geometry is already in screen coordinates; a child's origin is mapped to the
    // screen.
    if (widget->isWindow())
        return widget->geometry();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QPoint CentredOn(const QRect& area, const QSize& size)
{
    // Integer halves round toward the top left: area (0, 0, 801, 600) and size 400x300 give (200,
    // 150).
    return QPoint(area.x() + area.width() / 2 - size.width() / 2, area.y() + area.height() / 2 - size.height() / 2);
}

} // namespace

FrameDockManager::FrameDockManager() = default;

// The overlay belongs to its owner window; every other frame is ours, docked or not.
FrameDockManager::~FrameDockManager()
{
    // The progress slot is skipped because its overlay has a window as parent; a slot whose frame
    // is already gone reads null through QPointer, and deleting null does nothing.
    for (int slot : {AddressSlot, ExcelSendModeSlot, ExcelPasteSlot, WebviewSlot, PushSlot})
        delete m_frames[slot].data();
}

void FrameDockManager::SetDockSites(QWidget* panelRightAddress, QWidget* panelMain, QWidget* panelMainRight)
{
    m_panelRightAddress = panelRightAddress;
    m_panelMain = panelMain;
    m_panelMainRight = panelMainRight;
}

void FrameDockManager::SetMainForm(QWidget* mainForm)
{
    m_mainForm = mainForm;
}

void FrameDockManager::SetAccountSource(AccountSource source)
{
    m_account = std::move(source);
}

void FrameDockManager::SetAddressFrameFactory(FrameFactory factory)
{
    m_addressFactory = std::move(factory);
}

void FrameDockManager::SetExcelSendModeFrameFactory(FrameFactory factory)
{
    m_excelSendModeFactory = std::move(factory);
}

void FrameDockManager::SetExcelPasteFrameFactory(FrameFactory factory)
{
    m_excelPasteFactory = std::move(factory);
}

void FrameDockManager::SetPushFrameFactory(FrameFactory factory)
{
    m_pushFactory = std::move(factory);
}

TFrameWebview* FrameDockManager::Webview() const
{
    return qobject_cast<TFrameWebview*>(m_frames[WebviewSlot].data());
}

TFrmProgress* FrameDockManager::Progress() const
{
    return qobject_cast<TFrmProgress*>(m_frames[ProgressSlot].data());
}

QWidget* FrameDockManager::Ensure(Slot slot, const FrameFactory& factory, QWidget* owner, const QString& defaultName)
{
    // A slot is filled only while empty (never made, or freed with a panel it sat in); an existing
    // frame is returned whatever factory is passed.
    if (!m_frames[slot])
        m_frames[slot] = factory ? factory(owner) : MakeEmptyFrame(owner, defaultName);
    return m_frames[slot];
}

// The frame leaves the screen but keeps everything it holds.
void FrameDockManager::Undock(Slot slot)
{
    QWidget* frame = m_frames[slot];
    if (!frame || !frame->parentWidget())
        return;
    // Without a parent the frame no longer goes with the panel; it keeps its children and state
    // until the destructor frees it.
    frame->hide();
    frame->setParent(nullptr);
}

void FrameDockManager::UndockRightFrames()
{
    CodeSiteMethod method("FrameDockManager::UndockRightFrames");
    for (Slot slot : {AddressSlot, ExcelSendModeSlot, ExcelPasteSlot, PushSlot})
        Undock(slot);
}

void FrameDockManager::ShowRightFrame(Slot slot, const FrameFactory& factory, const QString& defaultName)
{
    // Emptying the site first leaves the chosen frame as the only right frame in the panel.
    UndockRightFrames();
    QWidget* site = m_panelRightAddress;
    // With no site yet the frame is still made, parentless, and stays undocked until a later call
    // finds the site.
    QWidget* frame = Ensure(slot, factory, site, defaultName);
    if (site)
        Dock(frame, site, QRect(site->x(), 0, site->width(), site->height()));
}

void FrameDockManager::ShowAddressFrame()
{
    CodeSiteMethod method("FrameDockManager::ShowAddressFrame");
    ShowRightFrame(AddressSlot, m_addressFactory, QStringLiteral("FrameAddressManage"));
}

void FrameDockManager::ShowExcelSendModeFrame()
{
    CodeSiteMethod method("FrameDockManager::ShowExcelSendModeFrame");
    ShowRightFrame(ExcelSendModeSlot, m_excelSendModeFactory, QStringLiteral("FrameExcelSendMode"));
}

void FrameDockManager::ShowExcelPasteFrame()
{
    CodeSiteMethod method("FrameDockManager::ShowExcelPasteFrame");
    ShowRightFrame(ExcelPasteSlot, m_excelPasteFactory, QStringLiteral("FrameExcelPaste"));
}

// Laid over the recipient column; the right frames stay docked underneath.
void FrameDockManager::ShowPushFrame()
{
    CodeSiteMethod method("FrameDockManager::ShowPushFrame");
    // Created owned by PanelMainRight but docked into PanelMain, taking PanelMainRight's x and
    // height; without both panels it is only made.
    QWidget* frame = Ensure(PushSlot, m_pushFactory, m_panelMainRight, QStringLiteral("FramePush"));
    if (m_panelMain && m_panelMainRight)
        Dock(frame, m_panelMain, QRect(m_panelMainRight->x(), 0, m_panelMain->width(), m_panelMainRight->height()));
    if (frame)
        frame->update();
}

void FrameDockManager::HidePushFrame()
{
    CodeSiteMethod method("FrameDockManager::HidePushFrame");
    Undock(PushSlot);
}

void FrameDockManager::ShowWebview(int page)
{
    CodeSiteMethod method("FrameDockManager::ShowWebview");
    // Made here directly, not through a factory, and made anew after each HideWebview.
    if (!m_frames[WebviewSlot])
        m_frames[WebviewSlot] = new TFrameWebview(m_panelMain);
    // The page is posted before docking, so it happens even while PanelMain is unset.
    LoadPage(Webview(), page);
    if (m_panelMain)
        Dock(m_frames[WebviewSlot], m_panelMain, QRect(m_panelMain->x(), 0, m_panelMain->width(), m_panelMain->height()));
}

void FrameDockManager::LoadPage(TFrameWebview* frame, int page)
{
    // Without an account source both values are empty, and the page is still posted.
    const Account account = m_account ? m_account() : Account();
    switch (page) {
    case MsgListPage:
        frame->LoadMsgList(account.usercode, account.userid);
        break;
    case OrderListPage:
        frame->LoadOrderList(account.usercode, account.userid);
        break;
    case MyUserPage:
        frame->LoadMyUser(account.usercode, account.userid);
        break;
    case MyInfoPage:
        frame->LoadMyInfo(account.usercode, account.userid);
        break;
    // Page 2, which WebPage lacks, also lands here.
    default:
        break; // the frame keeps what it showed
    }
}

void FrameDockManager::HideWebview()
{
    CodeSiteMethod method("FrameDockManager::HideWebview");
    TFrameWebview* frame = Webview();
    if (!frame)
        return;
    // The page is reset before the frame leaves the panel and is freed, so the next ShowWebview
    // builds a new frame and browser.
    frame->ResetPage();
    Undock(WebviewSlot);
    m_frames[WebviewSlot] = nullptr;
    delete frame;
}

void FrameDockManager::ShowProgress(QWidget* form)
{
    CodeSiteMethod method("FrameDockManager::ShowProgress");
    // The previous overlay is freed first, so at most one exists; a null form just removes the
    // current one.
    delete m_frames[ProgressSlot].data();
    if (!form)
        return;
    const Placement place = PlaceProgress(form);
    // Parented to the host window, so the host's destruction frees it too.
    auto* overlay = new TFrmProgress(place.host);
    m_frames[ProgressSlot] = overlay;
    // The overlay belongs to the form it stands for, also when it is laid on another window.
    if (place.host != form)
        QObject::connect(form, &QObject::destroyed, overlay, [overlay] {
            overlay->hide();
            overlay->deleteLater();
        });
    overlay->setGeometry(place.bounds);
    overlay->SetAlpha(200);
    overlay->show();
    overlay->raise();
}

// A window of the program ("Frm" in its name) is covered exactly; anything else gets the
// overlay at its designed size, centred on the window that holds it. The overlay is laid
// inside a window, so the bounds are in that window's coordinates.
FrameDockManager::Placement FrameDockManager::PlaceProgress(QWidget* form) const
{
    QWidget* window = form->window();
    if (!form->objectName().contains(QLatin1String("Frm")))
        return {window, QRect(CentredOn(window->rect(), QSize(TFrmProgress::kWidth, TFrmProgress::kHeight)),
                              QSize(TFrmProgress::kWidth, TFrmProgress::kHeight))};
    // A "Frm" form whose screen area starts at, say, (120, 80) is covered in place: its origin
    // mapped into its window, with its own size.
    const QRect area = ScreenRect(form);
    if (area.x() != 0 || area.y() != 0)
        return {window, QRect(form->mapTo(window, QPoint(0, 0)), form->size())};
    // A window at the screen's origin has the overlay centred on the main form.
    QWidget* centre = m_mainForm ? m_mainForm->window() : window;
    // For a 300x200 form at (0, 0) and a 1000x700 main window, the overlay lies on the main window
    // at (350, 250) with size 300x200; without a main form the form's own window is used.
    return {centre, QRect(CentredOn(centre->rect(), form->size()), form->size())};
}

void FrameDockManager::HideProgress()
{
    CodeSiteMethod method("FrameDockManager::HideProgress");
    // The slot keeps pointing at the closed overlay until it is destroyed or the next ShowProgress
    // deletes it.
    if (QWidget* overlay = m_frames[ProgressSlot])
        overlay->close();
}
