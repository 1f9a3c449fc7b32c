/*
 * Forwards each connection on a loopback listener to a backend port on loopback, after reading and
 * keeping the client's request head. start binds the listener and starts an acceptor thread. Each
 * accepted client gets its own thread, which reads the head, connects to the backend, files the
 * head under that connection's local port, replays the bytes and then pumps both ways. m_mutex
 * guards m_connections, m_heads and m_open, which the connection threads, takeHead and stop share.
 * stop sets m_stopping, joins the acceptor, shuts down the tracked sockets so blocked threads
 * wake, and joins the connection threads.
 */
#include "devservice/PlainFrontend.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devservice {

namespace {

// A head larger than 64 KiB without its blank line ends the connection without forwarding it.
const int kMaxHead = 64 * 1024;
const int kPollMs = 100;
// Only polls that time out count toward this limit, in steps of kPollMs.
const int kHeadTimeoutMs = 10000;

int LoopbackSocket(int port, sockaddr_in& address)
{
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// The port the socket is bound to, or 0 on failure. It reads back the port the kernel chose for
// port 0 and the ephemeral port of the backend connection.
int LocalPort(int fd)
{
    sockaddr_in address {};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// send may write less than asked, so this loops until everything is out. MSG_NOSIGNAL makes a
// closed peer return an error instead of raising SIGPIPE.
bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

PlainFrontend::~PlainFrontend()
{
    stop();
}

bool PlainFrontend::start(int port, int backendPort)
{
    sockaddr_in address {};
    m_listen = LoopbackSocket(port, address);
    const int yes = 1;
    // SO_REUSEADDR lets a restart bind the port again while old connections are still in
    // TIME_WAIT.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 64) != 0) {
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
        return false;
    }
    // With port 0 the kernel picks a free port, and m_port reports it.
    m_port = LocalPort(m_listen);
    m_backendPort = backendPort;
    m_stopping = false;
    // m_stopping is cleared before the thread starts so the loop does not exit at once after an
    // earlier stop.
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void PlainFrontend::stop()
{
    // Does nothing when never started or already stopped, so the destructor can call it after an
    // explicit stop.
    if (m_listen < 0)
        return;
    m_stopping = true;
    // Joining the acceptor first means no connection is added after this point and the listen
    // socket is no longer in use when it is closed.
    if (m_acceptor.joinable())
        m_acceptor.join();
    ::close(m_listen);
    m_listen = -1;
    std::list<Connection> connections;
    {
        std::lock_guard lock(m_mutex);
        // Shutting down each tracked socket wakes the poll and recv calls in the connection
        // threads. The list is swapped out under the lock but joined outside it, because those
        // threads take m_mutex in track.
        for (int fd : std::as_const(m_open))
            ::shutdown(fd, SHUT_RDWR);
        connections.swap(m_connections);
    }
    for (Connection& c : connections)
        c.thread.join();
    m_heads.clear();
    m_port = 0;
}

QByteArray PlainFrontend::takeHead(int forwardPort)
{
    std::lock_guard lock(m_mutex);
    return m_heads.take(forwardPort);
}

void PlainFrontend::track(int fd, bool add)
{
    std::lock_guard lock(m_mutex);
    if (add)
        m_open.append(fd);
    else
        m_open.removeOne(fd);
}

void PlainFrontend::acceptLoop()
{
    while (!m_stopping) {
        // Polling with a timeout instead of blocking in accept lets the loop notice m_stopping
        // within 100 ms.
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        track(client, true);
        // Joins threads that have already finished, so m_connections does not keep one entry per
        // past connection.
        reapFinished();
        // The flag is shared with the thread so reapFinished can pick out finished threads without
        // joining a running one.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(m_mutex);
        m_connections.push_back({std::thread([this, client, done] {
                                     forward(client);
                                     *done = true;
                                 }),
                                 done});
    }
}

void PlainFrontend::reapFinished()
{
    std::list<Connection> finished;
    {
        std::lock_guard lock(m_mutex);
        // splice moves the node itself, so next is taken before the move. Joining happens after
        // the lock is released.
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            auto next = std::next(it);
            if (*it->done)
                finished.splice(finished.end(), m_connections, it);
            it = next;
        }
    }
    for (Connection& c : finished)
        c.thread.join();
}

bool PlainFrontend::readHead(int client, QByteArray& received)
{
    char buffer[16384];
    int waited = 0;
    // Reads until the blank line that ends the head. Bytes that arrive after it, such as body
    // bytes, stay in received and are forwarded too.
    while (!received.contains("\r\n\r\n")) {
        if (m_stopping || received.size() > kMaxHead || waited > kHeadTimeoutMs)
            return false;
        pollfd p{client, POLLIN, 0};
        // A poll error counts as 100 ms waited, the same as a timeout.
        if (::poll(&p, 1, kPollMs) <= 0) {
            waited += kPollMs;
            continue;
        }
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        received.append(buffer, n);
        // A TLS handshake on the plain port is refused at once, as a plain server does.
        if (received.startsWith('\x16'))
            return false;
    }
    return true;
}

void PlainFrontend::forward(int client)
{
    QByteArray received;
    sockaddr_in address {};
    // The backend socket is created before the head is read, and is closed at the end even when
    // reading fails.
    const int backend = LoopbackSocket(m_backendPort, address);
    if (readHead(client, received) && backend >= 0
        && ::connect(backend, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        track(backend, true);
        // The backend sees this port as the client's remote port, and it is the key under which
        // the head is filed.
        const int forwardPort = LocalPort(backend);
        {
            std::lock_guard lock(m_mutex);
            // Filed before any byte reaches the backend, so the head is present by the time the
            // server asks for it. The stored head keeps the final CRLF of the last header line and
            // drops the empty line.
            m_heads.insert(forwardPort, received.left(received.indexOf("\r\n\r\n") + 2));
        }
        // Sends the whole received buffer, including any body bytes read past the head.
        if (WriteAll(backend, received.constData(), received.size()))
            pump(client, backend);
        track(backend, false);
        // A head the server never asked for (a request it refused) must not be taken for
        // a later request on the same port.
        takeHead(forwardPort);
    }
    if (backend >= 0)
        ::close(backend);
    track(client, false);
    ::close(client);
}

// Copies both ways until the server side ends; the server closes after its one reply (or
// without a reply, when told to drop the connection), and the client sees the same.
void PlainFrontend::pump(int client, int backend)
{
    char buffer[16384];
    bool clientOpen = true;
    while (!m_stopping) {
        // After the client has half-closed, its events are set to 0, so its end of file is not
        // read again.
        pollfd p[2] = {{backend, POLLIN, 0}, {client, short(clientOpen ? POLLIN : 0), 0}};
        if (::poll(p, 2, kPollMs) <= 0)
            continue;
        if (p[0].revents) {
            // End of stream or an error on the backend, or a failed write to the client, ends the
            // pump; forward then closes both sockets.
            const ssize_t n = ::recv(backend, buffer, sizeof buffer, 0);
            if (n <= 0 || !WriteAll(client, buffer, n))
                return;
        }
        if (clientOpen && p[1].revents) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // The client's end of stream is passed on as a half-close, so the backend can
                // still send its reply.
                clientOpen = false;
                ::shutdown(backend, SHUT_WR);
            } else if (!WriteAll(backend, buffer, n)) {
                return;
            }
        }
    }
}

} // namespace devservice
