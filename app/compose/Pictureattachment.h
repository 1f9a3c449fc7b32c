#pragma once

#include <QDateTime>
#include <QString>

class MainWindowAccess;
class QPoint;

// The MMS picture of the compose area: the work behind the attach button. A click chooses a
// JPEG, copies it into the documents folder under the program's name for it and uploads
// the copy; the service's name for the picture then travels in the send job. Moving the
// mouse onto the button shows the attached picture and offers to remove it.
//
// The copy that belongs to the attached picture stays until the picture is let go of (a
// removal, a successful send, a change to SMS or LMS); copies of failed uploads go at once,
// and whatever is left goes at exit or, after a crash, at the next start.
class PictureAttachment
{
public:
    explicit PictureAttachment(MainWindowAccess& main);
    ~PictureAttachment();
    PictureAttachment(const PictureAttachment&) = delete;
    PictureAttachment& operator=(const PictureAttachment&) = delete;

    // btnAttachImageClick: choose, copy and upload.
    void Attach();
    // btnAttachImageMouseEnter: the attached picture in the message box with "지우기" and
    // "닫기"; at: the cursor in the button's own coordinates. Once shown, the box comes
    // again only after the mouse has left the button.
    void Preview(const QPoint& at);
    void PointerLeft();
    // The main window let go of the picture: its copy is no longer needed.
    void Released();

    // The local copy of the picture that is attached; empty when none is.
    QString AttachedCopy() const { return m_attachedCopy; }

    // "<id>_<yyyyMMddhhmmss>.jpg"; the login id enters the name only through the
    // characters A-Z, a-z, 0-9, ".", "_" and "-".
    static QString CopyName(const QString& userid, const QDateTime& when);
    // The chooser's filter; Qt's own dialog matches it in any letter case.
    static QString FileFilter();
    // At start: copies an earlier run left behind.
    static int SweepLeftovers();

private:
    QString ChooseFile();
    // The copy of source under the first free copy name from now on; empty on failure.
    static QString MakeCopy(const QString& source);

    MainWindowAccess& m_main;
    QString m_attachedCopy;
    // The folder of the last picture chosen: the next choice opens there.
    QString m_lastFolder;
    bool m_previewArmed = true;
    bool m_previewShowing = false;
};
