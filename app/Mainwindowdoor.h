/*
 * Declares the door through which other windows reach the main window without depending on
 * TFrm_Main itself: every MainWindowAccess call is overridden and answered from the referenced
 * window. The door holds a reference and does not own the window, so it must not outlive it.
 * Copying is deleted because each door registers itself once as the access, and a copy would
 * register and withdraw a second time.
 */
#pragma once

#include "widgets/Mainwindowaccess.h"

class TFrm_Main;

// The main window's side of the door: what other windows may ask of it, answered from its
// controls and members. Registered for the main window's whole life.
class MainWindowDoor : public MainWindowAccess
{
public:
    // Registers the new door as the access.
    explicit MainWindowDoor(TFrm_Main& main);
    // Withdraws the registration only if this door still holds it.
    ~MainWindowDoor() override;
    MainWindowDoor(const MainWindowDoor&) = delete;
    MainWindowDoor& operator=(const MainWindowDoor&) = delete;

    QWidget* Window() const override;
    void ShowToast(const QString& text) override;
    bool IsToastShowing() const override;
    int Ask(const QString& text, const QString& okCaption, const QString& cancelCaption,
            const QString& notice) override;
    int SendableLimit() const override;
    void RefreshBalance(bool warnIfShort) override;
    int SendType() const override;
    SendTab CurrentSendTab() const override;
    void SelectSendType(int type) override;
    bool IsSplitSendTicked() const override;
    bool IsDuplicateSendAllowed() const override;
    QString MemoText() const override;
    void SetMemoText(const QString& text) override;
    void ClearMemoPlaceholder() override;
    QString TitleText() const override;
    QStringList MergeColumns() const override;
    void SetMergeColumns(const QStringList& columns) override;
    QString AttachedImageName() const override;
    QString AttachedImagePath() const override;
    void SetAttachedImage(const QString& name) override;
    void ReleaseAttachedImage() override;
    int AskWithPicture(const QString& text, const QString& okCaption, const QString& cancelCaption,
                       const QString& picturePath, const QPoint& at) override;
    void SetTitleText(const QString& text) override;
    IMergeRecipientFrame* MergeFrame() const override;
    void StartSend() override;
    void SetVersionNote(const QString& note) override;
    void ShowProgress(QWidget* over) override;
    void HideProgress() override;
    void ShowBalloon(const QString& title, const QString& text, int milliseconds) override;

private:
    // The window resets its door first in its destructor, so this reference stays valid for the
    // door's whole life.
    TFrm_Main& m_main;
};
