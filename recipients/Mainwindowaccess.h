#pragma once

#include <QString>

// What the recipient frames need of the main window and the picture module: the balance
// limit of the current message type, the balance refresh, the message box, the split and
// duplicate boxes, the progress overlay and the mobile-number check. Without a main window
// (a frame on its own) nothing limits or reports.
namespace MainWindowAccess {

// How many messages of the current type the balance pays for.
int SendableLimit();
void RefreshBalance(bool warnIfShort);
void ShowToast(const QString& text);
bool IsSplitSendTicked();
// The picture module's check, which warns the user itself.
bool IsMobileNumber(const QString& text);
// The main window's (hidden) box that keeps duplicate numbers in an import.
bool IsDuplicateSendAllowed();
// The progress overlay over the main window while an import runs.
void ShowProgress();
void HideProgress();

} // namespace MainWindowAccess
