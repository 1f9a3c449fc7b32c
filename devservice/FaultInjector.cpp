/*
 * Keeps the faults per endpoint name in one map behind a mutex, and a cancel flag with a condition
 * variable so that delays can be cut short. set() and clear() change the map; take() hands out a
 * fault per request and uses up counted ones. A cancel() stays in force until reset(), so each
 * later wait() ends at once. DropConnection() shuts a request's socket down both ways: a TLS one
 * is found through its SSL object, a plain one by scanning this process's descriptors in /proc for
 * the matching ports.
 */
#include "devservice/FaultInjector.h"

#include <httplib.h>

#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace devservice {

namespace {

// Returns -1 for families other than IPv4 and IPv6, which never matches a real port.
int PortOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The server's socket of a plain connection, found by its two ports; -1 when not found.
int FindSocket(int localPort, int remotePort)
{
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        struct stat info {};
        if (!ok || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_storage local {};
        sockaddr_storage peer {};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        if (PortOf(local) == localPort && PortOf(peer) == remotePort)
            return fd;
    }
    return -1;
}

} // namespace

void FaultInjector::set(const QString& endpoint, Fault fault)
{
    std::lock_guard lock(m_mutex);
    // "manager" is stored under "quillon", the name EndpointOf gives manager paths. A fault of
    // kind None with no delay removes the entry.
    const QString name = endpoint == QLatin1String("manager") ? QStringLiteral("quillon") : endpoint;
    if (fault.kind == FaultKind::None && fault.delayMs <= 0)
        m_faults.remove(name);
    else
        m_faults.insert(name, fault);
}

void FaultInjector::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

Fault FaultInjector::find(const QString& endpoint) const
{
    std::lock_guard lock(m_mutex);
    return m_faults.value(endpoint);
}

// A fault with times above 0 serves that many requests and is then removed; for times 2, two
// requests get it. With times 0 or less it stays until set() or clear(). The copy returned holds
// the count as it was before this use.
Fault FaultInjector::take(const QString& endpoint)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_faults.find(endpoint);
    if (it == m_faults.end())
        return Fault();
    const Fault fault = it.value();
    if (fault.times > 0 && --it.value().times == 0)
        m_faults.erase(it);
    return fault;
}

bool FaultInjector::cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancel;
}

// True after the full time; false at once when a cancel is already in force, because the predicate
// is checked before waiting.
bool FaultInjector::wait(int ms)
{
    std::unique_lock lock(m_mutex);
    return !m_cancelled.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_cancel; });
}

void FaultInjector::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancel = true;
    }
    m_cancelled.notify_all();
}

void FaultInjector::reset()
{
    std::lock_guard lock(m_mutex);
    m_cancel = false;
}

void FaultInjector::DropConnection(const httplib::Request& request)
{
    int fd = -1;
    if (request.ssl)
        fd = SSL_get_fd(request.ssl);
    else
        fd = FindSocket(request.local_port, request.remote_port);
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

} // namespace devservice
