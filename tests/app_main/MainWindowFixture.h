#pragma once

#include "DeploymentFixture.h"
#include "DevService.h"
#include "FakeBrowser.h"
#include "Formtoast.h"
#include "Inimodule.h"
#include "Opener.h"
#include "RecordingOpener.h"
#include "Protocolmanager.h"
#include "Protocolmod.h"
#include "Quilpostmain.h"
#include "Recipientframe.h"
#include "Responselogin.h"
#include "Systemutil.h"

#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A recipient frame that holds just a count.
class FakeRecipientFrame : public QFrame, public IRecipientFrame
{
public:
    using QFrame::QFrame;
    int GetAddressCount() const override { return count; }
    QStringList GetRecipientLines() const override { return {}; }
    void ResetOnLogout() override { ++resets; }
    int count = 0;
    int resets = 0;
};

// Stands in for the login window: logs in with the given account at once, or is cancelled.
class ScriptedLogin : public QDialog
{
public:
    ScriptedLogin(QWidget* owner, QString id, QString pw, bool cancel)
        : QDialog(owner), m_id(std::move(id)), m_pw(std::move(pw)), m_cancel(cancel)
    {
    }
    int exec() override
    {
        if (m_cancel)
            return 8;
        ProtocolManager::login(this, m_id, m_pw);
        ProtocolModule->login->userpw = m_pw;
        return ProtocolModule->login->code == 200 ? 1 : 8;
    }

private:
    QString m_id, m_pw;
    bool m_cancel;
};

// The main window started for real against an in-process devservice, with a scripted login.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cert = devservice::MakeTestCertificate(certDir.path());
        service = std::make_unique<devservice::DevService>();
        ASSERT_TRUE(service->start(0, cert.certFile, cert.keyFile));
        ASSERT_TRUE(service->startPlain(0));
        UseEdition(QStringLiteral("quillon"));
        QFile::remove(GetMyDocumentsPath(QStringLiteral("Quilpost.ini")));
        module = std::make_unique<TProtocolModule>();
        ProtocolModule = module.get();
        ProtocolManager::SetStepMs(10);
        oldOpener = Opener::SetInstance(&opener);
    }

    void TearDown() override
    {
        delete Frm_Main;
        Frm_Main = nullptr;
        Opener::SetInstance(oldOpener);
        ProtocolManager::SetStepMs(ProtocolManager::kStepMs);
        ProtocolModule = nullptr;
        module.reset();
        service->stop();
        deployment.reset();
        SetProgramPath(QString());
    }

    void UseEdition(const QString& program)
    {
        SetProgramPath(QStringLiteral("/opt/quillon/") + program);
        const QString ini = QStringLiteral("[hosts]\nmain=%1\nmain_http=127.0.0.1:%2\n[tls]\nca_file=%3\n")
                                .arg(service->hostPort())
                                .arg(service->plainPort())
                                .arg(cert.caFile);
        deployment.reset();
        deployment = std::make_unique<DeploymentFixture>(ini.toUtf8());
    }

    devservice::Account Demo() const { return *service->account(QStringLiteral("demo")); }

    // Builds the main window and runs its start-up; the login logs in as the demo account.
    bool Start()
    {
        Frm_Main = new TFrm_Main;
        Frm_Main->SetLoginFactory([this](QWidget* owner) -> QDialog* {
            ++logins;
            return new ScriptedLogin(owner, QStringLiteral("demo"), QStringLiteral("demo1234"), cancelLogin);
        });
        return Frm_Main->FormCreate();
    }

    // Puts a fake frame with count recipients on the merge tab and makes it the active tab.
    FakeRecipientFrame* UseFakeRecipients(int count)
    {
        auto* fake = new FakeRecipientFrame;
        fake->count = count;
        Frm_Main->m_frameDockManager.SetExcelSendModeFrameFactory([fake](QWidget* owner) {
            fake->setParent(owner);
            return fake;
        });
        Frm_Main->m_menuSelector.SelectSendTab(2);
        return fake;
    }

    int RequestCount(const QString& endpoint) const
    {
        int n = 0;
        for (const auto& r : service->requests())
            n += r.endpoint == endpoint;
        return n;
    }

    QTemporaryDir certDir;
    devservice::TestCertificate cert;
    std::unique_ptr<devservice::DevService> service;
    std::unique_ptr<DeploymentFixture> deployment;
    std::unique_ptr<TProtocolModule> module;
    RecordingOpener opener;
    IOpener* oldOpener = nullptr;
    FakeBrowserScope browser; // account pages load into a fake: no web engine in these tests
    int logins = 0;
    bool cancelLogin = false;
};
