#pragma once

#include "tests/common/GuiTestBase.h"

#include "app/Processstarter.h"
#include "service/Inimodule.h"
#include "service/Inistore.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Systemutil.h"
#include "tests/app/QtPrinters.h"
#include "widgets/Dialogseam.h"

#include <QDialog>
#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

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

// Answers every system message box asked while it lives with one button, through the dialog
// seam, and remembers what each one asked; onAsked runs before the answer. Other windows go
// to the handler that was installed before.
class MessageBoxAnswerer
{
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        m_previous = DialogSeam::SetHandler([this](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (!box)
                return m_previous ? m_previous(dialog) : static_cast<int>(QDialog::Rejected);
            texts.append(box->text());
            titles.append(box->windowTitle());
            icons.append(box->icon());
            owners.append(box->parentWidget());
            buttons.append(ButtonTexts(*box));
            if (onAsked)
                onAsked();
            return static_cast<int>(m_answer);
        });
    }
    ~MessageBoxAnswerer() { DialogSeam::SetHandler(m_previous); }

    QStringList texts;
    QStringList titles;
    QList<QMessageBox::Icon> icons;
    QList<QWidget*> owners;
    // The captions of the box's standard buttons as the user reads them (without the "&"
    // of the shortcut), in the order Yes, No, OK, Cancel.
    QList<QStringList> buttons;
    std::function<void()> onAsked;

    static QStringList ButtonTexts(const QMessageBox& box)
    {
        QStringList texts;
        for (QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
            if (const QAbstractButton* button = box.button(which))
                texts.append(button->text().remove(u'&'));
        return texts;
    }

private:
    QMessageBox::StandardButton m_answer;
    DialogSeam::Handler m_previous;
};

// The login and update windows against the devservice: https for the default edition's
// service and downloads (trusting the test CA), and the plain-http listener for the
// editions that talk plain http. No main window.
class LoginFixture : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        if (HasFatalFailure())
            return;
        Service().setFilesFolder(filesDir.path());
        UseEdition(QStringLiteral("quillon"), false);
        iniPath = GetMyDocumentsPath(QStringLiteral("Quilpost.ini"));
        denyPath = GetMyDocumentsPath(QStringLiteral("qldenylist.txt"));
        OpenSettings();
        module = &server.Module();
        service = &Service();
        oldStarter = ProcessStarter::SetInstance(&starter);
    }

    void TearDown() override
    {
        ProcessStarter::SetInstance(oldStarter);
        IniMod = nullptr;
        settings.reset();
        store.reset();
        GuiTestBase::TearDown();
    }

    // program: the executable's name, which selects the edition. plainDownloads: the main
    // host's plain-http address is the plain listener (downloads and the http editions);
    // otherwise it is the https listener's address.
    void UseEdition(const QString& program, bool plainDownloads)
    {
        server.UseEdition(program);
        QString ini = QStringLiteral("[hosts]\nmain=%1\n").arg(Service().hostPort());
        if (plainDownloads)
            ini += QStringLiteral("main_http=127.0.0.1:%1\n").arg(Service().plainPort());
        ini += QStringLiteral("[tls]\nca_file=%1\n").arg(server.Certificate().caFile);
        server.UseDeployment(ini);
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
        Service().setAccount(account);
    }

    QList<devservice::RecordedRequest> RequestsTo(const QString& endpoint) const { return server.RequestsTo(endpoint); }

    QTemporaryDir filesDir;
    TProtocolModule* module = nullptr;
    devservice::DevService* service = nullptr;
    std::unique_ptr<IniStore> store;
    std::unique_ptr<TIniMod> settings;
    QString iniPath;
    QString denyPath;
    RecordingStarter starter;
    IProcessStarter* oldStarter = nullptr;
};
