#include "platform/SingleInstance.h"

#include "platform/CodeSite.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString RuntimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

// The one line a later instance sends; builds before and after this one speak the same.
const QByteArray kRaise = "raise\n";
// A later instance sends a line of a few bytes: a peer that goes on without ending its line
// is not one of ours.
constexpr qsizetype kLineBound = 64;
// A later instance writes its line as soon as it is connected; a peer silent this long is
// dropped rather than kept open. With the bound on the line, a peer that trickles its bytes
// is dropped too, in the end.
constexpr int kPeerPatienceMs = 5000;
constexpr int kBacklog = 16;

template <typename Call>
auto RetryOnInterrupt(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

void Warn(const QString& what)
{
    CodeSite::SendWarning(
        QStringLiteral("Single instance: %1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
}

// The socket address of the path, or nothing when the path does not fit: a shortened path
// would name another file.
std::optional<sockaddr_un> SocketAddress(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || encoded.contains('\0') || encoded.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

// One peer of the listener: its line is read as it comes in, never waiting on the peer, and
// the peer is closed once the line has ended, grown past the bound or stopped coming.
class PeerLine : public QObject
{
public:
    PeerLine(int fd, std::function<void()> raise, QObject* parent)
        : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read), m_raise(std::move(raise))
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { Read(); });
        m_patience.setSingleShot(true);
        connect(&m_patience, &QTimer::timeout, this, [this] { Finish({}); });
        m_patience.start(kPeerPatienceMs);
    }
    ~PeerLine() override { Close(); }

private:
    void Read()
    {
        char chunk[kLineBound];
        for (;;) {
            const ssize_t got = RetryOnInterrupt([&] { return ::recv(m_fd, chunk, sizeof chunk, 0); });
            if (got > 0) {
                m_patience.start(kPeerPatienceMs);
                m_line.append(chunk, got);
                const qsizetype end = m_line.indexOf('\n');
                if (end >= 0)
                    return Finish(m_line.left(end));
                if (m_line.size() >= kLineBound)
                    return Finish({});
                continue;
            }
            if (got == 0)
                return Finish(m_line); // the peer ended its line by closing
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return Finish({});
            return; // the rest comes later
        }
    }

    void Finish(const QByteArray& line)
    {
        Close();
        deleteLater();
        // Last, because whoever hears the request may end this object's owner.
        if (line.startsWith(kRaise.trimmed()))
            m_raise();
    }

    void Close()
    {
        if (m_fd < 0)
            return;
        m_notifier.setEnabled(false);
        m_patience.stop();
        ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    QSocketNotifier m_notifier;
    QTimer m_patience;
    QByteArray m_line;
    std::function<void()> m_raise;
};

// Blocking calls on the socket end after the timeout: a full backlog holds connect() back
// the same way as a full buffer holds a write.
bool SetSendTimeout(int fd, int timeoutMs)
{
    timeval limit{};
    if (timeoutMs >= 0) {
        const int ms = qMax(timeoutMs, 1); // zero would mean no limit at all
        limit.tv_sec = ms / 1000;
        limit.tv_usec = (ms % 1000) * 1000;
    }
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

bool Connect(int fd, const sockaddr_un& address)
{
    const int done =
        RetryOnInterrupt([&] { return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address); });
    return done == 0 || errno == EISCONN;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t sent = RetryOnInterrupt(
            [&] { return ::send(fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL); });
        if (sent <= 0)
            return false;
        written += sent;
    }
    return true;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent)
{
    const QString folder = RuntimeFolder();
    m_socketPath = QDir(folder).filePath(name);
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);
    m_first = m_lock->tryLock(0);
    if (m_first)
        Listen();
}

SingleInstance::~SingleInstance()
{
    if (m_listener < 0)
        return;
    delete m_listenerNotifier;
    ::close(m_listener);
    // The lock is still held here, so the file is still the one this instance made.
    ::unlink(QFile::encodeName(m_socketPath).constData());
}

void SingleInstance::Listen()
{
    const std::optional<sockaddr_un> address = SocketAddress(m_socketPath);
    if (!address) {
        CodeSite::SendWarning(QStringLiteral("Single instance: the path %1 is too long for a local socket; "
                                             "later starts cannot reach this one")
                                  .arg(m_socketPath));
        return;
    }
    // Only the holder of the lock gets here, so a socket file already there was left by an
    // instance that ended without removing it, and would block the bind.
    if (::unlink(address->sun_path) < 0 && errno != ENOENT)
        Warn(QStringLiteral("cannot remove the old socket %1").arg(m_socketPath));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Warn(QStringLiteral("no socket"));
        return;
    }
    // The socket file takes the socket's mode when it is bound: reachable by the user alone.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) < 0
        || ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) < 0) {
        Warn(QStringLiteral("cannot make the socket %1").arg(m_socketPath));
        ::close(fd);
        return;
    }
    if (::listen(fd, kBacklog) < 0) {
        Warn(QStringLiteral("cannot listen on %1").arg(m_socketPath));
        ::close(fd);
        ::unlink(address->sun_path);
        return;
    }
    m_listener = fd;
    m_listenerNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &SingleInstance::AcceptPeers);
}

void SingleInstance::AcceptPeers()
{
    for (;;) {
        const int peer =
            RetryOnInterrupt([this] { return ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); });
        if (peer >= 0) {
            new PeerLine(
                peer, [this] { emit RaiseRequested(); }, this);
            continue;
        }
        if (errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            Warn(QStringLiteral("cannot accept a later start"));
        return;
    }
}

bool SingleInstance::AskFirstToRaise(int timeoutMs) const
{
    const std::optional<sockaddr_un> address = SocketAddress(m_socketPath);
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool asked = SetSendTimeout(fd, timeoutMs) && Connect(fd, *address) && WriteAll(fd, kRaise);
    ::close(fd);
    return asked;
}
