/*
 * Picks the file for the spreadsheet and text imports. Open builds a filter and a starting folder
 * from the path stored under ExcelPath or TextFilePath, and passes them to Choose. Choose runs the
 * chooser installed by SetChooser, or the application's open dialog when none is installed. Open
 * returns the path only when one was chosen and the file exists; otherwise it logs the reason and
 * returns an empty string.
 */
#include "Filechoice.h"

#include "CodeSite.h"
#include "Filedialogs.h"
#include "Inimodule.h"
#include "Mainwindowaccess.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Empty until SetChooser installs a function; Choose tests it on every call to pick between it and
// the dialog.
FileChoice::Chooser g_chooser;

QString ChooseWithDialog(const QString& filter, const QString& folder)
{
    return FileDialogs::AskOpenFile(MainWindowAccess::Get().Window(), QStringLiteral("OpenDialogExcel"), QString(),
                                    filter, folder);
}

QString FolderOf(const QString& path)
{
    if (path.isEmpty())
        return {};
    // absolutePath drops the file name: "C:/data/list.xlsx" gives "C:/data".
    return QFileInfo(path).absolutePath();
}

} // namespace

void FileChoice::SetChooser(Chooser chooser) { g_chooser = std::move(chooser); }

QString FileChoice::Choose(const QString& filter, const QString& folder)
{
    return g_chooser ? g_chooser(filter, folder) : ChooseWithDialog(filter, folder);
}

QString FileChoice::Open(bool spreadsheet)
{
    const QString filter =
        spreadsheet ? QStringLiteral("EXCEL files (*.xls *.xlsx *.csv *.txt)") : QStringLiteral("Text files (*.txt)");
    const QString key = spreadsheet ? QStringLiteral("ExcelPath") : QStringLiteral("TextFilePath");
    // Without the ini module, or with nothing stored under the key, the folder is empty.
    const QString folder = IniMod ? FolderOf(IniMod->ReadPreference(key, QString())) : QString();
    const QString chosen = Choose(filter, folder);
    if (chosen.isEmpty()) {
        CodeSite::SendWarning(QStringLiteral("OpenDialogExcel canceled..."));
        return {};
    }
    // Lets events queued while the dialog was open be handled before the file is checked.
    QCoreApplication::processEvents();
    if (!QFileInfo::exists(chosen)) {
        CodeSite::SendError(QStringLiteral("Not Found File = ") + chosen);
        return {};
    }
    return chosen;
}
