#pragma once

#include "tests/common/GuiTestBase.h"

#include "app/Quilpostmain.h"
#include "recipients/Frameaddressmanage.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"

#include <QApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

// A logged-in main window with the demo account (no event page, no password page); the
// recipients are entered through the address grid.
class SendWindowFixture : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(StartLoggedIn(QuietDemo()));
        recipients = AddressFrame();
        ASSERT_NE(recipients, nullptr);
    }

    // The address grid holds exactly these recipients ("name=phone").
    void SetRecipients(const QStringList& lines)
    {
        recipients->ResetOnLogout();
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(u'=');
            recipients->AddAddress(line.left(eq), line.mid(eq + 1), QStringLiteral("직접입력"), true);
        }
        main->RefreshBalance(false);
    }

    QString MemoText() const { return Control<QPlainTextEdit>("MemoContents")->toPlainText(); }

    // Types text into the memo as the keyboard does, one character a key press.
    void Type(const QString& text)
    {
        for (QChar c : text) {
            const int key = c == u'\n' ? Qt::Key_Return : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == u'\n' ? QStringLiteral("\r") : QString(c));
            QApplication::sendEvent(Control<QPlainTextEdit>("MemoContents"), &press);
        }
    }

    // A message box left on screen takes the activation: the main window gets it back first.
    void FocusMemo()
    {
        QApplication::setActiveWindow(main);
        Control<QPlainTextEdit>("MemoContents")->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(Control<QPlainTextEdit>("MemoContents")->hasFocus());
    }

    void LeaveMemo()
    {
        QApplication::setActiveWindow(main);
        Control<QLineEdit>("EditFake")->setFocus();
        QApplication::processEvents();
    }

    QStringList SendFilesLeft() const { return DocumentsFiles(QStringLiteral("sendfile_msg*")); }
    QList<devservice::RecordedRequest> RequestsTo(const QString& endpoint) const { return server.RequestsTo(endpoint); }

    TFrameAddressManage* recipients = nullptr;
};
