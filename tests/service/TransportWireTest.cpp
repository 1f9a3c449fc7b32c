#include "HttpTransport.h"

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Takes one request on 127.0.0.1 and keeps its bytes exactly as they came, for what the
// service's HTTP library does not show (a header line without a value).
class OneRequestCapture
{
public:
    OneRequestCapture()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_listener, 1);
        m_thread = std::thread([this] { Serve(); });
    }
    ~OneRequestCapture()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)); }
    QByteArray Head()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_head;
    }

private:
    void Serve()
    {
        const int peer = ::accept(m_listener, nullptr, nullptr);
        if (peer < 0)
            return;
        QByteArray data;
        char buffer[4096];
        while (!data.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            data.append(buffer, n);
        }
        m_head = data.left(data.indexOf("\r\n\r\n") + 2);
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
        ::send(peer, reply, sizeof reply - 1, 0);
        ::close(peer);
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    QByteArray m_head;
};

TEST(TransportWire, AnEmptySessionIdIsStillSentAsAHeader)
{
    OneRequestCapture capture;
    HttpTransport transport;
    const HttpResult r = transport.PostForm(capture.Url("/flatformconn/login.php"), {QStringLiteral("mode=login")},
                                            {{"sessionid", QByteArray()}}, 20);
    EXPECT_TRUE(r.ok);
    const QByteArray head = capture.Head();
    EXPECT_TRUE(head.contains("\r\nsessionid:\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nUser-Agent: Quillon PC\r\n"));
    EXPECT_TRUE(head.contains("\r\nAccept: text/html, */*\r\n"));
}

} // namespace
