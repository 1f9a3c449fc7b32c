#pragma once

#include <QString>
#include <QStringList>

// What the main window and the send flow need of a recipient frame (the address grid, the
// spreadsheet merge frame and the paste frame): how many valid numbers it holds and its
// recipient lines ("name=phone", one a line).
class IRecipientFrame
{
public:
    virtual ~IRecipientFrame() = default;
    virtual int GetAddressCount() const = 0;
    virtual QStringList GetRecipientLines() const = 0;
    // The address grid empties itself when the user logs out; the others keep their lists.
    virtual void ResetOnLogout() {}
    // A file dropped on the main window while this frame's tab is shown; frames that take
    // no files ignore it.
    virtual void ImportDroppedFile(const QString& path) { (void)path; }
    // Ctrl+V on the main window while this frame's tab is shown.
    virtual void PasteFromClipboard() {}
};
