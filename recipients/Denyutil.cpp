#include "recipients/Denyutil.h"

#include "platform/AnsiCodec.h"
#include "platform/CodeSite.h"
#include "service/Deployment.h"
#include "service/Inimodule.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responsegetdenylist.h"
#include "service/Systemutil.h"
#include "service/Textcipher.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <exception>

namespace {

const QString kMaxDenyDate = QStringLiteral("maxdentdate");

ResponseGetDenyList* denyList()
{
    return ProtocolModule ? ProtocolModule->denyList.get() : nullptr;
}

// The numbers of the file's lines, split at CR LF, CR or LF (a final line break adds no
// empty line); a line that does not decipher (a damaged file) gives no number. One cipher
// keyed once serves every line: the lines are short and many.
QStringList DecryptLines(const QByteArray& text, int& skipped)
{
    TextCipher cipher(Deployment::CipherKey(), Deployment::CipherIv());
    QStringList numbers;
    numbers.reserve(text.size() / 26 + 1); // a number of up to 15 bytes makes 24 characters and CR LF
    skipped = 0;
    QByteArray plain;
    const char* at = text.constData();
    const char* const end = at + text.size();
    while (at < end) {
        const char* eol = at;
        while (eol < end && *eol != '\r' && *eol != '\n')
            ++eol;
        plain.resize(0); // keeps its room for the next line
        if (cipher.Decrypt(QByteArrayView(at, eol - at), plain) && !plain.isEmpty())
            numbers.append(AnsiCodec::FromAnsi(plain));
        else
            ++skipped;
        // CR LF is one line break.
        at = eol < end && *eol == '\r' && eol + 1 < end && eol[1] == '\n' ? eol + 2 : eol + 1;
    }
    return numbers;
}

// The file text for the list, or false when a line cannot be enciphered.
bool EncryptLines(const QStringList& numbers, QByteArray& text)
{
    TextCipher cipher(Deployment::CipherKey(), Deployment::CipherIv());
    text.clear();
    text.reserve(numbers.size() * 26);
    for (const QString& number : numbers) {
        // Each file line holds exactly one number.
        if (!cipher.Encrypt(AnsiCodec::ToAnsi(number), text))
            return false;
        text.append("\r\n", 2);
    }
    return true;
}

bool StrictlyAscending(const QStringList& numbers)
{
    for (qsizetype i = 1; i < numbers.size(); ++i)
        if (ResponseGetDenyList::ComparePhone(numbers.at(i - 1), numbers.at(i)) >= 0)
            return false;
    return true;
}

// The phones order of the opt-out reply, each number once: what its own inserts keep, done
// in one sort instead of one insert per number. A cache this program wrote is already in
// that order and is taken as it is.
QStringList SortedUnique(QStringList numbers)
{
    if (StrictlyAscending(numbers))
        return numbers;
    const auto less = [](const QString& a, const QString& b) { return ResponseGetDenyList::ComparePhone(a, b) < 0; };
    const auto equal = [](const QString& a, const QString& b) { return ResponseGetDenyList::ComparePhone(a, b) == 0; };
    std::stable_sort(numbers.begin(), numbers.end(), less);
    numbers.erase(std::unique(numbers.begin(), numbers.end(), equal), numbers.end());
    return numbers;
}

// Only the count: the numbers themselves never reach the log (their file is enciphered).
void LogList(const QString& label, const QStringList& lines)
{
    CodeSite::Send(label + QStringLiteral("count"), lines.size());
}

} // namespace

DenyUtil::DenyUtil(MessageSink showMessage) : m_showMessage(std::move(showMessage))
{
    CodeSiteMethod method("DenyUtil::DenyUtil");
    LoadFileDenyList();
}

DenyUtil::~DenyUtil()
{
    CodeSiteMethod method("DenyUtil::~DenyUtil");
}

QString DenyUtil::GetDenyListFileName()
{
    return QStringLiteral("qldenylist.txt");
}

QString DenyUtil::GetDenyListPath() const
{
    return GetMyDocumentsPath(GetDenyListFileName());
}

bool DenyUtil::LoadFileDenyList()
{
    CodeSiteMethod method("DenyUtil::LoadFileDenyList");
    try {
        ResponseGetDenyList* reply = denyList();
        const QString path = GetDenyListPath();
        CodeSite::Send(QStringLiteral("path"), path);
        if (!reply || !QFileInfo(path).isFile())
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            CodeSite::SendError(QStringLiteral("DenyUtil::LoadFileDenyList: cannot read ") + path);
            return false;
        }
        int skipped = 0;
        QStringList numbers = SortedUnique(DecryptLines(file.readAll(), skipped));
        if (skipped > 0)
            CodeSite::Send(QStringLiteral("LoadFileDenyList skipped lines"), skipped);
        reply->SetPhones(std::move(numbers));
        LogList(QStringLiteral("LoadFileDenyList : "), reply->phones);
        return true;
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("DenyUtil::LoadFileDenyList"), e);
        return false;
    }
}

bool DenyUtil::SaveFileDenyList(const QStringList& pDenyList)
{
    CodeSiteMethod method("DenyUtil::SaveFileDenyList");
    try {
        LogList(QStringLiteral("DenyList : "), pDenyList);
        QByteArray text;
        if (!EncryptLines(pDenyList, text)) {
            CodeSite::SendError(QStringLiteral("DenyUtil::SaveFileDenyList: a number could not be enciphered"));
            return false;
        }
        const QString path = GetDenyListPath();
        CodeSite::Send(QStringLiteral("path"), path);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !MakeOwnerOnly(file) || file.write(text) != text.size()
            || !file.commit()) {
            CodeSite::SendError(QStringLiteral("DenyUtil::SaveFileDenyList: cannot write ") + path + QStringLiteral(": ") +
                                file.errorString());
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("DenyUtil::SaveFileDenyList"), e);
        return false;
    }
}

bool DenyUtil::SaveFileDenyList()
{
    const ResponseGetDenyList* reply = denyList();
    if (!reply)
        return false;
    LogList(QStringLiteral("Encrypted DenyList : "), reply->phones);
    return SaveFileDenyList(reply->phones);
}

bool DenyUtil::IsDenyNumber(const QString& phone) const
{
    const ResponseGetDenyList* reply = denyList();
    return reply && reply->ContainsPhone(phone);
}

void DenyUtil::RemoveDenyNumber(const QString& phone)
{
    ResponseGetDenyList* reply = denyList();
    if (!reply)
        return;
    const int index = reply->IndexOfPhone(phone);
    if (index >= 0)
        reply->RemovePhoneAt(index);
}

bool DenyUtil::IsExitstDenyList(QObject* form)
{
    CodeSiteMethod method("DenyUtil::IsExitstDenyList");
    m_queriedDate.clear();
    try {
        ResponseGetDenyList* reply = denyList();
        if (!reply || !QFileInfo(GetDenyListPath()).isFile())
            return true;
        const QString saved = IniMod ? IniMod->ReadPreference(kMaxDenyDate, QString()) : QString();
        ProtocolManager::DenyNumberEdit(form, QStringLiteral("mode=maxdate"), QString());
        if (reply->code == 200)
            m_queriedDate = reply->maxdenydate;
        else
            ShowMessage(reply->msg);
        CodeSite::Send(QStringLiteral("MaxDenyDate:"), reply->maxdenydate);
        CodeSite::Send(QStringLiteral("CurRentDate:"), saved);
        // The dates are the service's "yyyy-MM-dd HH:mm:ss" texts: a plain text comparison
        // orders them, whatever the locale.
        return QString::compare(reply->maxdenydate, saved, Qt::CaseSensitive) > 0;
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("DenyUtil::IsExitstDenyList"), e);
        return true;
    }
}

DenyUtil::Refresh DenyUtil::RefreshDenyList(QObject* form)
{
    CodeSiteMethod method("DenyUtil::RefreshDenyList");
    if (!IsExitstDenyList(form) && LoadFileDenyList())
        return Refresh::CacheCurrent;
    if (DownloadFullList(form))
        return Refresh::Downloaded;
    // The old cache is better than nothing; without one the caller must not send.
    if (LoadFileDenyList())
        return Refresh::DownloadFailedCacheUsed;
    return Refresh::NoList;
}

// The whole list in one page into the emptied reply object. On success it is saved, and
// only a saved list advances the saved date.
bool DenyUtil::DownloadFullList(QObject* form)
{
    CodeSiteMethod method("DenyUtil::DownloadFullList");
    ResponseGetDenyList* reply = denyList();
    if (!reply)
        return false;
    reply->ClearList();
    const QString earlierDate = reply->maxdenydate;
    reply->maxdenydate.clear();
    ProtocolManager::DenyNumberList(form, QString(), QString(), QStringLiteral("1"),
                                    QString::number(kFullListScale), QString(), QString());
    // The list reply's own date describes exactly the list it carries; a reply without
    // one falls back to the date query's.
    const QString listDate = reply->maxdenydate.isEmpty() ? m_queriedDate : reply->maxdenydate;
    if (reply->maxdenydate.isEmpty())
        reply->maxdenydate = earlierDate;
    if (reply->code != 200) {
        CodeSite::SendError(QStringLiteral("DenyUtil: opt-out list download failed: ") + reply->msg);
        reply->ClearList();
        return false;
    }
    if (SaveFileDenyList(reply->phones) && !listDate.isEmpty() && IniMod)
        IniMod->WritePreference(kMaxDenyDate, listDate);
    return true;
}

void DenyUtil::ShowMessage(const QString& text) const
{
    CodeSite::SendWarning(QStringLiteral("DenyUtil: ") + text);
    if (m_showMessage)
        m_showMessage(text);
}
