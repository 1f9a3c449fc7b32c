// The main window's menus, page links, dropped files and the paste shortcut.
#include "app/Quilpostmain.h"

#include "app/Programstart.h"
#include "platform/CodeSite.h"
#include "platform/Opener.h"
#include "recipients/Formdeny.h"
#include "service/Inimodule.h"
#include "widgets/Picturebutton.h"
#include "widgets/Recipientframe.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScreen>

namespace {

// Turns clicks on the main window's menu and tab buttons into m_menuSelector calls carrying the
// clicked PictureButton's Tag, or -1 when the sender is not a PictureButton, and link buttons open
// pages built from the module selector's URLs. Files dropped on the send view are imported into
// the address frame or the Excel send-mode frame, and Ctrl+V on the paste tab pastes the clipboard
// into the paste frame.
int SenderTag(QObject* sender)
{
    const auto* button = qobject_cast<PictureButton*>(sender);
    return button ? button->Tag() : -1;
}

} // namespace

void TFrm_Main::ImageSendSMSClick() { m_menuSelector.SelectSendType(SenderTag(sender())); }
void TFrm_Main::onRightMenuClick() { m_menuSelector.SelectTopMenu(SenderTag(sender())); }
void TFrm_Main::onTabMenuClicked() { m_menuSelector.SelectSendTab(SendTabFromTag(SenderTag(sender()))); }

void TFrm_Main::ImageMenuLogoClick()
{
    // Brand editions open no page from the logo.
    if (!m_moduleSelector.IsBrandEdition())
        Opener::OpenWebUrl(m_moduleSelector.GetServerUrl());
}

void TFrm_Main::RzToolbarButton1Click() { Opener::OpenWebUrl(MakeManualUrl(m_moduleSelector.GetHomeUrl())); }
void TFrm_Main::ImageChageClick() { Opener::OpenWebUrl(MakeOrderUrl(m_moduleSelector.GetHomeUrl())); }
void TFrm_Main::OpenNoticePage() { Opener::OpenWebUrl(MakeNoticeUrl(m_moduleSelector.GetServerUrl())); }

void TFrm_Main::ImageDenyClick()
{
    if (!FrmDeny)
        return;
    // For example, a main window 1000 wide and a deny window 400 wide on a 1920-wide screen put
    // the deny window at x + 1000. On a 1280-wide screen the 1400 does not fit, so it goes to x +
    // 500 - 200 = x + 300, centred over the main window. No screen counts as width 0, so the
    // window is then always centred.
    const QScreen* screen = this->screen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    int left = x() + width();
    if (screenWidth < width() + FrmDeny->width())
        left = x() + width() / 2 - FrmDeny->width() / 2;
    FrmDeny->move(left, y());
    FrmDeny->show();
    FrmDeny->raise();
}

bool TFrm_Main::eventFilter(QObject* watched, QEvent* event)
{
    // A release on the state label shows its explanation, and the event is not eaten.
    if (watched == LabelState && event->type() == QEvent::MouseButtonRelease)
        LabelStateClick();
    return QWidget::eventFilter(watched, event);
}

void TFrm_Main::keyReleaseEvent(QKeyEvent* event)
{
    // Checked on key release, and only on the paste tab.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V
        && m_menuSelector.sendTab == SendTab::ExcelPaste)
        PasteIntoPasteFrame();
    QWidget::keyReleaseEvent(event);
}

void TFrm_Main::PasteIntoPasteFrame()
{
    if (auto* frame = dynamic_cast<IRecipientFrame*>(m_frameDockManager.ExcelPasteFrame()))
        frame->PasteFromClipboard();
}

void TFrm_Main::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFrm_Main::dropEvent(QDropEvent* event)
{
    CodeSiteMethod method("TFrm_Main::dropEvent");
    // The drop is accepted before the checks, so a drop outside the send view or on the paste tab
    // is taken and then ignored.
    event->acceptProposedAction();
    if (!m_isSendView)
        return;
    // A drop on the paste tab would import the unrelated clipboard: it is ignored there.
    if (m_menuSelector.sendTab == SendTab::ExcelPaste)
        return;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        // Non-local URLs and folders are skipped, and each remaining file is imported in turn.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        ImportDroppedFile(path);
    }
}

void TFrm_Main::ImportDroppedFile(const QString& path)
{
    // The path is stored even when no frame takes the file.
    IniMod->WritePreference(QStringLiteral("dropfilename"), path);
    const bool addressTab = m_menuSelector.sendTab == SendTab::Address;
    auto* frame = dynamic_cast<IRecipientFrame*>(addressTab ? m_frameDockManager.AddressFrame()
                                                             : m_frameDockManager.ExcelSendModeFrame());
    if (!frame)
        return;
    // The grid warns about a short balance after its import.
    frame->ImportDroppedFile(path);
    // Only the address tab refreshes the balance here, with the short-balance warning on.
    if (addressTab)
        RefreshBalance(true);
}
