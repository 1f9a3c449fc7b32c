/*
 * Builds a logged-in main window for the send tests, talking to an in-process devservice over TLS,
 * plus helpers that drive it. SetUp makes a test certificate, starts the service, writes a
 * deployment naming its host, port and CA file, empties the documents folder, installs a fresh
 * protocol module and a do-nothing opener, then lets FormCreate log in through AutoLogin. TearDown
 * undoes all this, removing the main window first. ToastAnswerer answers the modal questions a
 * send raises and records their text. The globals ProtocolModule and Frm_Main point into the
 * fixture only while a test runs.
 */
#pragma once

#include "DeploymentFixture.h"
#include "DevService.h"
#include "Formtoast.h"
#include "Frameaddressmanage.h"
#include "Frmlogin.h"
#include "Opener.h"
#include "Protocolmanager.h"
#include "Protocolmod.h"
#include "Quilpostmain.h"
#include "Recipientframe.h"
#include "Responselogin.h"
#include "Systemutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Records web pages instead of opening them.
class NullOpener : public IOpener
{
public:
    // Both calls report success without opening anything, so no browser or folder window appears
    // during a test.
    bool OpenUrl(const QUrl&) override { return true; }
    bool OpenFolder(const QString&) override { return true; }
};

// The login window of these tests: logs the account in and accepts.
class AutoLogin : public QDialog
{
public:
    AutoLogin(QWidget* owner, QString userid, QString userpw)
        : QDialog(owner), m_userid(std::move(userid)), m_userpw(std::move(userpw))
    {
    }
    // The main window's login step runs without showing a dialog: this logs in synchronously with
    // the stored id and password and returns the logged-in result only when the login code is 200,
    // otherwise 0.
    int exec() override
    {
        ProtocolManager::login(this, m_userid, m_userpw);
        return ProtocolModule->login->code == 200 ? TFrm_Login::kResultLoggedIn : 0;
    }

private:
    QString m_userid, m_userpw;
};

// Answers the message box's questions (shown modally) with OK, Cancel or the close box,
// and remembers each question's text.
class ToastAnswerer
{
public:
    enum Answer { Ok, Cancel, Close };
    // The timer polls every 10 ms. Because a question runs its own modal event loop, the timer
    // keeps firing while the send flow waits inside it. So the answerer must be created before
    // send is pressed and must outlive the send.
    explicit ToastAnswerer(Answer answer) : m_answer(answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    // Answers from the next question on.
    void SetAnswer(Answer answer) { m_answer = answer; }
    QStringList questions;
    QStringList importantTexts;
    // Runs while a question is on screen, before it is answered.
    std::function<void()> onAsked;

private:
    void Poll()
    {
        auto* toast = qobject_cast<TFrmToast*>(QApplication::activeModalWidget());
        if (!toast || !toast->isVisible())
            return;
        questions.append(toast->Message());
        // The label named Impotant is recorded only while visible, so importantTexts lists just
        // the questions that showed it.
        if (auto* important = toast->findChild<QLabel*>(QStringLiteral("Impotant")); important && important->isVisible())
            importantTexts.append(important->text());
        if (onAsked)
            onAsked();
        // Close rejects the dialog as its close box would, while Ok and Cancel click the named
        // buttons so their handlers run.
        if (m_answer == Close)
            toast->reject();
        else
            toast->findChild<QPushButton*>(m_answer == Ok ? QStringLiteral("ButtonOk") : QStringLiteral("ButtonCancel"))
                ->click();
    }
    Answer m_answer;
    QTimer m_timer;
};

// A logged-in main window against an in-process devservice on 127.0.0.1 (https, trusting
// the test CA), with the demo account; recipients are entered through the address grid.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The certificate must exist before the service starts with it, and the deployment text is
        // built after start so it names the host and port the service reports.
        cert = devservice::MakeTestCertificate(certDir.path());
        ASSERT_FALSE(cert.caFile.isEmpty());
        service = std::make_unique<devservice::DevService>();
        ASSERT_TRUE(service->start(0, cert.certFile, cert.keyFile));
        service->setVersion(QStringLiteral("0.0.0.1"), QStringLiteral("0.0.0.1"));
        // The demo account is copied, changed and written back before the main window logs in with
        // it.
        devservice::Account demo = *service->account(QStringLiteral("demo"));
        demo.eventPage = QJsonObject();
        demo.passwd_status = QStringLiteral("N");
        service->setAccount(demo);
        deployment = std::make_unique<DeploymentFixture>(
            QStringLiteral("[hosts]\nmain=%1\n[tls]\nca_file=%2\n").arg(service->hostPort(), cert.caFile).toUtf8());
        // The edition resource library lies beside the test programs.
        SetProgramPath(QStringLiteral(QUILLON_BIN_DIR "/quillon"));
        // The documents folder is the directory of a probe path; emptying it lets SendFilesLeft
        // start with nothing.
        documents = QFileInfo(GetMyDocumentsPath(QStringLiteral("probe"))).absolutePath();
        for (const QString& name : QDir(documents).entryList(QDir::Files))
            QFile::remove(QDir(documents).filePath(name));

        // The module must be installed before the main window is built, since FormCreate logs in
        // through ProtocolModule and the login code is checked right after.
        module = std::make_unique<TProtocolModule>();
        ProtocolModule = module.get();
        ProtocolManager::SetStepMs(10);
        oldOpener = Opener::SetInstance(&opener);

        main = new TFrm_Main;
        Frm_Main = main;
        // The factory must be set before FormCreate, which logs in the demo account through it.
        main->SetLoginFactory([](QWidget* owner) {
            return new AutoLogin(owner, QStringLiteral("demo"), QStringLiteral("demo1234"));
        });
        ASSERT_TRUE(main->FormCreate());
        ASSERT_EQ(ProtocolModule->login->code, 200);
        recipients = dynamic_cast<TFrameAddressManage*>(main->m_frameDockManager.AddressFrame());
        ASSERT_NE(recipients, nullptr);
        main->show();
        QApplication::setActiveWindow(main);
    }

    void TearDown() override
    {
        // Main is deleted while the module, opener and service still exist; only then are those
        // restored, released or stopped.
        delete main;
        Frm_Main = nullptr;
        Opener::SetInstance(oldOpener);
        ProtocolManager::SetStepMs(ProtocolManager::kStepMs);
        ProtocolModule = nullptr;
        module.reset();
        service->stop();
        service.reset();
        deployment.reset();
        SetProgramPath(QString());
    }

    // The address grid holds exactly these recipients ("name=phone").
    void SetRecipients(const QStringList& lines)
    {
        // Each line splits at its first '='; a line without one gives indexOf -1, so left and mid
        // both return the whole line as name and phone.
        recipients->ResetOnLogout();
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(u'=');
            recipients->AddAddress(line.left(eq), line.mid(eq + 1), QStringLiteral("직접입력"), true);
        }
        main->RefreshBalance(false);
    }

    QString MemoText() const { return main->MemoContents->toPlainText(); }

    // Types text into the memo as the keyboard does, one character a key press.
    void Type(const QString& text)
    {
        // Only key presses are sent, synchronously; a newline goes as Return with a carriage
        // return as its text, any other character as key 0 with the character as text.
        for (QChar c : text) {
            const int key = c == u'\n' ? Qt::Key_Return : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == u'\n' ? QStringLiteral("\r") : QString(c));
            QApplication::sendEvent(main->MemoContents, &press);
        }
    }

    // A message box left on screen takes the activation: the main window gets it back first.
    void FocusMemo()
    {
        QApplication::setActiveWindow(main);
        main->MemoContents->setFocus();
        QApplication::processEvents();
        // An assertion here returns only from this helper; the calling test keeps running unless
        // it checks for a fatal failure.
        ASSERT_TRUE(main->MemoContents->hasFocus());
    }

    void LeaveMemo()
    {
        QApplication::setActiveWindow(main);
        // Moving focus to EditFake takes it from the memo, so whatever the memo does on losing
        // focus runs.
        main->EditFake->setFocus();
        QApplication::processEvents();
    }

    QList<devservice::RecordedRequest> RequestsTo(const QString& endpoint) const
    {
        QList<devservice::RecordedRequest> out;
        for (const auto& r : service->requests())
            if (r.endpoint == endpoint)
                out.append(r);
        return out;
    }

    // Lists the send files still in the documents folder; the send tests expect none once a send
    // has finished.
    QStringList SendFilesLeft() const
    {
        return QDir(documents).entryList({QStringLiteral("sendfile_msg*")}, QDir::Files);
    }

    QTemporaryDir certDir;
    devservice::TestCertificate cert;
    std::unique_ptr<devservice::DevService> service;
    std::unique_ptr<DeploymentFixture> deployment;
    std::unique_ptr<TProtocolModule> module;
    NullOpener opener;
    IOpener* oldOpener = nullptr;
    QString documents;
    TFrm_Main* main = nullptr;
    TFrameAddressManage* recipients = nullptr;
};
