#pragma once

#include "widgets/Sendtab.h"

#include <QString>
#include <QStringList>

class IMergeRecipientFrame;
class QPoint;
class QWidget;

// The door to the main window: everything a window outside the main window's own files may
// ask of it. The main window registers itself at its creation; until then (or for a frame
// tested on its own) Get() answers with a stand-in that limits nothing, reports nothing and
// answers every question with Cancel.
class MainWindowAccess
{
public:
    virtual ~MainWindowAccess() = default;

    static MainWindowAccess& Get();
    // The main window registers its door; null goes back to the stand-in.
    static void Register(MainWindowAccess* door);
    static bool IsRegistered();

    // The main window itself: the owner of windows opened beside it and the place they are
    // laid out from. Null without a main window.
    virtual QWidget* Window() const = 0;

    // The message box: a plain message that stays until closed, and a question whose result
    // is 1 (OK), 9 (Cancel) or 2 (closed). The notice, when given, stands in red under the
    // question.
    virtual void ShowToast(const QString& text) = 0;
    // True while a plain message or a question is on screen.
    virtual bool IsToastShowing() const = 0;
    virtual int Ask(const QString& text, const QString& okCaption, const QString& cancelCaption,
                    const QString& notice = QString()) = 0;

    // The balance: how many messages of the current type it pays for, and the recount of
    // the active tab's recipients against it.
    virtual int SendableLimit() const = 0;
    virtual void RefreshBalance(bool warnIfShort) = 0;

    // The current message type (a SendType code) and recipient tab.
    virtual int SendType() const = 0;
    virtual SendTab CurrentSendTab() const = 0;
    virtual void SelectSendType(int type) = 0;

    // The split-send box and the hidden duplicate-number box.
    virtual bool IsSplitSendTicked() const = 0;
    virtual bool IsDuplicateSendAllowed() const = 0;

    // The compose area. SetMemoText replaces the whole text as the program does (the memo's
    // change rules apply); ClearMemoPlaceholder empties the memo when it only shows its hint.
    virtual QString MemoText() const = 0;
    virtual void SetMemoText(const QString& text) = 0;
    virtual void ClearMemoPlaceholder() = 0;
    virtual QString TitleText() const = 0;
    // The chosen merge columns, one line each: a number, "=" and "<title>". The main window
    // remembers every token set here, for the send's question about merge fields it will
    // not fill.
    virtual QStringList MergeColumns() const = 0;
    virtual void SetMergeColumns(const QStringList& columns) = 0;
    // The service's name of the attached MMS picture, and the local copy of it that the
    // previews show; both empty when none is attached.
    virtual QString AttachedImageName() const = 0;
    virtual QString AttachedImagePath() const = 0;

    // What the compose area's own windows (picture attachment, saved messages, preview) need
    // beyond the texts above. SetAttachedImage takes the service's name of a new upload and
    // shows the attach button as attached; ReleaseAttachedImage lets go of the picture (its
    // name, the upload's file, the button's look).
    virtual void SetAttachedImage(const QString& name) = 0;
    virtual void ReleaseAttachedImage() = 0;
    // A question in the message box that stands at `at` and shows the picture file under its
    // text, its top moved to the main window's top; without a readable picture (an empty
    // path included) the box shows none. Results as Ask.
    virtual int AskWithPicture(const QString& text, const QString& okCaption, const QString& cancelCaption,
                               const QString& picturePath, const QPoint& at) = 0;
    virtual void SetTitleText(const QString& text) = 0;
    // The spreadsheet merge frame; null until it is made.
    virtual IMergeRecipientFrame* MergeFrame() const = 0;

    // The send command, as the main window's own send button gives it (the push frame has a
    // send button of its own).
    virtual void StartSend() = 0;
    // The version label at the bottom: the program's version followed by this note (the
    // push frame tells there that the manager service is linked).
    virtual void SetVersionNote(const QString& note) = 0;

    // The busy overlay over a window, and the tray balloon.
    virtual void ShowProgress(QWidget* over) = 0;
    virtual void HideProgress() = 0;
    virtual void ShowBalloon(const QString& title, const QString& text, int milliseconds) = 0;

    // The picture module's mobile-number check, which warns the user itself; false without
    // a picture module.
    static bool IsMobileNumber(const QString& text);
};
