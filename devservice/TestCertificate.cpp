#include "devservice/DevService.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace devservice {

namespace {

// True only when openssl ends normally with exit code 0 within 60 seconds; a timeout or a failed
// start also gives false.
bool RunOpenssl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments); // an argument list, no shell
    if (!process.waitForFinished(60000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// True only when the file opens, is truncated, and every byte of content is written.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Leaves only owner read and write; the result is ignored, so a missing file is not an error.
void KeepPrivate(const QString& path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

TestCertificate MakeTestCertificate(const QString& dir)
{
    const QDir folder(dir);
    // mkpath also succeeds for an existing folder, so it is reused and openssl overwrites files of
    // the same names.
    if (!QDir().mkpath(dir))
        return {};
    const QString caKey = folder.filePath(QStringLiteral("ca.key"));
    const QString caFile = folder.filePath(QStringLiteral("ca.pem"));
    const QString key = folder.filePath(QStringLiteral("server.key"));
    const QString csr = folder.filePath(QStringLiteral("server.csr"));
    const QString cert = folder.filePath(QStringLiteral("server.pem"));
    const QString ext = folder.filePath(QStringLiteral("server.ext"));
    // Each request makes a new P-256 EC key; -nodes leaves the key unencrypted, so it can be
    // loaded without a passphrase.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

    // Order matters: the self-signed CA (CA:TRUE, 3650 days) must exist before it signs, and the
    // server key and request come before the extension file and the signing (825 days, with the
    // extension's SAN and serverAuth usage).
    const bool ok = RunOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                               + QStringList{QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), caFile,
                                             QStringLiteral("-days"), QStringLiteral("3650"),
                                             QStringLiteral("-subj"), QStringLiteral("/CN=Quillon Test CA"),
                                             QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                             QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
        && RunOpenssl(QStringList{QStringLiteral("req")} + ecKey
                      + QStringList{QStringLiteral("-keyout"), key, QStringLiteral("-out"), csr,
                                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
        && WriteFile(ext, "basicConstraints=CA:FALSE\n"
                          "keyUsage=critical,digitalSignature,keyEncipherment\n"
                          "extendedKeyUsage=serverAuth\n"
                          "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
        && RunOpenssl(QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr,
                                  QStringLiteral("-CA"), caFile, QStringLiteral("-CAkey"), caKey,
                                  QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), cert,
                                  QStringLiteral("-days"), QStringLiteral("825"), QStringLiteral("-extfile"), ext});
    // Runs even after a failed step, so a key written before the failure still ends up owner-only.
    KeepPrivate(caKey);
    KeepPrivate(key);
    // The request and the extension file are only needed for the signing step.
    QFile::remove(csr);
    QFile::remove(ext);
    if (!ok)
        return {};
    return TestCertificate{caFile, cert, key};
}

} // namespace devservice
