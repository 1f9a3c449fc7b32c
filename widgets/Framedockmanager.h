#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class TFrameWebview;
class TFrmProgress;

// Keeps the frames that the main window shows in its recipient column and main panel:
// each is made on first use, kept for the rest of the run (the web view frame excepted)
// and moved in and out of its dock site. Also shows the busy overlay over a window.
//
// The recipient frames and the push frame are made through factories that the code of
// those frames installs; until then each slot gets an empty frame of the designed name.
// The address frame's factory returns a frame that has already run its InitForm.
class FrameDockManager
{
public:
    using FrameFactory = std::function<QWidget*(QWidget* owner)>;
    struct Account
    {
        QString usercode;
        QString userid;
    };
    using AccountSource = std::function<Account()>;

    enum Slot { AddressSlot = 0, ExcelSendModeSlot = 1, ExcelPasteSlot = 2, ProgressSlot = 3, WebviewSlot = 4, PushSlot = 5 };
    enum WebPage { MsgListPage = 0, OrderListPage = 1, MyUserPage = 3, MyInfoPage = 4 };

    FrameDockManager();
    ~FrameDockManager();
    FrameDockManager(const FrameDockManager&) = delete;
    FrameDockManager& operator=(const FrameDockManager&) = delete;

    // The main window's panels: PanelRightAddress (recipient frames), PanelMain (web view
    // and push frame), PanelMainRight (push frame owner and bounds), and the main form on
    // which an overlay for a window at 0, 0 is centred.
    void SetDockSites(QWidget* panelRightAddress, QWidget* panelMain, QWidget* panelMainRight);
    void SetMainForm(QWidget* mainForm);
    // The login reply's usercode and userid, read when an account page is opened.
    void SetAccountSource(AccountSource source);

    void SetAddressFrameFactory(FrameFactory factory);
    void SetExcelSendModeFrameFactory(FrameFactory factory);
    void SetExcelPasteFrameFactory(FrameFactory factory);
    void SetPushFrameFactory(FrameFactory factory);

    void ShowAddressFrame();
    void ShowExcelSendModeFrame();
    void ShowExcelPasteFrame();
    void UndockRightFrames();
    void ShowPushFrame();
    void HidePushFrame();
    void ShowWebview(int page);
    void HideWebview();
    void ShowProgress(QWidget* form);
    void HideProgress();

    // The slots' frames, null while not yet made (or, for the web view, after it was hidden).
    QWidget* AddressFrame() const { return m_frames[AddressSlot]; }
    QWidget* ExcelSendModeFrame() const { return m_frames[ExcelSendModeSlot]; }
    QWidget* ExcelPasteFrame() const { return m_frames[ExcelPasteSlot]; }
    QWidget* PushFrame() const { return m_frames[PushSlot]; }
    TFrameWebview* Webview() const;
    TFrmProgress* Progress() const;

private:
    static constexpr int kSlots = 6;

    QWidget* Ensure(Slot slot, const FrameFactory& factory, QWidget* owner, const QString& defaultName);
    void Undock(Slot slot);
    void ShowRightFrame(Slot slot, const FrameFactory& factory, const QString& defaultName);
    void LoadPage(TFrameWebview* frame, int page);
    struct Placement
    {
        QWidget* host;  // the window the overlay is laid on
        QRect bounds;   // in the host's coordinates
    };
    Placement PlaceProgress(QWidget* form) const;

    // Weak: the overlay belongs to the window it covers and goes when that window goes; a
    // frame docked into a panel that is freed goes with the panel.
    QPointer<QWidget> m_frames[kSlots];
    QPointer<QWidget> m_panelRightAddress;
    QPointer<QWidget> m_panelMain;
    QPointer<QWidget> m_panelMainRight;
    QPointer<QWidget> m_mainForm;
    AccountSource m_account;
    FrameFactory m_addressFactory;
    FrameFactory m_excelSendModeFactory;
    FrameFactory m_excelPasteFactory;
    FrameFactory m_pushFactory;
};
