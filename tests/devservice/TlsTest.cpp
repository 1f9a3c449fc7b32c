#include "DevService.h"
#include "HttpClient.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TlsTest, ServesHttpsWithTheGeneratedCertificate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const devservice::TestCertificate cert = devservice::MakeTestCertificate(dir.filePath("certs"));
    ASSERT_FALSE(cert.certFile.isEmpty());
    EXPECT_TRUE(QFile::exists(cert.caFile));
    EXPECT_EQ(QFile::permissions(cert.keyFile) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    devservice::DevService service;
    ASSERT_TRUE(service.start(0, cert.certFile, cert.keyFile));
    EXPECT_TRUE(service.isTls());
    ASSERT_TRUE(service.startPlain());
    const QString https = "https://" + service.hostPort();
    const QList<QPair<QString, QString>> login{{"mode", "login"}, {"userid", "demo"}, {"userpw", "demo1234"}, {"site", "1"}};

    const HttpReply verified = HttpClient(https, cert.caFile).PostForm("/flatformconn/login.php", login, QString());
    ASSERT_EQ(verified.error, CURLE_OK);
    EXPECT_EQ(QJsonDocument::fromJson(verified.body).object().value("code").toInt(), 200);

    // Without our CA the certificate does not verify.
    const HttpReply unverified = HttpClient(https).PostForm("/flatformconn/login.php", login, QString());
    EXPECT_EQ(unverified.error, CURLE_PEER_FAILED_VERIFICATION);

    // Plain http reaches the service only on its plain port.
    EXPECT_NE(HttpClient("http://" + service.hostPort()).Get("/appweb/agree.html").status, 200);
    EXPECT_EQ(HttpClient(QStringLiteral("http://127.0.0.1:%1").arg(service.plainPort())).Get("/appweb/agree.html").status, 200);
}

TEST(TlsTest, DropWorksOverTls)
{
    QTemporaryDir dir;
    const devservice::TestCertificate cert = devservice::MakeTestCertificate(dir.path());
    ASSERT_FALSE(cert.certFile.isEmpty());
    devservice::DevService service;
    ASSERT_TRUE(service.start(0, cert.certFile, cert.keyFile));
    service.setFault("version", {devservice::FaultKind::Drop, 0});
    const HttpReply reply = HttpClient("https://" + service.hostPort(), cert.caFile)
                                .PostForm("/flatformconn/version.php", {{"mode", "version"}, {"site", "1"}}, QString());
    EXPECT_NE(reply.error, CURLE_OK);
    EXPECT_TRUE(reply.body.isEmpty());
}

TEST(TlsTest, AMissingCertificateDoesNotStart)
{
    devservice::DevService service;
    EXPECT_FALSE(service.start(0, "/nonexistent/server.pem", "/nonexistent/server.key"));
    EXPECT_EQ(service.port(), 0);
}

} // namespace
