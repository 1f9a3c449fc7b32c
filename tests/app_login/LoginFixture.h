#pragma once

#include "DeploymentFixture.h"
#include "DevService.h"
#include "Inimodule.h"
#include "Inistore.h"
#include "Opener.h"
#include "Processstarter.h"
#include "Protocolmanager.h"
#include "Protocolmod.h"
#include "QtPrinters.h"
#include "RecordingOpener.h"
#include "Systemutil.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Records the programs the updater would start; starts nothing.
class RecordingStarter : public IProcessStarter
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
    };
    bool StartDetached(const QString& program, const QStringList& arguments) override
    {
        calls.append({program, arguments});
        return starts;
    }
    QList<Call> calls;
    // What the start reports.
    bool starts = true;
};

// Answers every system message box that comes up while it lives, with one button, and
// remembers what each one asked. onAsked runs while the box is still on screen.
class MessageBoxAnswerer
{
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    QStringList texts;
    QStringList titles;
    QList<QMessageBox::Icon> icons;
    QList<QWidget*> owners;
    std::function<void()> onAsked;

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts.append(box->text());
        titles.append(box->windowTitle());
        icons.append(box->icon());
        owners.append(box->parentWidget());
        if (onAsked)
            onAsked();
        if (QAbstractButton* button = box->button(m_answer))
            button->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// The windows against an in-process devservice on 127.0.0.1: https (the default edition's
// service and downloads, trusting the test CA) and a plain-http listener on the same state
// for the editions that talk plain http.
class LoginFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cert = devservice::MakeTestCertificate(certDir.path());
        ASSERT_FALSE(cert.caFile.isEmpty());
        service = std::make_unique<devservice::DevService>();
        ASSERT_TRUE(service->start(0, cert.certFile, cert.keyFile));
        ASSERT_TRUE(service->startPlain(0));
        service->setFilesFolder(filesDir.path());
        UseEdition(QStringLiteral("quillon"), false);

        iniPath = GetMyDocumentsPath(QStringLiteral("Quilpost.ini"));
        denyPath = GetMyDocumentsPath(QStringLiteral("qldenylist.txt"));
        QFile::remove(iniPath);
        QFile::remove(denyPath);
        OpenSettings();

        module = std::make_unique<TProtocolModule>();
        ProtocolModule = module.get();
        ProtocolManager::SetStepMs(10);
        oldOpener = Opener::SetInstance(&opener);
        oldStarter = ProcessStarter::SetInstance(&starter);
    }

    void TearDown() override
    {
        ProcessStarter::SetInstance(oldStarter);
        Opener::SetInstance(oldOpener);
        ProtocolManager::SetStepMs(ProtocolManager::kStepMs);
        ProtocolModule = nullptr;
        module.reset();
        IniMod = nullptr;
        settings.reset();
        store.reset();
        service->stop();
        service.reset();
        deployment.reset();
        SetProgramPath(QString());
    }

    // program: the executable's name, which selects the edition. plainDownloads: the main
    // host's plain-http address is the plain listener (downloads and the http editions);
    // otherwise it is the https listener's address.
    void UseEdition(const QString& program, bool plainDownloads)
    {
        SetProgramPath(QStringLiteral("/opt/quillon/") + program);
        QString ini = QStringLiteral("[hosts]\nmain=%1\n").arg(service->hostPort());
        if (plainDownloads)
            ini += QStringLiteral("main_http=127.0.0.1:%1\n").arg(service->plainPort());
        ini += QStringLiteral("[tls]\nca_file=%1\n").arg(cert.caFile);
        deployment.reset(); // restores the previous environment before the next one is set
        deployment = std::make_unique<DeploymentFixture>(ini.toUtf8());
    }

    // The settings as the next start of the program reads them.
    void OpenSettings()
    {
        IniMod = nullptr;
        settings.reset();
        store = std::make_unique<IniStore>();
        store->SetFileName(iniPath);
        settings = std::make_unique<TIniMod>(store.get(), iniPath);
        IniMod = settings.get();
    }

    void AddAccount(const QString& userid, const QString& userpw, const QString& status)
    {
        devservice::Account account;
        account.userid = userid;
        account.userpw = userpw;
        account.usercode = QStringLiteral("U-") + userid;
        account.name = userid;
        account.email = userid + QStringLiteral("@example.com");
        account.status = status;
        account.aeskey = QStringLiteral("0123456789abcdef");
        account.aesiv = QStringLiteral("fedcba9876543210");
        service->setAccount(account);
    }

    QList<devservice::RecordedRequest> RequestsTo(const QString& endpoint) const
    {
        QList<devservice::RecordedRequest> out;
        for (const auto& r : service->requests())
            if (r.endpoint == endpoint)
                out.append(r);
        return out;
    }

    QTemporaryDir certDir;
    QTemporaryDir filesDir;
    devservice::TestCertificate cert;
    std::unique_ptr<devservice::DevService> service;
    std::unique_ptr<DeploymentFixture> deployment;
    std::unique_ptr<TProtocolModule> module;
    std::unique_ptr<IniStore> store;
    std::unique_ptr<TIniMod> settings;
    QString iniPath;
    QString denyPath;
    RecordingOpener opener;
    RecordingStarter starter;
    IOpener* oldOpener = nullptr;
    IProcessStarter* oldStarter = nullptr;
};
