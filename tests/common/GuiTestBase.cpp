/*
 * Implements the shared fixture of the window tests. SetUp starts the test service, empties the
 * documents folder, and routes the opener and every modal dialog to this fixture; TearDown undoes
 * this. The start helpers build the main window either through its real start-up or through
 * PrepareFrames alone, and store it in both `main` and the global Frm_Main. AnswerDialog is the
 * one entry the dialog seam calls. It sends toasts, the login window and message boxes to their
 * recorders, and anything else to onDialog, failing the test when that is unset.
 */
#include "tests/common/GuiTestBase.h"

#include "app/Frmlogin.h"
#include "app/Quilpostmain.h"
#include "platform/Opener.h"
#include "recipients/Frameaddressmanage.h"
#include "service/Inimodule.h"
#include "service/Moneycalculator.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Systemutil.h"
#include "service/Utilmodule.h"
#include "tests/common/EventWait.h"
#include "widgets/Dialogseam.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"
#include "widgets/Pushrecipientframe.h"
#include "widgets/Recipientframe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

void GuiTestBase::SetUp()
{
    // A fatal failure returns from SetUp here, before the folder is emptied or either seam is set.
    ASSERT_TRUE(server.Start());
    // Nothing of an earlier test stays in the documents folder: settings, cache, send files.
    const QDir documents(QFileInfo(GetMyDocumentsPath(QStringLiteral("probe"))).absolutePath());
    for (const QString& name : documents.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(documents.filePath(name));
    // SetInstance's return value is kept so TearDown can reinstall it.
    m_oldOpener = Opener::SetInstance(&opener);
    DialogSeam::SetHandler([this](QDialog& dialog) { return AnswerDialog(dialog); });
}

void GuiTestBase::TearDown()
{
    // The window is deleted while the dialog seam is still set, so a dialog raised during its
    // closing is still answered.
    CloseMainWindow();
    DialogSeam::SetHandler({});
    Opener::SetInstance(m_oldOpener);
}

bool GuiTestBase::StartMainWindow()
{
    main = new TFrm_Main;
    Frm_Main = main;
    // False means the start-up ended the program, for example after a cancelled login; the window
    // is then neither shown nor activated, but stays in `main` for TearDown to delete.
    if (!main->FormCreate())
        return false;
    main->show();
    QApplication::setActiveWindow(main);
    return true;
}

bool GuiTestBase::StartLoggedIn(const devservice::Account& account)
{
    Service().setVersion(QStringLiteral("0.0.0.1"), QStringLiteral("0.0.0.1"));
    Service().setAccount(account);
    // True only when the start-up ran and the login reply held by the global ProtocolModule
    // carries code 200.
    return StartMainWindow() && ProtocolModule->login->code == 200;
}

devservice::Account GuiTestBase::QuietDemo() const
{
    devservice::Account demo = Demo();
    demo.eventPage = QJsonObject();
    demo.passwd_status = QStringLiteral("N");
    return demo;
}

void GuiTestBase::StartFramesOnly(double money, double smsPrice)
{
    // No login runs on this path, so the balance and SMS price are written straight into the
    // module's login record.
    TProtocolModule& module = server.Module();
    module.login->money = money;
    module.login->pay_sms = smsPrice;
    main = new TFrm_Main;
    Frm_Main = main;
    main->PrepareFrames();
    main->show();
    main->activateWindow();
    // A fatal failure here returns before RefreshBalance.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, kEventWaitMs));
    main->RefreshBalance(false);
}

void GuiTestBase::CloseMainWindow()
{
    // Deleting a null pointer does nothing, so this may run twice or before any start.
    delete main;
    main = nullptr;
    Frm_Main = nullptr;
}

TFrameAddressManage* GuiTestBase::AddressFrame() const
{
    // Null before a main window exists and when the docked address frame is not a
    // TFrameAddressManage.
    return main ? qobject_cast<TFrameAddressManage*>(main->m_frameDockManager.AddressFrame()) : nullptr;
}

const QWidget& GuiTestBase::MainWidget() const
{
    // Throwing instead of returning null makes a control lookup without a window fail the test
    // that asked.
    if (!main)
        throw std::logic_error("no main window to look for a control in");
    return *main;
}

// Breadth-first walk over the child tree. A child that is a separate window or implements either
// recipient-frame interface is dropped together with its whole subtree; objects that are not
// widgets are always searched. With two matches, the earlier one in this order is returned and
// *found is 2.
QObject* FindOwnControl(const QWidget& window, const char* name, int* found)
{
    const QString wanted = QLatin1String(name);
    QObject* first = nullptr;
    int count = 0;
    QList<QObject*> pending = window.children();
    while (!pending.isEmpty()) {
        QObject* object = pending.takeFirst();
        const auto* widget = qobject_cast<QWidget*>(object);
        const bool ownPart = !widget || !(widget->isWindow() || dynamic_cast<const IRecipientFrame*>(widget) ||
                                          dynamic_cast<const IPushRecipientFrame*>(widget));
        if (!ownPart)
            continue;
        // count++ == 0 holds only for the first match, so `first` keeps that one while count goes
        // on counting the rest.
        if (object->objectName() == wanted && count++ == 0)
            first = object;
        pending.append(object->children());
    }
    if (found)
        *found = count;
    return first;
}

QStringList GuiTestBase::QuestionTexts() const
{
    QStringList texts;
    for (const Question& q : questions)
        texts.append(q.text);
    return texts;
}

QString GuiTestBase::ToastText() const
{
    // Empty unless a toast exists and is visible; a hidden toast's message is not reported.
    return main && main->m_toast && main->m_toast->isVisible() ? main->m_toast->Message() : QString();
}

void GuiTestBase::ChooseFromList(QComboBox& combo, int index)
{
    // The popup is opened and Return pressed on its view, so the choice goes through the combo
    // box's own key handling; the EXPECT checks that it took.
    combo.showPopup();
    QAbstractItemView* view = combo.view();
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(combo.currentIndex(), index);
}

void GuiTestBase::ChooseInFileDialogs(std::function<QString()> chosen)
{
    // `chosen` is moved into the lambda and called only when a file dialog comes, so the file can
    // depend on what the test did before that moment.
    onDialog = [chosen = std::move(chosen)](QDialog& dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(&dialog);
        if (!chooser) {
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        chooser->selectFile(chosen());
        return int(QDialog::Accepted);
    };
}

void GuiTestBase::HideToast()
{
    if (main && main->m_toast)
        main->m_toast->hide();
}

QStringList GuiTestBase::DocumentsFiles(const QString& pattern) const
{
    // Same probe trick as SetUp; only files are listed, not subfolders.
    return QDir(QFileInfo(GetMyDocumentsPath(QStringLiteral("probe"))).absolutePath())
        .entryList({pattern}, QDir::Files);
}

QString GuiTestBase::DocumentsPath(const QString& name) const { return GetMyDocumentsPath(name); }

int GuiTestBase::AnswerDialog(QDialog& dialog)
{
    // onDialog only sees dialogs that none of the toast, login and message-box casts matched.
    if (auto* toast = qobject_cast<TFrmToast*>(&dialog))
        return AnswerToast(*toast);
    if (qobject_cast<TFrm_Login*>(&dialog))
        return AnswerLogin(dialog);
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        QStringList buttons;
        // Buttons the box lacks are skipped, so a Yes/No box records just its two captions.
        for (QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
            if (const QAbstractButton* button = box->button(which))
                buttons.append(button->text().remove(u'&'));
        messageBoxes.append(
            {box->windowTitle(), box->text(), static_cast<int>(box->icon()), box->parentWidget(), buttons});
        // Every message box gets the same answer; a test sets messageBoxAnswer before the box
        // appears.
        return messageBoxAnswer;
    }
    if (onDialog)
        return onDialog(dialog);
    ADD_FAILURE() << "no answer for the window " << dialog.metaObject()->className() << " "
                  << dialog.objectName().toStdString();
    return QDialog::Rejected;
}

int GuiTestBase::AnswerToast(TFrmToast& toast)
{
    // Recorded before answering, so the question is listed even when onQuestion decides the
    // result.
    questions.append({toast.Message(), toast.Notice(), toast.OkCaption(), toast.CancelCaption()});
    return onQuestion ? onQuestion(toast) : answer;
}

int GuiTestBase::AnswerLogin(QDialog& login)
{
    ++logins;
    // Counted even when cancelled, so a test can tell how often the login window came.
    if (cancelLogin)
        return TFrm_Login::kResultClosed;
    // The user types the account into the window and presses its login button.
    login.show();
    auto* id = login.findChild<QLineEdit*>(QStringLiteral("txtShopID"));
    auto* password = login.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    auto* button = login.findChild<PictureButton*>(QStringLiteral("ImageLogin"));
    if (!id || !password || !button) {
        ADD_FAILURE() << "the login window lacks its controls";
        return TFrm_Login::kResultClosed;
    }
    id->setText(loginId);
    password->setText(loginPassword);
    // Preset to closed, so a click that leaves the result unchanged reads as closed rather than as
    // a leftover value.
    login.setResult(TFrm_Login::kResultClosed);
    QTest::mouseClick(button, Qt::LeftButton);
    // Read right after the click: the outcome must be set while the click is handled.
    return login.result();
}
