#pragma once

#include "devservice/DevService.h"
#include "service/Iprogressoverlay.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Systemutil.h"
#include "tests/common/DeploymentFixture.h"
#include "tests/common/TestService.h"

#include <QFile>
#include <QObject>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

// Writes a file that a test hands to the program (a sheet, a library, an installer).
inline void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Records what the job wait does with the overlay.
class FakeOverlay : public IProgressOverlay
{
public:
    void ShowProgress(QObject* form) override
    {
        ++shown;
        lastForm = form;
    }
    void HideProgress() override { ++hidden; }

    int shown = 0;
    int hidden = 0;
    QObject* lastForm = nullptr;
};

// What the program logs while one of these lives, from the worker too, with the logging
// rules given ("quillon=true": everything) in force.
class LogCapture
{
public:
    explicit LogCapture(const QString& rules)
    {
        {
            std::lock_guard lock(Mutex());
            Current() = this;
        }
        m_previous = qInstallMessageHandler(&Capture);
        QLoggingCategory::setFilterRules(rules);
    }
    ~LogCapture()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
        std::lock_guard lock(Mutex());
        Current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList Lines() const
    {
        std::lock_guard lock(Mutex());
        return m_lines;
    }

private:
    static void Capture(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard lock(Mutex());
        if (Current())
            Current()->m_lines.append(text);
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static LogCapture*& Current()
    {
        static LogCapture* current = nullptr;
        return current;
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// The data module talking to an in-process devservice on 127.0.0.1. Plain http runs as the
// Nimbra edition (whose service is http); TLS runs as the default edition (https) with the
// build's test CA in the deployment file. The waits keep the program's own steps: a wait ends
// when its reply has come, at the latest after 20 s, which a busy machine does not reach. A
// test of the overlay or of the wait's end shortens the steps itself (kShortStepMs: the
// overlay shows after 0.2 s, a request's wait ends after 2 s).
class ProtocolFixture : public ::testing::Test
{
protected:
    static constexpr int kShortStepMs = 10;

    void StartPlain()
    {
        service = std::make_unique<devservice::DevService>();
        ASSERT_TRUE(service->start(0));
        SetProgramPath(QStringLiteral("/opt/quillon/nimbra"));
        UseDeployment(QStringLiteral("[hosts]\nmain=%1\nmain_http=%1\n[manager]\nurl=http://%1/tolvo\n")
                          .arg(service->hostPort()));
    }

    // caFile: the CA the deployment names (empty: the system store, which does not know
    // the test CA).
    void StartTls(bool trustTestCa = true)
    {
        cert = TestService::BuiltCertificate();
        ASSERT_FALSE(cert.caFile.isEmpty());
        service = std::make_unique<devservice::DevService>();
        ASSERT_TRUE(service->start(0, cert.certFile, cert.keyFile));
        SetProgramPath(QStringLiteral("/opt/quillon/quillon"));
        QString ini = QStringLiteral("[hosts]\nmain=%1\n[manager]\nurl=https://%1/tolvo\n").arg(service->hostPort());
        if (trustTestCa)
            ini += QStringLiteral("[tls]\nca_file=%1\n").arg(cert.caFile);
        UseDeployment(ini);
    }

    void UseDeployment(const QString& ini)
    {
        deployment = std::make_unique<DeploymentFixture>(ini.toUtf8());
        module = std::make_unique<TProtocolModule>();
        ProtocolModule = module.get();
        ProtocolManager::SetProgressOverlay(&overlay);
    }

    void TearDown() override
    {
        ProtocolManager::SetProgressOverlay(nullptr);
        ProtocolModule = nullptr;
        module.reset();
        ProtocolManager::SetStepMs(ProtocolManager::kStepMs);
        if (service)
            service->stop();
        service.reset();
        deployment.reset();
        SetProgramPath(QString());
    }

    void LoginDemo()
    {
        ProtocolManager::login(&form, QStringLiteral("demo"), QStringLiteral("demo1234"));
        ASSERT_EQ(module->login->code, 200) << module->login->msg.toStdString();
        service->clearRequests();
        overlay = FakeOverlay();
    }

    // The requests the service saw for one endpoint.
    QList<devservice::RecordedRequest> RequestsTo(const QString& endpoint) const
    {
        QList<devservice::RecordedRequest> out;
        for (const auto& r : service->requests())
            if (r.endpoint == endpoint)
                out.append(r);
        return out;
    }

    devservice::TestCertificate cert;
    std::unique_ptr<devservice::DevService> service;
    std::unique_ptr<DeploymentFixture> deployment;
    std::unique_ptr<TProtocolModule> module;
    FakeOverlay overlay;
    QObject form;
};
