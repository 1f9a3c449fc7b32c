#pragma once

#include "tests/common/FakeBrowser.h"
#include "tests/common/RecordingOpener.h"
#include "tests/common/TestService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

class QComboBox;
class QDialog;
class QObject;
class QWidget;
class TFrm_Main;
class TFrameAddressManage;
class TFrmToast;

// A window's own control by the name its designer gave it, which is its object name. The
// controls of a docked frame and of another window are not searched: they bear some of the
// same names. Null when the name is missing; the control that stands first when it is
// given twice (OwnControl refuses both).
QObject* FindOwnControl(const QWidget& window, const char* name, int* found = nullptr);

// The same, of type T. A name that is missing, stands twice or names a control of another
// type throws, which fails the test that asked.
template <class T = QWidget>
T* OwnControl(const QWidget& window, const char* name)
{
    int found = 0;
    T* control = dynamic_cast<T*>(FindOwnControl(window, name, &found));
    if (found != 1 || !control)
        throw std::logic_error("the window has " + std::to_string(found) + " control(s) named " + name +
                               (found == 1 ? " of another type" : ""));
    return control;
}

// The base of the window tests: the real main window against the in-process devservice,
// and helpers that act as a user would. Every modal window is answered through the dialog
// seam, never by waiting for it to come up:
// - the login window gets the test account typed in and its login button pressed (or is
//   closed while cancelLogin is set);
// - the message box's questions are recorded and answered with `answer`, unless onQuestion
//   is set;
// - a system message box is recorded and answered with `messageBoxAnswer`;
// - any other window goes to onDialog (a test that expects one sets it), else is closed
//   and reported as a failure.
//
// Two ways to bring the main window up: StartMainWindow() runs the real start-up with the
// login; StartFramesOnly() builds the window without its start-up (settings, picture
// module, message box and balance in place, the address frame docked), for tests of one
// frame or window. Documents live in the run's private home, emptied for each test.
class GuiTestBase : public ::testing::Test
{
protected:
    struct Question
    {
        QString text;
        QString notice;
        QString okCaption;
        QString cancelCaption;
    };
    struct MessageBoxSeen
    {
        QString title;
        QString text;
        int icon = 0;
        QWidget* owner = nullptr;
        // The captions of its standard buttons as the user reads them (without the "&" of
        // the shortcut), in the order Yes, No, OK, Cancel.
        QStringList buttons;
    };

    void SetUp() override;
    void TearDown() override;

    // The real start-up; false when it ends the program (login cancelled, update started).
    bool StartMainWindow();
    // The real start-up logged in as `account`, the service offering no update; false when
    // the start-up ended the program.
    bool StartLoggedIn(const devservice::Account& account);
    // The main window without its start-up, with this balance (and SMS price).
    void StartFramesOnly(double money = 100000, double smsPrice = 20);
    // Deletes the main window as the program does at its end.
    void CloseMainWindow();

    devservice::DevService& Service() { return server.Service(); }
    const devservice::DevService& Service() const { return server.Service(); }
    devservice::Account Demo() const { return server.Demo(); }
    // The demo account without the event page and the password-change page that would stand
    // over the main window after the login.
    devservice::Account QuietDemo() const;
    TFrameAddressManage* AddressFrame() const;
    // A control of the main window by its designed name (OwnControl).
    template <class T = QWidget>
    T* Control(const char* name) const
    {
        return OwnControl<T>(MainWidget(), name);
    }
    // The texts of the questions asked so far.
    QStringList QuestionTexts() const;
    // The plain message on screen; empty when none is.
    QString ToastText() const;
    void HideToast();
    // Opens the drop-down list and picks the entry with the keyboard, as a user does.
    static void ChooseFromList(QComboBox& combo, int index);
    // Every file dialog from now on is answered with the file `chosen` gives at that moment,
    // as the user picks it; any other window fails the test.
    void ChooseInFileDialogs(std::function<QString()> chosen);
    // The files in the documents folder matching a pattern ("sendfile_msg*").
    QStringList DocumentsFiles(const QString& pattern) const;
    QString DocumentsPath(const QString& name) const;

    TestService server;
    TFrm_Main* main = nullptr;
    RecordingOpener opener;
    FakeBrowserScope browser; // account pages load into a fake; web engine tests opt out

    QString loginId = QStringLiteral("demo");
    QString loginPassword = QStringLiteral("demo1234");
    bool cancelLogin = false;
    int logins = 0;

    QList<Question> questions;
    int answer = 1; // TFrmToast::kResultOk
    std::function<int(TFrmToast&)> onQuestion;
    QList<MessageBoxSeen> messageBoxes;
    int messageBoxAnswer = 0x00004000; // QMessageBox::Yes
    std::function<int(QDialog&)> onDialog;

private:
    const QWidget& MainWidget() const;
    int AnswerDialog(QDialog& dialog);
    int AnswerLogin(QDialog& login);
    int AnswerToast(TFrmToast& toast);

    class IOpener* m_oldOpener = nullptr;
};
