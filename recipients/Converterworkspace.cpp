#include "recipients/Converterworkspace.h"

#include "platform/CodeSite.h"
#include "recipients/Converterguard.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A sweep may take a folder between its making and its lock: the maker then finds its name
// gone and makes another.
constexpr int kMakeTries = 5;

int OpenFolder(int parentFd, const char* name)
{
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool Lock(int fd, int how)
{
    int result;
    while ((result = ::flock(fd, how)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Whether the folder open as fd still stands at path.
bool StandsAt(int fd, const char* path)
{
    struct stat opened
    {};
    struct stat named
    {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path, &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}

bool IsLeftover(const char* name)
{
    return std::strncmp(name, ConverterWorkspace::kNamePrefix, std::strlen(ConverterWorkspace::kNamePrefix)) == 0;
}

// Removes the folder name of the temporary folder when it is this user's and nobody holds it.
void SweepOne(int tempFd, const char* name)
{
    const int fd = OpenFolder(tempFd, name);
    if (fd < 0)
        return; // a link, a file, or gone
    struct stat info
    {};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && Lock(fd, LOCK_EX | LOCK_NB)) {
        ConverterGuard::EmptyFolder(fd);
        if (::unlinkat(tempFd, name, AT_REMOVEDIR) == 0)
            CodeSite::SendMsg(QStringLiteral("ConverterWorkspace: removed the leftover ")
                              + QString::fromLocal8Bit(name));
    }
    ::close(fd);
}

} // namespace

ConverterWorkspace::ConverterWorkspace()
{
    SweepLeftovers();
    for (int i = 0; i < kMakeTries && !Make(); ++i) {
    }
    if (m_fd < 0)
        CodeSite::SendError(QStringLiteral("ConverterWorkspace: no private folder in ") + QDir::tempPath());
    else if (!ConverterGuard::HoldFolder(m_fd, m_path.constData()))
        CodeSite::SendWarning(QStringLiteral("ConverterWorkspace: the folder is not guarded at the program's end"));
}

ConverterWorkspace::~ConverterWorkspace()
{
    if (m_fd < 0)
        return;
    ConverterGuard::EmptyFolder(m_fd);
    ::rmdir(m_path.constData());
    ConverterGuard::ReleaseFolder(m_fd);
    ::close(m_fd); // the lock goes with it
}

bool ConverterWorkspace::Make()
{
    QByteArray path = QFile::encodeName(QDir::tempPath()) + '/' + kNamePrefix + "XXXXXX";
    if (!::mkdtemp(path.data()))
        return false;
    const int fd = OpenFolder(AT_FDCWD, path.constData());
    if (fd < 0 || !Lock(fd, LOCK_EX)) {
        if (fd >= 0)
            ::close(fd);
        ::rmdir(path.constData());
        return false;
    }
    if (!StandsAt(fd, path.constData())) {
        ::close(fd); // swept before it was locked: the name is no longer this folder's
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

QString ConverterWorkspace::Path() const { return QFile::decodeName(m_path); }

QString ConverterWorkspace::FilePath(const QString& name) const { return QDir(Path()).filePath(name); }

void ConverterWorkspace::SweepLeftovers()
{
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    const int tempFd = ::open(temp.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tempFd < 0)
        return;
    // Its own description: the listing reads through it, the removals go through the other.
    const int listingFd = ::fcntl(tempFd, F_DUPFD_CLOEXEC, 0);
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing && listingFd >= 0)
        ::close(listingFd);
    if (listing) {
        while (const dirent* entry = ::readdir(listing))
            if (IsLeftover(entry->d_name))
                SweepOne(tempFd, entry->d_name);
        ::closedir(listing);
    }
    ::close(tempFd);
}
