#include "widgets/Mainwindowaccess.h"

#include "service/Utilmodule.h"

#include <climits>

namespace {

// Stands in while no main window is registered: nothing limits, nothing is shown, every
// question is cancelled.
class NoMainWindow : public MainWindowAccess
{
public:
    QWidget* Window() const override { return nullptr; }
    void ShowToast(const QString&) override {}
    bool IsToastShowing() const override { return false; }
    // 9 is the Cancel result, so a question asked without a main window is refused.
    int Ask(const QString&, const QString&, const QString&, const QString&) override { return 9; }
    // The largest int, so no count of recipients ever exceeds the limit.
    int SendableLimit() const override { return INT_MAX; }
    void RefreshBalance(bool) override {}
    int SendType() const override { return 1; }
    SendTab CurrentSendTab() const override { return SendTab::Address; }
    void SelectSendType(int) override {}
    bool IsSplitSendTicked() const override { return false; }
    bool IsDuplicateSendAllowed() const override { return false; }
    QString MemoText() const override { return QString(); }
    void SetMemoText(const QString&) override {}
    void ClearMemoPlaceholder() override {}
    QString TitleText() const override { return QString(); }
    QStringList MergeColumns() const override { return {}; }
    void SetMergeColumns(const QStringList&) override {}
    QString AttachedImageName() const override { return QString(); }
    QString AttachedImagePath() const override { return QString(); }
    void SetAttachedImage(const QString&) override {}
    void ReleaseAttachedImage() override {}
    // Refused like Ask, whatever picture is given.
    int AskWithPicture(const QString&, const QString&, const QString&, const QString&, const QPoint&) override
    {
        return 9;
    }
    void SetTitleText(const QString&) override {}
    IMergeRecipientFrame* MergeFrame() const override { return nullptr; }
    void StartSend() override {}
    void SetVersionNote(const QString&) override {}
    void ShowProgress(QWidget*) override {}
    void HideProgress() override {}
    void ShowBalloon(const QString&, const QString&, int) override {}
};

// A static object, so Get always has something to return.
NoMainWindow g_noMainWindow;
MainWindowAccess* g_door = nullptr;

} // namespace

MainWindowAccess& MainWindowAccess::Get() { return g_door ? *g_door : g_noMainWindow; }

void MainWindowAccess::Register(MainWindowAccess* door) { g_door = door; }

bool MainWindowAccess::IsRegistered() { return g_door != nullptr; }

bool MainWindowAccess::IsMobileNumber(const QString& text)
{
    // False when the picture module is absent; only a check result of exactly 1 counts as a mobile
    // number.
    return UtilModule && UtilModule->CheckMobileNumber(text) == 1;
}
