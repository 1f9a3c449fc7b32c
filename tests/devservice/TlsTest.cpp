/*
 * Checks the dev service's HTTPS listener, using a certificate and CA made at test time by
 * MakeTestCertificate. A client that trusts the made CA file gets through, one without it fails
 * verification, and plain HTTP works only on the separate plain listener. The Drop fault is
 * checked over TLS, once with a fresh connection and once on a kept-alive one where curl resends
 * the request. Each test makes its own temporary folder, certificate, service and clients, so
 * tests share nothing.
 */
#include "devservice/DevService.h"
#include "tests/devservice/HttpClient.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TlsTest, ServesHttpsWithTheGeneratedCertificate)
{
    // The folder and the certificate files in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The files go into a "certs" folder below the temporary one.
    const devservice::TestCertificate cert = devservice::MakeTestCertificate(dir.filePath("certs"));
    // An empty certFile is how a failed MakeTestCertificate shows, and nothing after it could
    // work.
    ASSERT_FALSE(cert.certFile.isEmpty());
    EXPECT_TRUE(QFile::exists(cert.caFile));
    // The private key file must be readable by neither its group nor others.
    EXPECT_EQ(QFile::permissions(cert.keyFile) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    devservice::DevService service;
    // Port 0 lets the system choose a free port; the certificate and key make this listener serve
    // TLS.
    ASSERT_TRUE(service.start(0, cert.certFile, cert.keyFile));
    EXPECT_TRUE(service.isTls());
    // A second listener, plain HTTP on its own port, read back through plainPort().
    ASSERT_TRUE(service.startPlain());
    const QString https = "https://" + service.hostPort();
    const QList<QPair<QString, QString>> login{{"mode", "login"}, {"userid", "demo"}, {"userpw", "demo1234"}, {"site", "1"}};

    // Given the CA file, curl verifies the served certificate against it.
    const HttpReply verified = HttpClient(https, cert.caFile).PostForm("/flatformconn/login.php", login, QString());
    ASSERT_EQ(verified.error, CURLE_OK);
    EXPECT_EQ(QJsonDocument::fromJson(verified.body).object().value("code").toInt(), 200);

    // Without our CA the certificate does not verify.
    const HttpReply unverified = HttpClient(https).PostForm("/flatformconn/login.php", login, QString());
    EXPECT_EQ(unverified.error, CURLE_PEER_FAILED_VERIFICATION);

    // Plain http reaches the service only on its plain port.
    EXPECT_NE(HttpClient("http://" + service.hostPort()).Get("/appweb/agree.html").status, 200);
    // plainPort() gives the plain listener's port number; hostPort() is the host and port of the
    // TLS listener.
    EXPECT_EQ(HttpClient(QStringLiteral("http://127.0.0.1:%1").arg(service.plainPort())).Get("/appweb/agree.html").status, 200);
}

TEST(TlsTest, DropWorksOverTls)
{
    QTemporaryDir dir;
    // Unlike the first test, the files go straight into the temporary folder.
    const devservice::TestCertificate cert = devservice::MakeTestCertificate(dir.path());
    ASSERT_FALSE(cert.certFile.isEmpty());
    devservice::DevService service;
    ASSERT_TRUE(service.start(0, cert.certFile, cert.keyFile));
    // The version endpoint is set to drop the request instead of answering it.
    service.setFault("version", {devservice::FaultKind::Drop, 0});
    const HttpReply reply = HttpClient("https://" + service.hostPort(), cert.caFile)
                                .PostForm("/flatformconn/version.php", {{"mode", "version"}, {"site", "1"}}, QString());
    // A dropped request ends with a curl error and no body, over TLS as over plain HTTP.
    EXPECT_NE(reply.error, CURLE_OK);
    EXPECT_TRUE(reply.body.isEmpty());
}

// curl write callback that takes every byte and keeps none; answering size * count tells curl all
// was handled, while any smaller number would make it stop with a write error.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// The fault behind a doubled send: the https listener keeps a connection alive after a
// reply, and a dropped request on it is what makes an HTTP library that reuses
// connections send the request again on a new one. The service sees it twice.
TEST(TlsTest, DropOnAKeptAliveConnectionShowsALibraryResendAsTwoRequests)
{
    QTemporaryDir dir;
    const devservice::TestCertificate cert = devservice::MakeTestCertificate(dir.path());
    ASSERT_FALSE(cert.certFile.isEmpty());
    devservice::DevService service;
    ASSERT_TRUE(service.start(0, cert.certFile, cert.keyFile));
    // A raw easy handle instead of HttpClient, because both performs must run on one handle for
    // curl to reuse its connection.
    CURL* curl = curl_easy_init();
    const QByteArray url = QStringLiteral("https://%1/flatformconn/version.php").arg(service.hostPort()).toUtf8();
    const QByteArray ca = cert.caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    // curl does not copy CURLOPT_POSTFIELDS, and a string literal outlives both performs.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "mode=version&site=1");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    // A hung exchange fails after 30 seconds instead of blocking the test.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // The first request succeeds and leaves the kept-alive connection open for reuse.
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
    // Clears the record so only the requests of the faulted attempt are counted.
    service.clearRequests();
    service.setFault("version", {devservice::FaultKind::Drop, 0});
    // The service drops the request on the reused connection, curl sends it again on a new one,
    // that one is dropped too, and perform fails.
    EXPECT_NE(curl_easy_perform(curl), CURLE_OK);
    curl_easy_cleanup(curl);
    // One request as curl was asked, two as the service sees it.
    EXPECT_EQ(service.requests().size(), 2);
}

TEST(TlsTest, AMissingCertificateDoesNotStart)
{
    devservice::DevService service;
    // Certificate files that cannot be read make start() fail.
    EXPECT_FALSE(service.start(0, "/nonexistent/server.pem", "/nonexistent/server.key"));
    // The port stays 0 because no listener was opened.
    EXPECT_EQ(service.port(), 0);
}

} // namespace
