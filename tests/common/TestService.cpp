/*
 * Runs the devservice in-process for a test and wires the program to it. Start loads the build's
 * test certificate and starts the service's https and plain listeners on port 0, their ports read
 * back later through hostPort and plainPort. It then creates the protocol module, publishes it in
 * the global ProtocolModule, and writes a deployment file pointing every host there. The
 * destructor clears the global only if it still points at this module, restores the wait steps,
 * stops the service and empties the program path.
 */
#include "TestService.h"

#include "Protocolmanager.h"
#include "Protocolmod.h"
#include "Systemutil.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

TestService::TestService() = default;

TestService::~TestService()
{
    if (ProtocolModule == m_module.get())
        ProtocolModule = nullptr;
    m_module.reset();
    ProtocolManager::SetStepMs(ProtocolManager::kStepMs); // a test may have shortened them
    if (m_service)
        m_service->stop();
    m_service.reset();
    m_deployment.reset();
    SetProgramPath(QString());
}

devservice::TestCertificate TestService::BuiltCertificate()
{
    const QDir dir(QStringLiteral(QUILLON_TEST_CERT_DIR));
    devservice::TestCertificate cert{dir.filePath(QStringLiteral("ca.pem")), dir.filePath(QStringLiteral("server.pem")),
                                     dir.filePath(QStringLiteral("server.key"))};
    // Any one unreadable file makes the whole result empty, which Start detects through an empty
    // caFile.
    for (const QString& file : {cert.caFile, cert.certFile, cert.keyFile})
        if (!QFileInfo(file).isReadable())
            return {};
    return cert;
}

bool TestService::Start()
{
    m_cert = BuiltCertificate();
    if (m_cert.caFile.isEmpty()) {
        std::fprintf(stderr, "TestService: no test certificate in %s (the build makes it)\n", QUILLON_TEST_CERT_DIR);
        return false;
    }
    m_service = std::make_unique<devservice::DevService>();
    // startPlain is not tried when the https listener fails; either failure returns before a
    // module is created.
    if (!m_service->start(0, m_cert.certFile, m_cert.keyFile) || !m_service->startPlain(0)) {
        std::fprintf(stderr, "TestService: the devservice cannot listen\n");
        return false;
    }
    m_module = std::make_unique<TProtocolModule>();
    ProtocolModule = m_module.get();
    UseEdition(QStringLiteral("quillon"));
    return true;
}

void TestService::UseEdition(const QString& program)
{
    SetProgramPath(QStringLiteral(QUILLON_BIN_DIR "/") + program);
    const QString plain = QStringLiteral("127.0.0.1:%1").arg(m_service->plainPort());
    // The map page's browser trusts no test CA: its squares come over plain http. The
    // geocoder is the program's own request and goes over https.
    UseDeployment(QStringLiteral("[hosts]\nmain=%1\nmain_http=%2\ntovik=%2\nzepra=%1\nmerlo=%1\n"
                                 "[manager]\nurl=https://%1/tolvo\n[tls]\nca_file=%3\n"
                                 "[map]\ntile_url=http://%2/tile/{z}/{x}/{y}.png\ngeocoder_url=https://%1/geocoder/search\n")
                      .arg(m_service->hostPort(), plain, m_cert.caFile));
}

void TestService::UseDeployment(const QString& ini)
{
    // Reset before making the new fixture: the old one's destructor sets QUILLON_CONFIG back and
    // reloads, which would otherwise happen after the new path was set and undo it.
    m_deployment.reset();
    m_deployment = std::make_unique<DeploymentFixture>(ini.toUtf8());
}

// Dereferences the optional, so the service's data must hold an account named demo.
devservice::Account TestService::Demo() const { return *m_service->account(QStringLiteral("demo")); }

QList<devservice::RecordedRequest> TestService::RequestsTo(const QString& endpoint) const
{
    QList<devservice::RecordedRequest> out;
    for (const auto& r : m_service->requests())
        if (r.endpoint == endpoint)
            out.append(r);
    return out;
}

int TestService::RequestCount(const QString& endpoint) const { return RequestsTo(endpoint).size(); }
