/*
 * Locates the program's executable, documents and per-user data folders on Linux, and moves files
 * left in earlier locations into the current documents folder. It also wraps a few system
 * services: detached process start, errno text and version strings. The documents folder is the
 * user's Documents folder when it exists and is writable, otherwise the program's subfolder of the
 * XDG data folder, which MakePrivateFolder creates owner-only. MoveEarlierDocumentsFile asks
 * GetEarlierDocumentsFolders for candidate folders and lets MoveEarlierFile copy the first match
 * through a QSaveFile, then delete the old copy. The recorded program path is the only shared
 * state, and a mutex guards it.
 */
#include "service/Systemutil.h"

#include "platform/CodeSite.h"
#include "service/DeploymentDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Guards g_programPath, which SetProgramPath may write while GetProgramPath reads it from another
// thread.
QMutex g_pathMutex;
// Empty until SetProgramPath is called, which makes GetProgramPath fall back to Qt or /proc.
QString g_programPath;

// Absolute folder of path, always ending in '/': "/usr/bin/app" gives "/usr/bin/", and "/app"
// gives "/", which already ends with '/'.
QString folderOf(const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// The name of the program's folder below the XDG data folder: one folder for every
// edition, as they share the Documents folder too.
const QString kAppDataName = QStringLiteral("quillon");

// Empty unless Qt reports a Documents location that exists as a directory and is writable, so
// callers fall back to the data folder rather than use a missing or read-only one.
QString documentsFolder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QFileInfo info(dir);
    return !dir.isEmpty() && info.isDir() && info.isWritable() ? dir : QString();
}

// Compares the absolute paths, so a relative and an absolute spelling of the same folder match.
bool sameFolder(const QString& a, const QString& b)
{
    return QDir(a).absolutePath() == QDir(b).absolutePath();
}

} // namespace

void SetProgramPath(const QString& argv0)
{
    QMutexLocker lock(&g_pathMutex);
    g_programPath = argv0;
}

// Prefers the recorded argv[0], then the first argument of a running QCoreApplication, then the
// resolved /proc/self/exe link; the inner scope releases the lock before Qt is asked.
QString GetProgramPath()
{
    {
        QMutexLocker lock(&g_pathMutex);
        if (!g_programPath.isEmpty())
            return g_programPath;
    }
    if (QCoreApplication::instance() && !QCoreApplication::arguments().isEmpty())
        return QCoreApplication::arguments().constFirst();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString GetProgramFolder()
{
    // Resolves /proc/self/exe instead of using the recorded argv[0], so a symlink named after an
    // edition still yields the real executable's folder.
    return folderOf(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

QString GetMyDocumentsPath(const QString& fileName)
{
    return QDir(GetMyDocumentsFolder(true)).filePath(fileName);
}

QString GetMyDocumentsFolder(bool create)
{
    const QString documents = documentsFolder();
    // create only affects the data-folder fallback, as documentsFolder never makes anything.
    return documents.isEmpty() ? GetAppDataFolder(create) : documents;
}

QString GetAppDataFolder(bool create)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Used when Qt reports no generic data location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir(base).filePath(kAppDataName);
    // A failed creation is logged, but the path is still returned, so callers must cope with a
    // folder that may not exist.
    if (create && !MakePrivateFolder(folder))
        CodeSite::SendError(QStringLiteral("The application-data folder cannot be made: ") + folder);
    return folder;
}

QStringList GetEarlierDocumentsFolders()
{
    const QString current = GetMyDocumentsFolder(false);
    QStringList folders;
    // The data folder is tried before the executable's folder, and whichever equals the current
    // documents folder is dropped so a file is never moved onto itself.
    for (const QString& folder : {GetAppDataFolder(false), GetProgramFolder()})
        if (!sameFolder(folder, current))
            folders.append(folder);
    return folders;
}

bool MoveEarlierFile(const QString& path, const QStringList& earlierFolders)
{
    const QFileInfo target(path);
    // An existing target wins: nothing is overwritten and false means nothing moved.
    if (target.exists())
        return false;
    for (const QString& folder : earlierFolders) {
        const QString earlier = QDir(folder).filePath(target.fileName());
        if (sameFolder(folder, target.absolutePath()) || !QFileInfo(earlier).isFile())
            continue;
        QFile in(earlier);
        // An unreadable candidate lets the next folder be tried.
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        in.close();
        QSaveFile out(path);
        // MakeOwnerOnly runs after open() so the file commit() renames into place already has mode
        // 0600; any failure here ends the search instead of trying later folders.
        if (!out.open(QIODevice::WriteOnly) || !MakeOwnerOnly(out) || out.write(bytes) != bytes.size()
            || !out.commit()) {
            CodeSite::SendError(QStringLiteral("MoveEarlierFile cannot write ") + path);
            return false;
        }
        // An installed program's folder keeps its copy; the new one is read from now on.
        if (!QFile::remove(earlier))
            CodeSite::SendWarning(QStringLiteral("MoveEarlierFile left ") + earlier);
        CodeSite::SendMsg(QStringLiteral("MoveEarlierFile moved ") + earlier + QStringLiteral(" to ") + path);
        return true;
    }
    return false;
}

bool MoveEarlierDocumentsFile(const QString& path)
{
    const QFileInfo info(path);
    // Refuses paths that already exist or lie outside the current documents folder.
    if (info.exists() || !sameFolder(info.absolutePath(), GetMyDocumentsFolder(false)))
        return false;
    return MoveEarlierFile(path, GetEarlierDocumentsFolders());
}

bool MakePrivateFolder(const QString& folder)
{
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.isDir())
        return true;
    const QString path = info.absoluteFilePath();
    const QString parent = info.absolutePath();
    // Creates missing parents first; parent != path stops the recursion at the root, whose parent
    // is itself.
    if (parent != path && !MakePrivateFolder(parent))
        return false;
    // EEXIST together with an existing directory covers another process making the folder between
    // the isDir check and mkdir.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(path).isDir());
}

bool MakeOwnerOnly(QFileDevice& file)
{
    // Read and write for the owner only, with no group or other bits.
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString GetFileVersionString(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral(QUILLON_VERSION_STRING);
    return QStringLiteral("0.0.0.0");
}

bool IsVistaOrLater() { return true; }

qint64 RunProcess(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    qint64 pid = 0;
    // An empty program is rejected before QProcess is asked; startDetached fills pid only on
    // success.
    if (program.isEmpty() || !QProcess::startDetached(program, arguments, workingFolder, &pid))
        return -1;
    return pid;
}

QString GetLastErrorText()
{
    // errno is copied first, before another call can overwrite it; 0 gets a fixed message instead
    // of strerror's text.
    const int code = errno;
    if (code == 0)
        return QStringLiteral("No error message has been recorded");
    return QString::fromLocal8Bit(std::strerror(code));
}
