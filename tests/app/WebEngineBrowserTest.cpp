// Loads real pages through Qt WebEngine from a small HTTP server on 127.0.0.1, with the
// browser made as the program makes it: the web engine module loaded on the first one.
#include "platform/Browser.h"

#include "tests/common/EventWait.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers every request with a tiny page and keeps the raw bytes of the first request.
class PageServer : public QObject
{
public:
    // Listens on localhost at a free port and sends every readyRead of each new connection to
    // Read.
    PageServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        });
    }

    QUrl Url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }

    // Both split the kept request at its first blank line; Body skips the four bytes of
    // "\r\n\r\n".
    QByteArray Head() const { return request.left(request.indexOf("\r\n\r\n")); }
    QByteArray Body() const { return request.mid(request.indexOf("\r\n\r\n") + 4); }
    bool complete = false;

private:
    // Bytes gather per socket until the headers end and Content-Length more bytes have arrived.
    // For example, headers ending at 100 with length 25 wait for 129 bytes. Only the first request
    // that is not a favicon fetch is kept; every complete request gets the same page.
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : buffer.left(end).split('\n')) {
            if (line.trimmed().toLower().startsWith("content-length:"))
                length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        if (!complete && !buffer.startsWith("GET /favicon")) {
            request = buffer;
            complete = true;
        }
        const QByteArray page = "<html><body>ok</body></html>";
        // Connection: close and the disconnect end each exchange, so the buffer for that socket
        // can be dropped.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(page.size()) + "\r\n\r\n" + page);
        socket->disconnectFromHost();
        buffers.remove(socket);
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
    QByteArray request;
};

// The program's own browser, from the module, with the view's signal of a finished load (by
// name: this test links no Qt WebEngine of its own).
struct RealBrowser
{
    // The spy binds loadFinished by name on the module's widget; it is invalid if the module gave
    // no such widget.
    RealBrowser()
        : browser(BrowserFactory::Create(nullptr, QString())), loaded(browser->Widget(), SIGNAL(loadFinished(bool)))
    {
    }
    // Deleting the widget is how this test disposes of the browser.
    ~RealBrowser() { delete browser->Widget(); }
    IBrowser* operator->() const { return browser; }

    IBrowser* browser;
    QSignalSpy loaded;
};

TEST(WebEngineBrowserTest, PostsTheFormBodyWithItsContentType)
{
    PageServer server;
    RealBrowser browser;
    ASSERT_TRUE(browser.loaded.isValid()) << "the web engine module was not loaded";
    browser->Widget()->resize(400, 300);
    browser->Widget()->show();
    QSignalSpy& loaded = browser.loaded;
    // The body goes out byte for byte: "%26" arrives still encoded, as the Body check shows.
    browser->NavigatePost(server.Url(QStringLiteral("/appweb/myinfo.html")), "usercode=C%261&userid=kim",
                          "Content-Type", "application/x-www-form-urlencoded");
    // Waits for both the server's recorded request and the view's finished load, so the checks
    // below see a complete exchange.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.complete && !loaded.isEmpty(); }, kEventWaitMs));
    EXPECT_TRUE(server.Head().startsWith("POST /appweb/myinfo.html HTTP/1.1"));
    EXPECT_TRUE(server.Head().toLower().contains("content-type: application/x-www-form-urlencoded"));
    EXPECT_EQ(server.Body(), QByteArray("usercode=C%261&userid=kim"));
    EXPECT_TRUE(loaded.first().first().toBool());
}

TEST(WebEngineBrowserTest, NavigatesWithAPlainGetAndCanBeDisabled)
{
    PageServer server;
    RealBrowser browser;
    ASSERT_TRUE(browser.loaded.isValid()) << "the web engine module was not loaded";
    QSignalSpy& loaded = browser.loaded;
    browser->Navigate(server.Url(QStringLiteral("/event.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.complete && !loaded.isEmpty(); }, kEventWaitMs));
    EXPECT_TRUE(server.Head().startsWith("GET /event.html HTTP/1.1"));
    // Disabling is checked right after the load; Stop is then called on a load that has already
    // finished.
    browser->SetEnabled(false);
    EXPECT_FALSE(browser->IsEnabled());
    browser->Stop();
}

} // namespace
