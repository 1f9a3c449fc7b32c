// The check behind the web pages' certificates, with real certificates: the build's test CA
// and its server certificate (what the devservice serves), and a second, foreign CA made the
// same way.
#include "platform/CertificateTrust.h"

#include "devservice/DevService.h"
#include "tests/common/TestService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include <gtest/gtest.h>

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

struct OpensslFree
{
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

std::unique_ptr<X509, OpensslFree> ReadPem(const QString& path)
{
    const QByteArray pem = ReadFile(path);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    return std::unique_ptr<X509, OpensslFree>(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

QByteArray Der(X509* certificate)
{
    unsigned char* bytes = nullptr;
    const int length = i2d_X509(certificate, &bytes);
    QByteArray der(reinterpret_cast<const char*>(bytes), length > 0 ? length : 0);
    OPENSSL_free(bytes);
    return der;
}

QByteArray PemAsDer(const QString& path)
{
    const auto certificate = ReadPem(path);
    return certificate ? Der(certificate.get()) : QByteArray();
}

// The server certificate signed again by its CA, valid from `fromDays` to `toDays` days from
// now: the same names and uses, only the dates differ.
QByteArray Resigned(const devservice::TestCertificate& made, long fromDays, long toDays)
{
    const auto certificate = ReadPem(made.certFile);
    const QByteArray keyPem = ReadFile(QDir(QFileInfo(made.caFile).path()).filePath(QStringLiteral("ca.key")));
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(keyPem.constData(), static_cast<int>(keyPem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, OpensslFree> caKey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate || !caKey)
        return {};
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), toDays * 86400);
    if (X509_sign(certificate.get(), caKey.get(), EVP_sha256()) == 0)
        return {};
    return Der(certificate.get());
}

class CertificateTrustTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        own = TestService::BuiltCertificate();
        foreign = devservice::MakeTestCertificate(folder->filePath(QStringLiteral("foreign")));
        ownServer = PemAsDer(own.certFile);
        ownCa = PemAsDer(own.caFile);
        foreignServer = PemAsDer(foreign.certFile);
        foreignCa = PemAsDer(foreign.caFile);
        bothCas = folder->filePath(QStringLiteral("both.pem"));
        WriteFile(bothCas, ReadFile(foreign.caFile) + ReadFile(own.caFile));
        garbage = folder->filePath(QStringLiteral("garbage.pem"));
        WriteFile(garbage, "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n");
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(own.caFile.isEmpty()) << "the build makes the test certificate";
        ASSERT_FALSE(foreign.caFile.isEmpty()) << "openssl could not make the foreign CA";
        ASSERT_FALSE(ownServer.isEmpty());
        ASSERT_FALSE(foreignServer.isEmpty());
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline devservice::TestCertificate own, foreign;
    static inline QByteArray ownServer, ownCa, foreignServer, foreignCa;
    static inline QString bothCas, garbage;
};

TEST_F(CertificateTrustTest, AcceptsOnlyAChainOfTheCaFileThatNamesTheHost)
{
    struct Case
    {
        const char* what;
        QString caFile;
        QList<QByteArray> chain;
        QString host;
        bool accepted;
    };
    const Case cases[] = {
        {"the service's certificate by its IP name", own.caFile, {ownServer}, "127.0.0.1", true},
        {"the service's certificate by its DNS name", own.caFile, {ownServer}, "localhost", true},
        {"DNS names compare without case", own.caFile, {ownServer}, "LocalHost", true},
        {"the chain with its CA sent along", own.caFile, {ownServer, ownCa}, "127.0.0.1", true},
        {"the CA among others in the file", bothCas, {ownServer}, "127.0.0.1", true},

        {"a certificate of a foreign CA", own.caFile, {foreignServer}, "127.0.0.1", false},
        {"a foreign CA sent along as the issuer", own.caFile, {foreignServer, foreignCa}, "127.0.0.1", false},
        {"the file holds only a foreign CA", foreign.caFile, {ownServer}, "127.0.0.1", false},
        {"the CA's own certificate as the server's", own.caFile, {ownCa}, "127.0.0.1", false},

        {"another IP address", own.caFile, {ownServer}, "127.0.0.2", false},
        {"an IPv6 address it does not name", own.caFile, {ownServer}, "::1", false},
        {"another DNS name", own.caFile, {ownServer}, "example.test", false},
        {"a name below its DNS name", own.caFile, {ownServer}, "www.localhost", false},
        {"the IP address's digits as a DNS name", own.caFile, {ownServer}, "127.0.0.1.example.test", false},
        {"no host", own.caFile, {ownServer}, "", false},

        {"no CA file set", QString(), {ownServer}, "127.0.0.1", false},
        {"a CA file that does not exist",
         folder->filePath(QStringLiteral("missing.pem")),
         {ownServer},
         "127.0.0.1",
         false},
        {"a CA file that holds no certificate", garbage, {ownServer}, "127.0.0.1", false},
        {"a folder for a CA file", folder->path(), {ownServer}, "127.0.0.1", false},

        {"no certificate presented", own.caFile, {}, "127.0.0.1", false},
        {"a server certificate that is not DER", own.caFile, {ReadFile(own.certFile)}, "127.0.0.1", false},
        {"bytes after the certificate", own.caFile, {ownServer + "x"}, "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        EXPECT_EQ(CertificateTrust::ChainsToCaFile(c.caFile, c.chain, c.host, &reason), c.accepted);
        EXPECT_EQ(reason.isEmpty(), c.accepted) << reason.toStdString();
    }
}

// The web engine names only an unknown authority for a certificate that is also out of date,
// so the dates are checked here.
TEST_F(CertificateTrustTest, RefusesACertificateOfTheCaOutsideItsDates)
{
    const QByteArray current = Resigned(foreign, -1, 30);
    const QByteArray expired = Resigned(foreign, -30, -1);
    const QByteArray notYetValid = Resigned(foreign, 1, 30);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_TRUE(CertificateTrust::ChainsToCaFile(foreign.caFile, {current}, "127.0.0.1"));
    EXPECT_FALSE(CertificateTrust::ChainsToCaFile(foreign.caFile, {expired}, "127.0.0.1"));
    EXPECT_FALSE(CertificateTrust::ChainsToCaFile(foreign.caFile, {notYetValid}, "127.0.0.1"));
}

} // namespace
