#include "Systemutil.h"

#include "DeploymentDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace {

QMutex g_pathMutex;
QString g_programPath;

QString folderOf(const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString existingFolder(QStandardPaths::StandardLocation location)
{
    const QString dir = QStandardPaths::writableLocation(location);
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

} // namespace

void SetProgramPath(const QString& argv0)
{
    QMutexLocker lock(&g_pathMutex);
    g_programPath = argv0;
}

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
    return folderOf(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

QString GetMyDocumentsPath(const QString& fileName)
{
    QString dir = existingFolder(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = existingFolder(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        return GetProgramFolder() + fileName;
    return QDir(dir).filePath(fileName);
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
    if (program.isEmpty() || !QProcess::startDetached(program, arguments, workingFolder, &pid))
        return -1;
    return pid;
}

QString GetLastErrorText()
{
    const int code = errno;
    if (code == 0)
        return QStringLiteral("No error message has been recorded");
    return QString::fromLocal8Bit(std::strerror(code));
}
