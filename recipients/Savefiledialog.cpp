#include "recipients/Savefiledialog.h"

#include "widgets/Dialogseam.h"
#include "widgets/Filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace SaveFileDialog {

QString Ask(QWidget* owner, const QString& title, const QString& defaultSuffix)
{
    QFileDialog dialog(owner, title);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    FileDialogs::Prepare(dialog, QString());
    dialog.selectFile(QString());
    if (DialogSeam::Exec(dialog) != QDialog::Accepted)
        return {};
    const QString path = dialog.selectedFiles().value(0);
    // Without a typed name the dialog answers its folder, which is no file name.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return {};
    return path;
}

} // namespace SaveFileDialog
