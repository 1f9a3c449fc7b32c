#include "Denyutil.h"

#include "AnsiCodec.h"
#include "CodeSite.h"
#include "Deployment.h"
#include "Inimodule.h"
#include "Protocolmanager.h"
#include "Protocolmod.h"
#include "Responsegetdenylist.h"
#include "Systemutil.h"
#include "Textcipher.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace {

const QString kMaxDenyDate = QStringLiteral("maxdentdate");

ResponseGetDenyList* denyList()
{
    return ProtocolModule ? ProtocolModule->denyList.get() : nullptr;
}

// A cache holds up to half a million lines and each one is its own cipher run: the lines
// are shared out over the cores. Small lists stay on the calling thread.
template <class Work>
void ForEachIndex(qsizetype count, Work work)
{
    constexpr qsizetype kPerThread = 4096;
    const qsizetype cores = std::max(1u, std::thread::hardware_concurrency());
    const qsizetype threads = std::min(cores, (count + kPerThread - 1) / kPerThread);
    if (threads <= 1) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    const qsizetype chunk = (count + threads - 1) / threads;
    std::vector<std::thread> pool;
    for (qsizetype t = 0; t < threads; ++t) {
        const qsizetype begin = t * chunk;
        const qsizetype end = std::min(count, begin + chunk);
        pool.emplace_back([begin, end, &work] {
            for (qsizetype i = begin; i < end; ++i)
                work(i);
        });
    }
    for (std::thread& thread : pool)
        thread.join();
}

// Lines split at CR LF, CR or LF; a final line break adds no empty line.
QList<QByteArray> SplitLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < size && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

// The numbers of the file lines; a line that does not decipher (a damaged file) gives no
// number. The built-in key is read once: the workers must not each go to the settings.
QStringList DecryptLines(const QList<QByteArray>& lines, int& skipped)
{
    const QByteArray key = Deployment::CipherKey();
    const QByteArray iv = Deployment::CipherIv();
    std::vector<QString> plain(static_cast<size_t>(lines.size()));
    std::vector<char> ok(static_cast<size_t>(lines.size()), 0);
    const auto decryptOne = [&](qsizetype i) {
        QByteArray out;
        if (DecryptTextWithKey(key, iv, lines.at(i), out) && !out.isEmpty()) {
            plain[static_cast<size_t>(i)] = AnsiCodec::FromAnsi(out);
            ok[static_cast<size_t>(i)] = 1;
        }
    };
    // The first run on this thread sets up the cipher library's shared tables before the
    // workers start.
    if (!lines.isEmpty())
        decryptOne(0);
    ForEachIndex(lines.size() - 1, [&](qsizetype i) { decryptOne(i + 1); });
    QStringList numbers;
    numbers.reserve(lines.size());
    skipped = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (ok[i])
            numbers.append(std::move(plain[i]));
        else
            ++skipped;
    }
    return numbers;
}

// The file text for the list, or false when a line cannot be enciphered.
bool EncryptLines(const QStringList& numbers, QByteArray& text)
{
    const QByteArray key = Deployment::CipherKey();
    const QByteArray iv = Deployment::CipherIv();
    std::vector<QByteArray> lines(static_cast<size_t>(numbers.size()));
    std::vector<char> ok(static_cast<size_t>(numbers.size()), 0);
    const auto encryptOne = [&](qsizetype i) {
        QByteArray out; // each file line holds exactly one number
        ok[static_cast<size_t>(i)] = EncryptTextWithKey(key, iv, AnsiCodec::ToAnsi(numbers.at(i)), out) ? 1 : 0;
        lines[static_cast<size_t>(i)] = std::move(out);
    };
    if (!numbers.isEmpty())
        encryptOne(0);
    ForEachIndex(numbers.size() - 1, [&](qsizetype i) { encryptOne(i + 1); });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return false;
    qsizetype size = 0;
    for (const QByteArray& line : lines)
        size += line.size() + 2;
    text.clear();
    text.reserve(size);
    for (const QByteArray& line : lines) {
        text.append(line);
        text.append("\r\n");
    }
    return true;
}

// The phones order of the opt-out reply, each number once: what its own inserts keep, done
// in one sort instead of one insert per number.
QStringList SortedUnique(QStringList numbers)
{
    const auto less = [](const QString& a, const QString& b) { return ResponseGetDenyList::ComparePhone(a, b) < 0; };
    const auto equal = [](const QString& a, const QString& b) { return ResponseGetDenyList::ComparePhone(a, b) == 0; };
    std::stable_sort(numbers.begin(), numbers.end(), less);
    numbers.erase(std::unique(numbers.begin(), numbers.end(), equal), numbers.end());
    return numbers;
}

void LogList(const QString& label, const QStringList& lines)
{
    CodeSite::Send(label + QStringLiteral("count"), lines.size());
    if (CodeSite::Enabled() && lcQuillon().isDebugEnabled())
        CodeSite::Send(label, lines.join(QStringLiteral("\r\n")));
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
        QStringList numbers = SortedUnique(DecryptLines(SplitLines(file.readAll()), skipped));
        if (skipped > 0)
            CodeSite::Send(QStringLiteral("LoadFileDenyList skipped lines"), skipped);
        reply->phones = std::move(numbers);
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
    return reply && reply->IndexOfPhone(phone) >= 0;
}

void DenyUtil::RemoveDenyNumber(const QString& phone)
{
    ResponseGetDenyList* reply = denyList();
    if (!reply)
        return;
    const int index = reply->IndexOfPhone(phone);
    if (index >= 0)
        reply->phones.removeAt(index);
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
