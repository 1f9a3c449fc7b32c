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
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The whole file, or an empty array when it cannot be opened, in which case callers find no PEM in
// it.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Deleter for unique_ptr, with one overload per OpenSSL type, so both aliases below can use it.
struct OpensslFree
{
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

using Certificate = std::unique_ptr<X509, OpensslFree>;
using Key = std::unique_ptr<EVP_PKEY, OpensslFree>;

// The first PEM certificate in the file, or null when there is none or the file cannot be read.
Certificate ReadPem(const QString& path)
{
    const QByteArray pem = ReadFile(path);
    // A read-only memory BIO over pem's bytes; pem lives until the return, so the bytes stay valid
    // while OpenSSL parses them.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    return Certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

// The private key in the file, or null when it holds no readable key.
Key ReadKey(const QString& path)
{
    const QByteArray pem = ReadFile(path);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

// The certificate's PEM text, or an empty array when OpenSSL cannot write it.
QByteArray Pem(X509* certificate)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    char* bytes = nullptr;
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1)
        return {};
    // The BIO owns these bytes, so they are copied into the QByteArray before the BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &bytes);
    return QByteArray(bytes, static_cast<qsizetype>(length));
}

// The certificate's DER bytes: i2d_X509 allocates the buffer when given a null pointer, the bytes
// are copied out, then the buffer is freed; a negative length gives an empty array.
QByteArray Der(X509* certificate)
{
    unsigned char* bytes = nullptr;
    const int length = i2d_X509(certificate, &bytes);
    QByteArray der(reinterpret_cast<const char*>(bytes), length > 0 ? length : 0);
    OPENSSL_free(bytes);
    return der;
}

// DER bytes of the PEM certificate in the file, empty when there is none, which SetUp then
// refuses.
QByteArray PemAsDer(const QString& path)
{
    const auto certificate = ReadPem(path);
    return certificate ? Der(certificate.get()) : QByteArray();
}

// The CA's key is read from "ca.key" in the same folder as the CA file.
QString CaKeyFile(const devservice::TestCertificate& made)
{
    return QDir(QFileInfo(made.caFile).path()).filePath(QStringLiteral("ca.key"));
}

// The server certificate signed again by its CA, valid from `fromDays` to `toDays` days from
// now: the same names and uses, only the dates differ.
QByteArray Resigned(const devservice::TestCertificate& made, long fromDays, long toDays)
{
    // A fresh copy read from the file, so the file itself is left as it was.
    const auto certificate = ReadPem(made.certFile);
    const Key caKey = ReadKey(CaKeyFile(made));
    if (!certificate || !caKey)
        return {};
    // Days become seconds, so (-1, 30) gives a certificate valid from a day ago until 30 days from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), toDays * 86400);
    // New dates break the old signature, so the certificate is signed again with the CA key;
    // X509_sign gives 0 on failure.
    if (X509_sign(certificate.get(), caKey.get(), EVP_sha256()) == 0)
        return {};
    return Der(certificate.get());
}

// Borrowed pointers: the certificate whose subject becomes the issuer name, and the key that
// signs.
struct Issuer
{
    X509* certificate;
    EVP_PKEY* key;
};

// Valid from yesterday for a month, for `key`, named `commonName` and issued by `issuer`;
// not signed yet.
Certificate Unsigned(X509* issuer, EVP_PKEY* key, const char* commonName)
{
    // Static, so serials go 1001, 1002 and on across the whole run, and no two certificates made
    // here share one.
    static long serial = 1000;
    Certificate certificate(X509_new());
    // The subject name points into the certificate, so entries added to it land in the
    // certificate; it is null only when the certificate is, and that is checked first.
    X509_NAME* subject = certificate ? X509_get_subject_name(certificate.get()) : nullptr;
    const auto* name = reinterpret_cast<const unsigned char*>(commonName);
    // Any failed step returns null: version 3 (needed for extensions), serial, dates from a day
    // ago to 30 days ahead, public key, common name and the issuer's subject as issuer name.
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1
        || ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), ++serial) != 1
        || !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -86400)
        || !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 30 * 86400)
        || X509_set_pubkey(certificate.get(), key) != 1
        || X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, name, -1, -1, 0) != 1
        || X509_set_issuer_name(certificate.get(), X509_get_subject_name(issuer)) != 1)
        return nullptr;
    return certificate;
}

bool AddExtension(X509V3_CTX* context, X509* certificate, const char* name, const char* value)
{
    // A null configuration is enough for the literal values given here.
    X509_EXTENSION* extension = X509V3_EXT_nconf(nullptr, context, name, value);
    const bool added = extension && X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext adds a copy, so the extension is freed here whether it was added or not;
    // freeing null does nothing.
    X509_EXTENSION_free(extension);
    return added;
}

// A CA's uses when `ca`, else a TLS server's, and the alternative names unless empty.
bool AddUses(X509* issuer, X509* certificate, const char* altNames, bool ca)
{
    X509V3_CTX context;
    // The context ties the extensions to this issuer and subject.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    // A CA gets critical CA:TRUE with certificate and CRL signing; a server gets CA:FALSE,
    // signature and key encipherment, and server authentication.
    const bool uses =
        ca ? AddExtension(&context, certificate, "basicConstraints", "critical,CA:TRUE")
                 && AddExtension(&context, certificate, "keyUsage", "critical,keyCertSign,cRLSign")
           : AddExtension(&context, certificate, "basicConstraints", "CA:FALSE")
                 && AddExtension(&context, certificate, "keyUsage", "critical,digitalSignature,keyEncipherment")
                 && AddExtension(&context, certificate, "extendedKeyUsage", "serverAuth");
    // An empty altNames adds no subjectAltName, which is how the common-name-only certificates are
    // made.
    return uses && (!*altNames || AddExtension(&context, certificate, "subjectAltName", altNames));
}

// A certificate for `key` issued by `issuer` with `digest`: a CA's when `ca`, else a TLS
// server's; `altNames` in OpenSSL's form ("DNS:a,IP:b"), none when empty. Null when OpenSSL
// refuses any part of it.
Certificate Issue(const Issuer& issuer, EVP_PKEY* key, const char* commonName, const char* altNames,
                  const EVP_MD* digest = EVP_sha256(), bool ca = false)
{
    Certificate certificate = Unsigned(issuer.certificate, key, commonName);
    // The uses are added before signing, because the signature covers them.
    if (!certificate || !AddUses(issuer.certificate, certificate.get(), altNames, ca)
        || X509_sign(certificate.get(), issuer.key, digest) == 0)
        return nullptr;
    return certificate;
}

// A chain presented for a host, and whether the CA file vouches for it.
struct ChainCase
{
    // The label shown by SCOPED_TRACE when a case fails.
    const char* what;
    QString caFile;
    QList<QByteArray> chain;
    QString host;
    // The expected verdict of ChainsToCaFile.
    bool accepted;
};

// The verdict, and a reason exactly when the chain is refused.
void ExpectVerdict(const ChainCase& c)
{
    QString reason;
    // ChainsToCaFile gives the verdict and writes a reason only when it refuses.
    EXPECT_EQ(CertificateTrust::ChainsToCaFile(c.caFile, c.chain, c.host, &reason), c.accepted);
    // An empty reason must match acceptance, and the reason is printed when it does not.
    EXPECT_EQ(reason.isEmpty(), c.accepted) << reason.toStdString();
}

class CertificateTrustTest : public ::testing::Test
{
protected:
    // Built once for the suite: the own certificate comes from the build, the foreign CA and
    // server certificate are made in a temporary folder, and DER copies are kept for the chains.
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
        // The foreign CA first and the own CA second, so the own CA must be found even when it is
        // not the first certificate in the file.
        WriteFile(bothCas, ReadFile(foreign.caFile) + ReadFile(own.caFile));
        garbage = folder->filePath(QStringLiteral("garbage.pem"));
        // PEM markers around text that is no certificate, so the file looks like one but holds
        // none.
        WriteFile(garbage, "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n");
        foreignRoot = ReadPem(foreign.caFile);
        // The foreign root and its key issue every certificate of the last test.
        foreignRootKey = ReadKey(CaKeyFile(foreign));
        // RSA keys are slow to make, under the sanitizers most of all: one of each size.
        rsa2048 = Key(EVP_RSA_gen(2048));
        rsa1024 = Key(EVP_RSA_gen(1024));
    }
    // Frees the OpenSSL objects and removes the temporary folder when the suite ends, not during
    // static destruction.
    static void TearDownTestSuite()
    {
        rsa1024.reset();
        rsa2048.reset();
        foreignRootKey.reset();
        foreignRoot.reset();
        folder.reset();
    }

    // Each test stops when the suite setup could not produce the certificates it needs.
    void SetUp() override
    {
        ASSERT_FALSE(own.caFile.isEmpty()) << "the build makes the test certificate";
        ASSERT_FALSE(foreign.caFile.isEmpty()) << "openssl could not make the foreign CA";
        ASSERT_FALSE(ownServer.isEmpty());
        ASSERT_FALSE(foreignServer.isEmpty());
    }

    // Static inline members, so the suite's files, certificates and keys are shared by every test
    // and made only once.
    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline devservice::TestCertificate own, foreign;
    static inline QByteArray ownServer, ownCa, foreignServer, foreignCa;
    static inline QString bothCas, garbage;
    static inline Certificate foreignRoot;
    static inline Key foreignRootKey, rsa2048, rsa1024;
};

TEST_F(CertificateTrustTest, AcceptsOnlyAChainOfTheCaFileThatNamesTheHost)
{
    // Grouped as chains that are accepted, foreign issuers, host names, problems with the CA file,
    // and malformed chains.
    const ChainCase cases[] = {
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
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectVerdict(c);
    }
}

// The web engine names only an unknown authority for a certificate that is also out of date,
// so the dates are checked here.
TEST_F(CertificateTrustTest, RefusesACertificateOfTheCaOutsideItsDates)
{
    // Valid from a day ago for 30 days, expired since yesterday, and valid only from tomorrow.
    const QByteArray current = Resigned(foreign, -1, 30);
    const QByteArray expired = Resigned(foreign, -30, -1);
    const QByteArray notYetValid = Resigned(foreign, 1, 30);
    ASSERT_FALSE(current.isEmpty());
    // The reason is not asked for here, so these calls use ChainsToCaFile without its reason
    // argument.
    EXPECT_TRUE(CertificateTrust::ChainsToCaFile(foreign.caFile, {current}, "127.0.0.1"));
    EXPECT_FALSE(CertificateTrust::ChainsToCaFile(foreign.caFile, {expired}, "127.0.0.1"));
    EXPECT_FALSE(CertificateTrust::ChainsToCaFile(foreign.caFile, {notYetValid}, "127.0.0.1"));
}

// What the web engine asks of a name and the program's own requests of a key or a digest is
// asked of a chain of the CA file too: the host only among the alternative names, and nothing
// weaker than the requests' security level (Debian's default, 2) anywhere in the chain.
TEST_F(CertificateTrustTest, AcceptsOnlyWhatTheEngineAndTheRequestsWouldOfAChainOfTheCaFile)
{
    // Key generation or reading the foreign root may have failed in the suite setup, and every
    // certificate below needs them.
    ASSERT_TRUE(foreignRoot && foreignRootKey && rsa2048 && rsa1024);
    const Issuer root{foreignRoot.get(), foreignRootKey.get()};
    // Defaults are an RSA-2048 key, SHA-256 and the foreign root as issuer; a failed Issue gives
    // empty bytes, which the loop's ASSERT catches.
    const auto leaf = [&](const char* commonName, const char* altNames, EVP_PKEY* key = rsa2048.get(),
                          const EVP_MD* digest = EVP_sha256(), const Issuer* by = nullptr) {
        const Certificate made = Issue(by ? *by : root, key, commonName, altNames, digest);
        return made ? Der(made.get()) : QByteArray();
    };
    // An intermediate CA under the root, with its own RSA-2048 key, which is the same key its leaf
    // uses.
    const Certificate intermediate =
        Issue(root, rsa2048.get(), "Quillon Test Intermediate", "", EVP_sha256(), /*ca=*/true);
    const Certificate weakIntermediate =
        Issue(root, rsa1024.get(), "Quillon Weak Intermediate", "", EVP_sha256(), /*ca=*/true);
    ASSERT_TRUE(intermediate && weakIntermediate);
    const Issuer byIntermediate{intermediate.get(), rsa2048.get()};
    // The weak intermediate signs with its 1024-bit key.
    const Issuer byWeakIntermediate{weakIntermediate.get(), rsa1024.get()};
    const QByteArray viaIntermediate =
        leaf("www.example.test", "DNS:www.example.test", rsa2048.get(), EVP_sha256(), &byIntermediate);
    // The leaf itself is strong; only its issuer's key is weak.
    const QByteArray viaWeakIntermediate =
        leaf("www.example.test", "DNS:www.example.test", rsa2048.get(), EVP_sha256(), &byWeakIntermediate);
    // A CA file that holds only the intermediate, so the intermediate serves as the trust anchor
    // for its leaf.
    const QString intermediateOnly = folder->filePath(QStringLiteral("intermediate.pem"));
    ASSERT_TRUE(WriteFile(intermediateOnly, Pem(intermediate.get())));
    const QString caFile = foreign.caFile;
    const QString host = QStringLiteral("www.example.test");

    // Grouped as host matching, weak digest or key in the leaf, and intermediates.
    const ChainCase cases[] = {
        {"the host in the CN only", caFile, {leaf("www.example.test", "")}, host, false},
        {"the host in the CN, only an IP address among the alt names",
         caFile,
         {leaf("www.example.test", "IP:192.0.2.7")},
         host,
         false},
        {"the host in the CN and among the alt names, RSA-2048 and SHA-256",
         caFile,
         {leaf("www.example.test", "DNS:www.example.test")},
         host,
         true},
        {"the host in the CN, another among the alt names",
         caFile,
         {leaf("www.example.test", "DNS:other.example.test")},
         host,
         false},
        {"the IP address among the alt names", caFile, {leaf("192.0.2.7", "IP:192.0.2.7")}, "192.0.2.7", true},
        {"the IP address in the CN only", caFile, {leaf("192.0.2.7", "")}, "192.0.2.7", false},
        {"a wildcard for the one label", caFile, {leaf("example.test", "DNS:*.example.test")}, host, true},
        {"a wildcard for two labels",
         caFile,
         {leaf("example.test", "DNS:*.example.test")},
         "a.www.example.test",
         false},

        {"signed with SHA-1",
         caFile,
         {leaf("www.example.test", "DNS:www.example.test", rsa2048.get(), EVP_sha1())},
         host,
         false},
        {"an RSA key of 1024 bits",
         caFile,
         {leaf("www.example.test", "DNS:www.example.test", rsa1024.get())},
         host,
         false},

        {"an intermediate sent along", caFile, {viaIntermediate, Der(intermediate.get())}, host, true},
        {"an intermediate not sent", caFile, {viaIntermediate}, host, false},
        {"a CA file of the intermediate alone", intermediateOnly, {viaIntermediate}, host, true},
        {"an intermediate with an RSA key of 1024 bits",
         caFile,
         {viaWeakIntermediate, Der(weakIntermediate.get())},
         host,
         false},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty chain or empty first certificate means OpenSSL could not make it, not a
        // verdict, so the test stops.
        ASSERT_FALSE(c.chain.isEmpty() || c.chain.first().isEmpty()) << "OpenSSL could not make the certificate";
        ExpectVerdict(c);
    }
}

} // namespace
