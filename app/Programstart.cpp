#include "app/Programstart.h"

#include "app/Downloadprogress.h"
#include "app/Fontconfigwarmup.h"
#include "app/Frmevent.h"
#include "app/Frmweb.h"
#include "app/Quilpostmain.h"
#include "app/compose/Formmsgpreview.h"
#include "app/compose/Frmmymsg.h"
#include "app/compose/Pictureattachment.h"
#include "platform/CodeSite.h"
#include "platform/SingleInstance.h"
#include "platform/WebEngineDiagnostics.h"
#include "recipients/Formdeny.h"
#include "service/Curllibrary.h"
#include "service/Iprogressoverlay.h"
#include "service/Moduleselector.h"
#include "service/Pictureprefetch.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Sendmsgdata.h"
#include "service/Systemutil.h"
#include "service/Utilmodule.h"
#include "widgets/Formtoast.h"
#include "widgets/Framedockmanager.h"
#include "widgets/Standardtexts.h"

#include <QAccessible>
#include <QApplication>

#include <cstdio>
#include <memory>

TFrmToast* FrmToast = nullptr;
TFrm_Event* Frm_Event = nullptr;
TFrmMyMsg* FrmMyMsg = nullptr;
TFrmDeny* FrmDeny = nullptr;
TFormMsgPreview* FormMsgPreview = nullptr;
TFrmWeb* FrmWeb = nullptr;

namespace {

// The job wait shows the main window's busy overlay over the window that asked.
class MainWindowOverlay : public IProgressOverlay
{
public:
    void ShowProgress(QObject* form) override
    {
        if (Frm_Main)
            Frm_Main->m_frameDockManager.ShowProgress(qobject_cast<QWidget*>(form));
    }
    void HideProgress() override
    {
        if (Frm_Main)
            Frm_Main->m_frameDockManager.HideProgress();
    }
};

// The window a second start brings to the front: the login window while one is open, else
// the main window.
void RaiseRunningWindow()
{
    QWidget* target = QApplication::activeModalWidget();
    if (!target && Frm_Main && Frm_Main->isVisible())
        target = Frm_Main;
    if (!target)
        return;
    target->showNormal();
    target->raise();
    target->activateWindow();
}

// The pictures the start-up shows or prepares before the login window appears, in the order
// it asks for them: the notice popup's background and the recipient frame's buttons (the
// hidden main window), then the login window's. A name the edition's library lacks is only
// skipped here; the window that asks for it meets the fault as before.
const QStringList kStartPictures = {
    QStringLiteral("BG_PUSH_EVENT"),       QStringLiteral("BTN_CLOSE_NOR"),
    QStringLiteral("BTN_ADD_DIARY_NOR"),   QStringLiteral("BTN_EXCEL_SELECT_NOR"),
    QStringLiteral("BTN_SELECT_TEXT_NOR"), QStringLiteral("BTN_RESET_NOR"),
    QStringLiteral("BTN_ADD_INPUT_NOR"),   QStringLiteral("BTN_CSV_CONVERTE_NOR"),
    QStringLiteral("BG_MAIN_LIST_TITLE"),  QStringLiteral("BG_MAIN_TOP"),
    QStringLiteral("BG_TOP_LOGO"),         QStringLiteral("BTN_MINI_NOR"),
    QStringLiteral("BTN_LOGIN"),           QStringLiteral("BG_LOGIN_TITLE"),
    QStringLiteral("BG_LOGIN_LINE_TOP"),   QStringLiteral("BG_LOGIN_LINE_BOT"),
    QStringLiteral("BG_LOGIN_DESC"),       QStringLiteral("BG_LOGIN_BOTTOM"),
};

// Decodes the start-up's pictures beside the main thread while it builds the windows, when
// the library is already there (a missing one is fetched later, at its designed step).
class StartPictures
{
public:
    StartPictures()
    {
        const QString library = ResourceDll::Find(ModuleSelector().GetResourceDllName(), ResourceDll::Folders());
        if (library.isEmpty())
            return;
        m_prefetch = std::make_unique<PicturePrefetch>(library, kStartPictures);
        TUtilModule::UsePrefetch(m_prefetch.get());
    }
    ~StartPictures()
    {
        if (m_prefetch)
            TUtilModule::UsePrefetch(nullptr);
    }

private:
    std::unique_ptr<PicturePrefetch> m_prefetch;
};

void CreateLaterWindows()
{
    FrmToast = new TFrmToast(nullptr);
    Frm_Event = new TFrm_Event(nullptr);
    // The store and the preview stand over the main window (the store modal to it alone,
    // so that the message box it shows stays usable).
    FrmMyMsg = new TFrmMyMsg(Frm_Main);
    FrmDeny = new TFrmDeny(nullptr);
    FormMsgPreview = new TFormMsgPreview(Frm_Main);
    FrmWeb = new TFrmWeb(nullptr);
}

void DestroyWindows()
{
    delete FrmWeb;
    FrmWeb = nullptr;
    delete FrmDeny;
    FrmDeny = nullptr;
    delete Frm_Event;
    Frm_Event = nullptr;
    delete FormMsgPreview;
    FormMsgPreview = nullptr;
    delete FrmMyMsg;
    FrmMyMsg = nullptr;
    delete FrmToast;
    FrmToast = nullptr;
    delete Frm_Main;
    Frm_Main = nullptr;
}

} // namespace

int RunProgram(int argc, char* argv[])
{
    // First, while the environment is the main thread's alone.
    WebEngineDiagnostics::KeepOffTerminal();
    // The font set-up is read while the application starts and the first window is built.
    FontconfigWarmup fonts;
    SetProgramPath(QString::fromLocal8Bit(argv[0]));
    // No OpenGL set-up here: the web engine module makes the context its pages share with the
    // windows when the first web view is made (WebEngineModule), not before the login window.
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    StandardTexts::InstallQtTranslations();
    SingleInstance instance(QStringLiteral("Quillon_Brixel"));
    if (!instance.IsFirst()) {
        // The raised window may stand on another display or behind other windows: the
        // terminal that started this one hears what happened.
        const QString name = ModuleSelector().GetAppName();
        const QString line = instance.AskFirstToRaise()
            ? QStringLiteral("%1 프로그램이 이미 실행 중입니다. 실행 중인 창을 앞으로 가져왔습니다.").arg(name)
            : QStringLiteral("%1 프로그램이 이미 실행 중이지만 응답하지 않습니다.").arg(name);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::RaiseRequested, &RaiseRunningWindow);
    // While the transfer library loads (below), the loader holds locks that starting a thread,
    // loading a library and a thread's first regular-expression match all wait for. So every
    // thread of the start comes first: the picture decoding, the accessibility bridge's bus
    // connection (made at the first accessibility query, by the first text a control shows)
    // and the protocol module's worker; the sweeps below make the first match.
    auto pictures = std::make_unique<StartPictures>();
    QAccessible::isActive();

    auto protocol = std::make_unique<TProtocolModule>();
    ProtocolModule = protocol.get();
    MainWindowOverlay overlay;
    ProtocolManager::SetProgressOverlay(&overlay);
    // Send files of a run that ended before its upload finished hold a whole recipient list.
    SendFile::SweepLeftovers();
    // So are copies of attached pictures (the run that made them would have deleted them).
    PictureAttachment::SweepLeftovers();
    // A missing resource library is fetched before any window, in a window of its own
    // that shows the download and can cancel it.
    ResourceDll::SetDownloader(TDownloadProgress::ResourceLibraryDownloader());
    // The transfer library loads beside the main window's building, in time for the version
    // request the start-up sends; the platform plugin is loaded by now.
    CurlLibrary::BackgroundLoad transferLibrary;
    Frm_Main = new TFrm_Main;
    int result = 0;
    const bool started = Frm_Main->FormCreate();
    pictures.reset();
    if (started) {
        CreateLaterWindows();
        Frm_Main->show();
        result = app.exec();
    }
    ProtocolManager::SetProgressOverlay(nullptr);
    DestroyWindows();
    // The worker stops and joins before the replies it fills are freed.
    protocol.reset();
    ProtocolModule = nullptr;
    return result;
}
