#pragma once

#include "DeploymentFixture.h"
#include "DevService.h"

#include <QString>

#include <memory>

class TProtocolModule;

// The stand-in web service as the program meets it in a test: in-process on 127.0.0.1,
// https with the build's test CA and a plain-http listener on the same state, a deployment
// file that points the program (and the edition given) there and trusts the CA, and the data
// module with the program's own wait steps: a wait ends when its reply has come, at the latest
// after the program's own 20 s (a send's after 15 min), which a busy machine does not reach.
class TestService
{
public:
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
    // The test CA and server certificate the build made (tests only read them); all empty
    // when the build has not made them.
    static devservice::TestCertificate BuiltCertificate();

    devservice::Account Demo() const;
    QList<devservice::RecordedRequest> RequestsTo(const QString& endpoint) const;
    int RequestCount(const QString& endpoint) const;

private:
    devservice::TestCertificate m_cert;
    std::unique_ptr<devservice::DevService> m_service;
    std::unique_ptr<DeploymentFixture> m_deployment;
    std::unique_ptr<TProtocolModule> m_module;
};
