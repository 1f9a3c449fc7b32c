/*
 * Runs every protocol request on one background worker. The caller builds lines in the shared
 * CRequest, and Queue snapshots them into a NetJob together with the session, the job sequence,
 * the timeout and a reply cap, then empties the list. TNetThread keeps jobs in a mutex-guarded
 * deque and posts them one at a time in order, as a form post or a multipart upload. It hands each
 * outcome to ProtocolManager::JobDone on the worker thread. File downloads skip the worker and
 * block the caller.
 */
#include "service/Protocolmod.h"

#include "platform/CodeSite.h"
#include "service/Moduleselector.h"
#include "service/Protocolmanager.h"
#include "service/Request.h"
#include "service/Responsegetdenylist.h"
#include "service/Responsegetdiarylist.h"
#include "service/Responsegetgrouplist.h"
#include "service/Responsegetmymsglist.h"
#include "service/Responsegetpushuserlist.h"
#include "service/Responselogin.h"
#include "service/Responserefreshmyinfo.h"
#include "service/Responsesenderphonelist.h"
#include "service/Responsesendimg.h"
#include "service/Responsesendmsg.h"
#include "service/Responsetolvologin.h"
#include "service/Responseversion.h"

#include <QFileInfo>

#include <optional>

// Starts null and nothing here assigns it, so any use of ProtocolModule must come after the
// program entry has set it.
TProtocolModule* ProtocolModule = nullptr;

// ---------------------------------------------------------------------------------------
// TNetThread

TNetThread::TNetThread(Handler handler) : m_handler(std::move(handler))
{
    // The transfer library is loaded by the thread's transport (or already was, in the
    // background since the start): the window being built meanwhile does not wait for it.
    m_thread = std::thread([this] { Execute(); });
}

TNetThread::~TNetThread()
{
    // Without Stop, the worker would wait on the condition forever and the join would never
    // return.
    Stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool TNetThread::Push(NetJob job)
{
    {
        // The terminated check and the append share one lock. Once Stop has run, no job can enter
        // the queue, so each accepted job is either run or reported as stopped.
        std::lock_guard lock(m_mutex);
        if (m_terminated)
            return false;
        m_queue.push_back(std::move(job));
    }
    // Notified after the lock is released, so the woken worker does not block at once on the
    // mutex.
    m_event.notify_one();
    return true;
}

void TNetThread::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // A second Stop does nothing, so the destructor can follow an explicit Stop.
        if (m_terminated)
            return;
        m_terminated = true;
        // m_abort is read by the transport during a transfer and is never reset, so this worker
        // object stops once and for good.
        m_abort = true;
    }
    m_event.notify_one();
}

void TNetThread::Execute()
{
    // One easy handle for this thread's whole life, made with its first request: made at the
    // thread's start, it would load the transfer library then, while the program starts.
    std::optional<HttpTransport> transport;
    for (;;) {
        NetJob job;
        {
            std::unique_lock lock(m_mutex);
            // The predicate covers spurious wake-ups. Termination is checked first, so a pending
            // queue does not delay the stop; those jobs go to the failure pass below.
            m_event.wait(lock, [this] { return m_terminated || !m_queue.empty(); });
            if (m_terminated)
                break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!transport) {
            transport.emplace();
            // The transport only reads the flag through this pointer, and m_abort outlives it
            // because the thread is joined before this object dies.
            transport->SetAbortFlag(&m_abort);
        }
        const HttpResult result = job.multipart ? TProtocolModule::UploadMultipart(*transport, job)
                                                : TProtocolModule::HttpPostThread(*transport, job);
        // Called outside the lock, so the handler may itself call Push without deadlocking.
        if (m_handler)
            m_handler(job, result);
    }
    // A job never started fails like an aborted one, so a wait for it ends now instead of
    // running out its steps.
    std::deque<NetJob> unstarted;
    {
        std::lock_guard lock(m_mutex);
        unstarted.swap(m_queue);
    }
    // Every unstarted job gets this same result carrying only the error text.
    HttpResult stopped;
    stopped.error = QStringLiteral("the worker stopped before the request went out");
    for (const NetJob& job : unstarted)
        if (m_handler)
            m_handler(job, stopped);
}

// ---------------------------------------------------------------------------------------
// TProtocolModule

TProtocolModule::TProtocolModule()
    : login(std::make_unique<ResponseLogin>())
    , version(std::make_unique<ResponseVersion>())
    , sendMsg(std::make_unique<ResponseSendMsg>())
    , diaryList(std::make_unique<ResponseGetDiaryList>())
    , groupList(std::make_unique<ResponseGetGroupList>())
    , myMsgList(std::make_unique<ResponseGetMyMsgList>())
    , myInfo(std::make_unique<ResponseRefreshMyinfo>())
    , sendImg(std::make_unique<ResponseSendImg>())
    , pushUserList(std::make_unique<ResponseGetPushUserList>())
    , managerLogin(std::make_unique<ResponseTolvoLogin>())
    , denyList(std::make_unique<ResponseGetDenyList>())
    , senderPhoneList(std::make_unique<ResponseSenderPhoneList>())
{
    CodeSiteMethod guard("TProtocolModule::TProtocolModule");
    request = std::make_unique<CRequest>();
    // The handler runs on the worker thread, once for each job, including those failed at stop.
    thread = std::make_unique<TNetThread>(
        [](const NetJob& job, const HttpResult& result) { ProtocolManager::JobDone(job, result); });
}

TProtocolModule::~TProtocolModule()
{
    CodeSiteMethod guard("TProtocolModule::DataModuleDestroy");
    thread.reset();
    request.reset();
}

QString TProtocolModule::GetUserAgent() { return QStringLiteral("Quillon PC"); }

void TProtocolModule::Queue(const QString& jobUrl, const QString& jobFile, bool upload)
{
    // Read on every call, so the endpoint checks below follow whichever server is selected now.
    const QString base = ModuleSelector().GetServerUrl();
    NetJob job;
    // Ties the reply to the job that was current when the request was queued, not when it is
    // answered.
    job.seq = ProtocolManager::CurrentJobSequence();
    job.url = jobUrl;
    job.file = jobFile;
    job.lines = request->Lines();
    // The session is taken now, so a job queued before a new login still posts the old session id.
    job.sessionid = login->sessionid;
    job.usercode = login->usercode;
    // The transfer ends when its wait does: 100 ms a step.
    job.timeoutSeconds = ProtocolManager::CurrentTransferSeconds();
    if (jobUrl == base + QLatin1String("/flatformconn/denyphone.php"))
        job.maxReplyBytes = TransferLimits::kOptOutReplyBytes;
    // The endpoint match alone makes a job multipart, so a PostRequest to sendmsg.php is still
    // uploaded as multipart.
    job.multipart = upload || jobUrl == base + QLatin1String("/flatformconn/imgfile.php")
        || jobUrl == base + QLatin1String("/flatformconn/sendmsg.php");
    // The worker posts the snapshot; the list is free for the next request at once.
    request->Clear();
    // On failure the job is dropped, and the request list has already been emptied.
    if (!thread->Push(std::move(job)))
        CodeSite::SendWarning(QStringLiteral("TProtocolModule: the worker has stopped; request not queued"));
}

void TProtocolModule::PostRequest(QObject* /*form*/, const QString& postUrl)
{
    CodeSiteMethod guard("TProtocolModule::PostRequest");
    url = postUrl;
    // file still holds the path from the last GetHTTPPostFile. A multipart job adds picture parts
    // when that path names an existing file.
    Queue(url, file, false);
}

void TProtocolModule::GetHTTPPostFile(const QString& postUrl, const QString& filePath)
{
    CodeSiteMethod guard("TProtocolModule::GetHTTPPostFile");
    url = postUrl;
    // Kept in file, so later PostRequest calls carry the same path.
    file = filePath;
    Queue(url, file, false);
}

void TProtocolModule::PostUpload(const QString& postUrl, const QString& filePath)
{
    CodeSiteMethod guard("TProtocolModule::PostUpload");
    url = postUrl;
    // filePath is not stored in file, so later PostRequest calls are unaffected.
    Queue(url, filePath, true);
}

HttpResult TProtocolModule::HttpPostThread(HttpTransport& transport, const NetJob& job)
{
    CodeSiteMethod guard("TProtocolModule::HttpPostThread");
    CodeSite::Send(QStringLiteral("URL"), job.url);
    CodeSite::Send(QStringLiteral("Request"), job.lines.join(QStringLiteral("\r\n")));
    // The session id is the only extra header, sent as UTF-8.
    const QList<QPair<QByteArray, QByteArray>> headers{{"sessionid", job.sessionid.toUtf8()}};
    const HttpResult result = transport.PostForm(job.url, job.lines, headers, job.timeoutSeconds, job.maxReplyBytes);
    if (result.ok)
        CodeSite::Send(QStringLiteral("Response"), result.Text());
    else
        CodeSite::SendError(QStringLiteral("TProtocolModule::HttpPostThread failed: ") + result.error);
    return result;
}

QList<MultipartPart> TProtocolModule::MultipartParts(const QString& filePath, const QStringList& lines,
                                                     const QString& usercode)
{
    QList<MultipartPart> parts;
    // A path that is empty or not a regular file silently drops the picture parts rather than
    // failing the upload.
    if (!filePath.isEmpty() && QFileInfo(filePath).isFile()) {
        parts << MultipartPart::Text("mode", QStringLiteral("img"), false);
        parts << MultipartPart::Text("usercode", usercode, false);
        MultipartPart name = MultipartPart::Text("imgfile", QFileInfo(filePath).fileName(), true);
        name.encoder = "8bit";
        parts << name;
        parts << MultipartPart::File("imgfile", filePath);
    }
    // The lines are parsed again so their values can be looked up by name.
    CRequest r;
    for (const QString& line : lines)
        r.Add(line);
    // These values are paths sent as file parts; Value takes only the first line of each name.
    for (const char* filePart : {"msgfile", "denyexcel"}) {
        const QString path = r.Value(QLatin1String(filePart));
        if (!path.isEmpty())
            parts << MultipartPart::File(filePart, path);
    }
    // Every remaining line becomes a text part, duplicate names included. For example, "phone=010"
    // gives part "phone" with value "010", while "msgfile=C:/a.txt" was already sent as a file.
    for (int i = 0; i < r.Count(); ++i) {
        const QString name = r.Name(i);
        if (name != QLatin1String("msgfile") && name != QLatin1String("denyexcel"))
            parts << MultipartPart::Text(name.toUtf8(), r.ValueFromIndex(i), true);
    }
    return parts;
}

HttpResult TProtocolModule::UploadMultipart(HttpTransport& transport, const NetJob& job)
{
    CodeSiteMethod guard("TProtocolModule::UploadMultipart");
    QString target = job.url;
    if (!target.contains(QLatin1String("http://")) && !target.contains(QLatin1String("https://")))
        target.prepend(QLatin1String("http://"));
    CodeSite::Send(QStringLiteral("URL"), target);
    // Unlike the form post, each line is logged on its own.
    for (const QString& line : job.lines)
        CodeSite::Send(QStringLiteral("Request"), line);
    const HttpResult result = transport.PostMultipart(
        target, MultipartParts(job.file, job.lines, job.usercode), job.timeoutSeconds, job.maxReplyBytes);
    if (result.ok)
        CodeSite::Send(QStringLiteral("Response"), result.Text());
    else
        CodeSite::SendError(QStringLiteral("TProtocolModule::UploadMultipart failed: ") + result.error);
    return result;
}

bool TProtocolModule::GetHttpFile(const QString& uri, const QString& localFileName)
{
    CodeSiteMethod guard("TProtocolModule::GetHttpFile");
    // Runs synchronously on the caller's thread with the resource library's limits, whatever the
    // file is.
    return HttpTransport::Download(uri, localFileName, TransferLimits::kResourceLibrary);
}
