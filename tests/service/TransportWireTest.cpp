/*
 * Checks the bytes the transport puts on the wire against a bare loopback listener: the header
 * lines it writes, how it escapes an address, and how far it follows redirects. OneRequestCapture
 * accepts on its own thread and stores each request head under a mutex, so the tests read the
 * heads only after the transfer call has returned.
 */
#include "service/HttpTransport.h"

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// Answers every request on 127.0.0.1 with one fixed reply and keeps each request head
// exactly as it came: the wire format, and redirects the service never sends.
class OneRequestCapture
{
public:
    explicit OneRequestCapture(QByteArray reply = QByteArray(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}"))
        : m_reply(std::move(reply))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Port 0 lets the system pick a free loopback port, which getsockname then reads back, so
        // no fixed port is needed.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_listener, 1);
        m_thread = std::thread([this] { Serve(); });
    }
    // The shutdown makes the blocked accept fail, which ends Serve; the listener is closed only
    // after the join, so the thread never uses a closed descriptor.
    ~OneRequestCapture()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)); }
    // The heads seen so far (call after the transfer has ended).
    QList<QByteArray> Heads()
    {
        std::lock_guard lock(m_mutex);
        return m_heads;
    }
    QByteArray Head() { return Heads().value(0); }

private:
    void Serve()
    {
        for (;;) {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            if (peer < 0)
                return;
            QByteArray data;
            char buffer[4096];
            // Reads only up to the blank line that ends the head; any body is left unread.
            while (!data.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                data.append(buffer, n);
            }
            {
                std::lock_guard lock(m_mutex);
                // The head is kept through the CRLF of its last header line, without the blank
                // line. If the peer closed before the terminator, indexOf gives -1 and only the
                // first byte is kept.
                m_heads.append(data.left(data.indexOf("\r\n\r\n") + 2));
            }
            ::send(peer, m_reply.constData(), static_cast<size_t>(m_reply.size()), MSG_NOSIGNAL);
            ::close(peer);
        }
    }

    QByteArray m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    QList<QByteArray> m_heads;
};

TEST(TransportWire, AnEmptySessionIdIsStillSentAsAHeader)
{
    OneRequestCapture capture;
    HttpTransport transport;
    const HttpResult r = transport.PostForm(capture.Url("/flatformconn/login.php"), {QStringLiteral("mode=login")},
                                            {{"sessionid", QByteArray()}}, 20);
    EXPECT_TRUE(r.ok);
    const QByteArray head = capture.Head();
    // An empty value still yields the header name followed directly by CRLF, with no space after
    // the colon.
    EXPECT_TRUE(head.contains("\r\nsessionid:\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nUser-Agent: Quillon PC\r\n"));
    EXPECT_TRUE(head.contains("\r\nAccept: text/html, */*\r\n"));
}

TEST(TransportWire, AnAddressKeepsItsEscapesAndEncodesWhatItCannotHold)
{
    OneRequestCapture capture;
    HttpTransport transport;
    // An encoded value ("A&B =" as %41%26B%20%3D) must not be encoded a second time, or
    // it would reach the server as other text; a bare "%" and non-ASCII text are encoded.
    const HttpResult r = transport.Get(capture.Url("/geocoder/search") + QStringLiteral("?q=%41%26B%20%3D&t=한 글&p=100%"), 20);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // Only what an address cannot hold changes: each UTF-8 byte of 한 and 글 and the space become
    // %XX, the bare % becomes %25, and %41%26B%20%3D passes unchanged.
    EXPECT_TRUE(capture.Head().startsWith(
        "GET /geocoder/search?q=%41%26B%20%3D&t=%ED%95%9C%20%EA%B8%80&p=100%25 HTTP/1.1\r\n"))
        << capture.Head().toStdString();
    EXPECT_EQ(r.body, QByteArray("{}"));
}

QByteArray RedirectTo(const QString& location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location.toUtf8()
        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

TEST(TransportWire, RedirectsStopAfterFiveAndNeverLeaveHttpAndHttps)
{
    {
        OneRequestCapture loop(RedirectTo(QStringLiteral("/again")));
        HttpTransport transport;
        // Every reply redirects to /again on the same listener, so the chain ends only at the
        // transport's limit, and the call fails instead of returning the redirect.
        EXPECT_FALSE(transport.PostForm(loop.Url("/start"), {QStringLiteral("mode=list")}, {}, 20).ok);
        EXPECT_EQ(loop.Heads().size(), 6); // the request and five redirects
    }
    {
        OneRequestCapture other(RedirectTo(QStringLiteral("ftp://127.0.0.1/file")));
        HttpTransport transport;
        // An ftp Location is refused without a second request, so only the first head is recorded.
        EXPECT_FALSE(transport.PostForm(other.Url("/start"), {QStringLiteral("mode=list")}, {}, 20).ok);
        EXPECT_EQ(other.Heads().size(), 1);
    }
}

} // namespace
