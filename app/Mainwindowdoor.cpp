/*
 * Answers the MainWindowAccess calls for one TFrm_Main by reading and driving its controls and
 * members directly. Construction registers the door as the process-wide access, and destruction
 * withdraws it only while it is still the registered one. Calls that need a part the window may
 * not have yet, such as the toast, the money calculator, the column list or the tray icon, give a
 * neutral answer or do nothing.
 */
#include "app/Mainwindowdoor.h"

#include "app/Quilpostmain.h"
#include "app/compose/Pictureattachment.h"
#include "platform/TrayIcon.h"
#include "recipients/Mergecolumns.h"
#include "service/Moneycalculator.h"
#include "widgets/Formtoast.h"
#include "widgets/Mergerecipientframe.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <climits>

// Registration happens at once, so a later door replaces this one as the access.
MainWindowDoor::MainWindowDoor(TFrm_Main& main) : m_main(main) { MainWindowAccess::Register(this); }

MainWindowDoor::~MainWindowDoor()
{
    // A door registered after this one is left in place.
    if (&MainWindowAccess::Get() == this)
        MainWindowAccess::Register(nullptr);
}

QWidget* MainWindowDoor::Window() const { return &m_main; }

void MainWindowDoor::ShowToast(const QString& text) { m_main.ShowToast(text); }

bool MainWindowDoor::IsToastShowing() const { return m_main.m_toast && m_main.m_toast->isVisible(); }

int MainWindowDoor::Ask(const QString& text, const QString& okCaption, const QString& cancelCaption,
                        const QString& notice)
{
    // Without a toast, the question counts as cancelled.
    return m_main.m_toast ? m_main.m_toast->Ask(text, okCaption, cancelCaption, notice) : TFrmToast::kResultCancel;
}

int MainWindowDoor::SendableLimit() const
{
    // The count is for the currently selected send type. Before a calculator exists, INT_MAX means
    // no limit.
    return m_main.m_moneyCalculator ? m_main.m_moneyCalculator->SendableCount(m_main.m_menuSelector.sendType)
                                    : INT_MAX;
}

void MainWindowDoor::RefreshBalance(bool warnIfShort)
{
    // Before InitModules makes the calculator, the refresh is skipped entirely.
    if (m_main.m_moneyCalculator)
        m_main.RefreshBalance(warnIfShort);
}

int MainWindowDoor::SendType() const { return m_main.m_menuSelector.sendType; }
SendTab MainWindowDoor::CurrentSendTab() const { return m_main.m_menuSelector.sendTab; }
void MainWindowDoor::SelectSendType(int type) { m_main.m_menuSelector.SelectSendType(type); }
bool MainWindowDoor::IsSplitSendTicked() const { return m_main.CheckBoxSplit->isChecked(); }
bool MainWindowDoor::IsDuplicateSendAllowed() const { return m_main.chkDupSend->isChecked(); }
QString MainWindowDoor::MemoText() const { return m_main.MemoContents->toPlainText(); }
void MainWindowDoor::SetMemoText(const QString& text) { m_main.SetMemoText(text); }
void MainWindowDoor::ClearMemoPlaceholder() { m_main.ClearMemoPlaceholder(); }
QString MainWindowDoor::TitleText() const { return m_main.EditTitle->text(); }

QStringList MainWindowDoor::MergeColumns() const
{
    // Returns a copy, or an empty list before the window has made its list.
    return m_main.m_excelColumnList ? *m_main.m_excelColumnList : QStringList();
}

// The merge tab's column boxes set the columns whenever they put a token into the memo:
// the main window keeps each token, for the send's question about tokens left unfilled.
void MainWindowDoor::SetMergeColumns(const QStringList& columns)
{
    // Before the list exists, nothing is stored and no token is recorded.
    if (!m_main.m_excelColumnList)
        return;
    *m_main.m_excelColumnList = columns;
    // Each token is recorded once, lines without a token are skipped, and a token stays recorded
    // even when a later column list no longer holds it.
    for (const QString& line : columns) {
        const QString token = MergeColumns::TokenOf(line);
        if (!token.isEmpty() && !m_main.m_insertedMergeTokens.contains(token))
            m_main.m_insertedMergeTokens.append(token);
    }
}

QString MainWindowDoor::AttachedImageName() const { return m_main.m_attachedImageName; }

QString MainWindowDoor::AttachedImagePath() const
{
    // The name is the test for an attachment; the path returned is the attachment's copy, not the
    // file the user picked.
    return m_main.m_attachedImageName.isEmpty() ? QString() : m_main.Attachment().AttachedCopy();
}

void MainWindowDoor::SetAttachedImage(const QString& name)
{
    // The pressed picture is used for both states to show that a picture is attached.
    m_main.m_attachedImageName = name;
    m_main.btnAttachImage->SetPictures(QStringLiteral("BTN_ADD_IMAGE_PRS"), QStringLiteral("BTN_ADD_IMAGE_PRS"));
    m_main.btnAttachImage->setEnabled(true);
}

void MainWindowDoor::ReleaseAttachedImage() { m_main.ReleaseAttachedPicture(); }

int MainWindowDoor::AskWithPicture(const QString& text, const QString& okCaption, const QString& cancelCaption,
                                   const QString& picturePath, const QPoint& at)
{
    // Sets up the shared toast directly rather than through Ask: the toast is placed at the given
    // point and the notice is cleared. The picture is shown only for a non-empty path, with the
    // main window's top as reference. exec blocks until the user answers.
    TFrmToast* toast = m_main.m_toast;
    if (!toast)
        return TFrmToast::kResultCancel;
    toast->move(at);
    toast->SetButtons(okCaption, cancelCaption);
    toast->SetNotice(QString());
    toast->SetMessage(text);
    if (!picturePath.isEmpty())
        toast->ShowImage(picturePath, m_main.y());
    return toast->exec();
}

void MainWindowDoor::SetTitleText(const QString& text) { m_main.EditTitle->setText(text); }

IMergeRecipientFrame* MainWindowDoor::MergeFrame() const
{
    // Null when the excel send frame is missing or is not a merge recipient frame.
    return dynamic_cast<IMergeRecipientFrame*>(m_main.m_frameDockManager.ExcelSendModeFrame());
}

// Runs exactly what clicking the send button runs.
void MainWindowDoor::StartSend() { m_main.btnSendMsgClick(); }

void MainWindowDoor::SetVersionNote(const QString& note)
{
    m_main.ShowVersion(note);
}

void MainWindowDoor::ShowProgress(QWidget* over) { m_main.m_frameDockManager.ShowProgress(over); }
void MainWindowDoor::HideProgress() { m_main.m_frameDockManager.HideProgress(); }

void MainWindowDoor::ShowBalloon(const QString& title, const QString& text, int milliseconds)
{
    // Without a tray icon, the balloon is dropped.
    if (m_main.TrayIcon)
        m_main.TrayIcon->ShowBalloon(title, text, milliseconds);
}
