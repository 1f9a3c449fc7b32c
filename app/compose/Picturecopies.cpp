/*
 * Keeps a text list, one UTF-8 path per line, of the picture copies the program has made, and
 * deletes picture files only by going through that list. Note adds a path before its copy is
 * written, and Remove deletes one file and drops its line. RemoveAll deletes every listed file
 * that has a copy name and lies in a current or earlier documents folder; only paths whose delete
 * failed while the file still exists stay listed. An empty list is stored as no list file at all.
 */
#include "app/compose/Picturecopies.h"

#include "platform/CodeSite.h"
#include "service/Systemutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

namespace {

// Blank lines and surrounding whitespace are dropped, and a list file that is missing or cannot be
// opened reads as an empty list.
QStringList ReadList()
{
    QFile file(PictureCopies::ListPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

// QSaveFile writes the new list apart and replaces the old one only on commit, so a failed write
// leaves the earlier list as it was.
bool WriteList(const QStringList& paths)
{
    const QString listPath = PictureCopies::ListPath();
    if (paths.isEmpty())
        return QFile::remove(listPath) || !QFile::exists(listPath);
    if (!MakePrivateFolder(QFileInfo(listPath).absolutePath()))
        return false;
    QSaveFile file(listPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    MakeOwnerOnly(file);
    for (const QString& path : paths)
        file.write(path.toUtf8() + '\n');
    return file.commit();
}

// The folders the program's documents files live in, now or in an earlier run.
bool InDocumentsFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QStringList folders = GetEarlierDocumentsFolders();
    folders.prepend(GetMyDocumentsFolder(false));
    for (const QString& candidate : folders) {
        if (!candidate.isEmpty() && QDir(candidate).absolutePath() == QDir(folder).absolutePath())
            return true;
    }
    return false;
}

} // namespace

QString PictureCopies::ListPath() { return GetAppDataFolder(false) + QStringLiteral("/picturecopies.lst"); }

bool PictureCopies::IsCopyName(const QString& fileName)
{
    // The id part may be empty, and the stamp must be exactly 14 digits: "_12345678901234.jpg"
    // matches, while "a_1234.jpg" and "a_12345678901234.JPG" do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]*_[0-9]{14}\\.jpg$"));
    return pattern.match(fileName).hasMatch();
}

bool PictureCopies::Note(const QString& path)
{
    QStringList paths = ReadList();
    if (!paths.contains(path))
        paths.append(path);
    if (WriteList(paths))
        return true;
    CodeSite::SendWarning(QStringLiteral("PictureCopies::Note: the list of copies was not written"));
    return false;
}

void PictureCopies::Remove(const QString& path)
{
    if (path.isEmpty())
        return;
    if (!QFile::remove(path) && QFile::exists(path))
        CodeSite::SendWarning(QStringLiteral("PictureCopies::Remove: a copy could not be deleted: ") + path);
    QStringList paths = ReadList();
    // The list is rewritten only when the path was on it, so removing an unlisted file never
    // touches the list file.
    if (paths.removeAll(path) > 0)
        WriteList(paths);
}

int PictureCopies::RemoveAll()
{
    CodeSiteMethod method("PictureCopies::RemoveAll");
    int removed = 0;
    QStringList kept;
    for (const QString& path : ReadList()) {
        if (!IsCopyName(QFileInfo(path).fileName()) || !InDocumentsFolder(path))
            continue; // not a copy of ours: never deleted, and forgotten
        if (QFile::remove(path))
            ++removed;
        else if (QFile::exists(path))
            kept.append(path); // tried again next time
    }
    // Paths that were deleted, were already gone or failed the name and folder test all drop off
    // here.
    WriteList(kept);
    return removed;
}
