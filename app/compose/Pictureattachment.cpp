/*
 * Attaches a JPEG to the send job. The user picks a file, and a fresh copy is written under the
 * documents folder with a name built from the user id and the time. That copy is uploaded with
 * sendMyImg. On success the main window records the service's filename, m_attachedCopy keeps the
 * local copy, and the previous copy is removed. Preview shows the attached copy in a question box
 * on hover; the armed and showing flags allow one box per entry of the pointer. Copies are noted
 * in PictureCopies so that the destructor and SweepLeftovers can remove them all.
 */
#include "app/compose/Pictureattachment.h"

#include "app/compose/Picturecopies.h"
#include "platform/CodeSite.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Responsesendimg.h"
#include "service/Systemutil.h"
#include "widgets/Filedialogs.h"
#include "widgets/Formtoast.h"
#include "widgets/Mainwindowaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QScopedValueRollback>

namespace {

// Two attaches within one second get names one second apart; a run of taken names this
// long means something else is wrong.
constexpr int kNameTries = 60;
// Copies run in 64 KiB reads.
constexpr qint64 kCopyChunk = 64 * 1024;

QString SafeId(const QString& userid)
{
    // Keeps only ASCII letters, digits, '.', '_' and '-'; for example, "kim@x" becomes "kimx".
    QString safe;
    for (QChar c : userid) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.'
            || u == u'_' || u == u'-')
            safe.append(c);
    }
    return safe;
}

bool CopyBytes(QFile& in, QFile& out)
{
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        // An empty read with an error fails the copy, as does a short write.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.flush();
}

} // namespace

PictureAttachment::PictureAttachment(MainWindowAccess& main) : m_main(main) {}

PictureAttachment::~PictureAttachment()
{
    // The program ends: no copy is needed any more.
    PictureCopies::RemoveAll();
}

QString PictureAttachment::CopyName(const QString& userid, const QDateTime& when)
{
    // The name has the form id_yyyyMMddHHmmss.jpg; an empty id gives a name that starts with '_'.
    return SafeId(userid) + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral(".jpg");
}

QString PictureAttachment::FileFilter() { return QStringLiteral("Attach image files (*.jpg)"); }

// Returns how many copies were removed.
int PictureAttachment::SweepLeftovers() { return PictureCopies::RemoveAll(); }

void PictureAttachment::Attach()
{
    CodeSiteMethod method("TFrm_Main::btnAttachImageClick");
    const QString chosen = ChooseFile();
    // The upload follows the copy made now, never a file that merely has its name.
    const QString copy = MakeCopy(chosen);
    // An empty result covers both a cancelled dialog and a failed copy; for a cancel the logged
    // name is empty.
    if (copy.isEmpty()) {
        CodeSite::SendError(QStringLiteral("Not Found File = ") + chosen);
        return;
    }
    ProtocolManager::sendMyImg(m_main.Window(), copy);
    const ResponseSendImg& reply = *ProtocolModule->sendImg;
    if (reply.code != 200) {
        // A refused upload drops only the new copy; an earlier attachment stays as it was.
        PictureCopies::Remove(copy);
        m_main.ShowToast(reply.msg);
        return;
    }
    const QString previous = m_attachedCopy;
    m_attachedCopy = copy;
    m_main.SetAttachedImage(reply.filename);
    // The earlier copy is removed only after the new one is recorded, and never when the two paths
    // are the same.
    if (!previous.isEmpty() && previous != copy)
        PictureCopies::Remove(previous);
}

QString PictureAttachment::ChooseFile()
{
    const QString chosen = FileDialogs::AskOpenFile(m_main.Window(), QStringLiteral("OpenDialog"),
                                                    QStringLiteral("이미지 선택"), FileFilter(), m_lastFolder);
    if (!chosen.isEmpty())
        m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString PictureAttachment::MakeCopy(const QString& source)
{
    if (source.isEmpty())
        return QString();
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return QString();
    // Without a ProtocolModule the id part of the name is empty.
    const QString userid = ProtocolModule ? ProtocolModule->login->userid : QString();
    QDateTime when = QDateTime::currentDateTime();
    // Each try moves the time on one second, up to 60 seconds ahead.
    for (int tries = 0; tries < kNameTries; ++tries, when = when.addSecs(1)) {
        const QString path = GetMyDocumentsPath(CopyName(userid, when));
        QFile out(path);
        // NewOnly: a file that has this name (the user's, or the attached copy) is never
        // opened; the next second is tried instead.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QFileInfo taken(path);
            // Only a taken name moves on to the next second; any other open failure gives up at
            // once.
            if (taken.exists() || taken.isSymLink())
                continue;
            return QString();
        }
        // Noted before writing so that a copy that fails half way is still tracked until Remove
        // below.
        PictureCopies::Note(path);
        MakeOwnerOnly(out);
        if (!CopyBytes(in, out)) {
            out.close();
            PictureCopies::Remove(path);
            return QString();
        }
        return path;
    }
    return QString();
}

void PictureAttachment::Preview(const QPoint& at)
{
    // No box while one is open, after one was shown and before the pointer leaves, or with nothing
    // attached.
    if (!m_previewArmed || m_previewShowing || m_main.AttachedImageName().isEmpty())
        return;
    CodeSiteMethod method("TFrm_Main::btnAttachImageMouseEnter");
    // Disarmed until PointerLeft, so staying over the button does not reopen the box.
    m_previewArmed = false;
    int answer = TFrmToast::kResultCancel;
    {
        // Resets the flag to false once the box returns, even by an exception.
        const QScopedValueRollback<bool> showing(m_previewShowing, true);
        answer = m_main.AskWithPicture(QStringLiteral("사진 파일이 추가되었습니다.\n\n"), QStringLiteral("지우기"),
                                       QStringLiteral("닫기"), m_attachedCopy, at);
    }
    // The service keeps the upload; the job only no longer names it.
    if (answer == TFrmToast::kResultOk)
        m_main.ReleaseAttachedImage();
}

void PictureAttachment::PointerLeft()
{
    // The leave a modal box causes under the cursor does not count.
    if (!m_previewShowing)
        m_previewArmed = true;
}

void PictureAttachment::Released()
{
    // Removes the local copy of the current attachment and forgets its path.
    PictureCopies::Remove(m_attachedCopy);
    m_attachedCopy.clear();
}
