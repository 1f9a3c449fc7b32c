#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The program's file dialogs: Qt's own dialog rather than the desktop's, so that it speaks
// the program's Korean whatever language the desktop runs in, opened in the folder last
// used when it still exists, else in the documents folder (never the folder the program
// happened to be started from). Shown through the dialog seam like every modal window.
namespace FileDialogs {

// The folder a dialog opens in: folder when it is an existing folder, else the documents
// folder (the home folder when even that is missing).
QString StartFolder(const QString& folder);
// Gives a dialog made by its caller the program's way of showing and its start folder.
void Prepare(QFileDialog& dialog, const QString& folder);
// Asks for one existing file; the chosen path, or an empty text when the user cancelled.
// filter: one Qt name filter ("Text files (*.txt)").
QString AskOpenFile(QWidget* owner, const QString& objectName, const QString& title, const QString& filter,
                    const QString& folder);

} // namespace FileDialogs
