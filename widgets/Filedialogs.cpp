/*
 * Chooses the start folder for file dialogs and builds the single-file open dialog. AskOpenFile
 * configures a QFileDialog, lets Prepare force Qt's own dialog and set the start folder, then runs
 * it through DialogSeam so that an installed handler can answer it.
 */
#include "widgets/Filedialogs.h"

#include "service/Systemutil.h"
#include "widgets/Dialogseam.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace FileDialogs {

QString StartFolder(const QString& folder)
{
    for (const QString& candidate : {folder, GetMyDocumentsFolder(false)})
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return candidate;
    return QDir::homePath();
}

void Prepare(QFileDialog& dialog, const QString& folder)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(StartFolder(folder));
}

QString AskOpenFile(QWidget* owner, const QString& objectName, const QString& title, const QString& filter,
                    const QString& folder)
{
    QFileDialog dialog(owner, title);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    Prepare(dialog, folder);
    if (DialogSeam::Exec(dialog) != QDialog::Accepted)
        return QString();
    // value(0) gives an empty text when the accepted dialog lists no file, rather than reading
    // past the end.
    return dialog.selectedFiles().value(0);
}

} // namespace FileDialogs
