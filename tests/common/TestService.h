#pragma once

#include "DeploymentFixture.h"
#include "DevService.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TProtocolModule;

// The stand-in web service as the program meets it in a test: in-process on 127.0.0.1,
// https with a test CA and a plain-http listener on the same state, a deployment file that
// points the program (and the edition given) there and trusts the CA, and the data module
// with 10 ms wait steps (a wait ends after 2 s, the overlay shows after 0.2 s).
class TestService
{
public:
    static constexpr int kTestStepMs = 10;

    TestService();
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    // False (with the reason on stderr) when the service cannot listen.
    bool Start();
    // Runs as the edition of this program name ("quillon", "nimbra", ...): the program path
    // lies in the build's bin folder, beside the edition resource libraries; the deployment
    // file sends every host to the service (https for the main host, plain http for the
    // plain-http downloads and the plain editions), the map tiles to its plain-http listener
    // and the geocoder to its https one.
    void UseEdition(const QString& program);
    // A deployment file of the test's own, in place of the one UseEdition writes.
    void UseDeployment(const QString& ini);

    devservice::DevService& Service() { return *m_service; }
    const devservice::DevService& Service() const { return *m_service; }
    TProtocolModule& Module() { return *m_module; }
    const devservice::TestCertificate& Certificate() const { return m_cert; }

    devservice::Account Demo() const;
    QList<devservice::RecordedRequest> RequestsTo(const QString& endpoint) const;
    int RequestCount(const QString& endpoint) const;

private:
    QTemporaryDir m_certDir;
    devservice::TestCertificate m_cert;
    std::unique_ptr<devservice::DevService> m_service;
    std::unique_ptr<DeploymentFixture> m_deployment;
    std::unique_ptr<TProtocolModule> m_module;
};
