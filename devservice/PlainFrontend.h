#pragma once

#include <QByteArray>
#include <QMap>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace devservice {

// The public face of a plain-http listener. The HTTP library drops header lines whose
// value is empty (and percent-decodes header values), but the tests must see exactly what
// the program sent, such as a "sessionid" header that is present and empty. So the
// listener on the public port reads each connection's request head itself, keeps it, and
// forwards the connection to the library's server on an internal loopback port. The
// internal server serves one request per connection, so each head belongs to exactly one
// request; it is found by the internal connection's local port, which the library reports
// as the request's remote port.
class PlainFrontend
{
public:
    ~PlainFrontend();

    // Listens on 127.0.0.1:port (0: a free port) and forwards to 127.0.0.1:backendPort.
    bool start(int port, int backendPort);
    void stop();
    int port() const { return m_port; }

    // The raw request head (request line and header lines) of the request whose
    // forwarding connection used this local port; empty when unknown. Taken out.
    QByteArray takeHead(int forwardPort);

private:
    void acceptLoop();
    void forward(int client);
    bool readHead(int client, QByteArray& received);
    void pump(int client, int backend);
    void track(int fd, bool add);

    int m_listen = -1;
    int m_port = 0;
    int m_backendPort = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    struct Connection
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reapFinished();

    std::list<Connection> m_connections;
    QMap<int, QByteArray> m_heads;
    QList<int> m_open; // sockets to shut down when stopping
};

} // namespace devservice
