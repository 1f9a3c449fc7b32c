#include "recipients/Converterguard.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// A conversion holds one folder and one group; a few more cover nested or parallel ones.
constexpr int kSlots = 4;
// How deep the removal goes into folders that a converter made inside its own.
constexpr int kMaxDepth = 8;
// Removing entries may hide others from the reading that removed them: the folder is read
// again from its start until a reading removes nothing.
constexpr int kMaxPasses = 8;
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct FolderSlot
{
    std::atomic<bool> taken{false};
    std::atomic<int> fd{-1}; // published once path is written
    char path[PATH_MAX] = {};
};

FolderSlot g_folders[kSlots];
std::atomic<pid_t> g_groups[kSlots];
struct sigaction g_before[std::size(kEndSignals)];
std::once_flag g_installed;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads the slots");

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void EmptyFolderAt(int folderFd, int depth);

// Removes one entry of the folder open as parentFd: a file or a link as it is, a folder
// with what it holds.
bool RemoveEntry(int parentFd, const char* name, unsigned char type, int depth)
{
    if (type != DT_DIR && ::unlinkat(parentFd, name, 0) == 0)
        return true;
    if ((type != DT_DIR && errno != EISDIR) || depth >= kMaxDepth)
        return false;
    const int inner = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
        EmptyFolderAt(inner, depth + 1);
        ::close(inner);
    }
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

// One reading of the folder from its start; true when it removed something.
bool EmptyPass(int folderFd, int depth)
{
    // A description of its own, so that the caller's descriptor keeps its place.
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    alignas(dirent64) char buffer[4096];
    ssize_t length;
    while ((length = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (!IsDotOrDotDot(entry->d_name))
                removed |= RemoveEntry(fd, entry->d_name, entry->d_type, depth);
        }
    }
    ::close(fd);
    return removed;
}

void EmptyFolderAt(int folderFd, int depth)
{
    for (int pass = 0; pass < kMaxPasses && EmptyPass(folderFd, depth); ++pass) {
    }
}

void ChainOrEnd(int signal, siginfo_t* info, void* context, const struct sigaction& before)
{
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
        before.sa_sigaction(signal, info, context);
        return;
    }
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
        return;
    }
    // The default: the signal is raised again and, blocked while this handler runs, ends the
    // program as soon as the handler returns.
    struct sigaction fallback
    {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void OnEndSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    for (std::atomic<pid_t>& group : g_groups)
        if (const pid_t leader = group.load(); leader > 0)
            ::kill(-leader, SIGKILL);
    for (FolderSlot& folder : g_folders)
        if (const int fd = folder.fd.load(); fd >= 0) {
            ConverterGuard::EmptyFolder(fd);
            ::rmdir(folder.path);
        }
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
        if (kEndSignals[i] == signal)
            ChainOrEnd(signal, info, context, g_before[i]);
    errno = savedErrno;
}

// Once, before the first folder or group is held; it stays, and does what was there before
// when nothing is held.
void InstallHandlers()
{
    std::call_once(g_installed, [] {
        for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
            if (::sigaction(kEndSignals[i], nullptr, &g_before[i]) != 0 || g_before[i].sa_handler == SIG_IGN)
                continue;
            struct sigaction handler
            {};
            handler.sa_sigaction = OnEndSignal;
            handler.sa_flags = SA_SIGINFO | SA_RESTART;
            ::sigemptyset(&handler.sa_mask);
            for (int other : kEndSignals)
                ::sigaddset(&handler.sa_mask, other);
            ::sigaction(kEndSignals[i], &handler, nullptr);
        }
    });
}

} // namespace

bool ConverterGuard::HoldFolder(int folderFd, const char* path)
{
    if (folderFd < 0 || std::strlen(path) >= PATH_MAX)
        return false;
    InstallHandlers();
    for (FolderSlot& folder : g_folders) {
        if (folder.taken.exchange(true))
            continue;
        std::strcpy(folder.path, path);
        folder.fd.store(folderFd);
        return true;
    }
    return false;
}

void ConverterGuard::ReleaseFolder(int folderFd)
{
    for (FolderSlot& folder : g_folders) {
        int held = folderFd;
        if (folderFd >= 0 && folder.fd.compare_exchange_strong(held, -1)) {
            folder.taken.store(false);
            return;
        }
    }
}

bool ConverterGuard::HoldGroup(pid_t group)
{
    if (group <= 0)
        return false;
    InstallHandlers();
    for (std::atomic<pid_t>& slot : g_groups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return true;
    }
    return false;
}

void ConverterGuard::ReleaseGroup(pid_t group)
{
    for (std::atomic<pid_t>& slot : g_groups) {
        pid_t held = group;
        if (group > 0 && slot.compare_exchange_strong(held, 0))
            return;
    }
}

void ConverterGuard::EmptyFolder(int folderFd) { EmptyFolderAt(folderFd, 0); }
