/*
 * Runs every service request as one job at a time from the UI thread. SendJob checks for a data
 * module and for a job already waiting, calls StartJob to number the job and mark it active,
 * resets the endpoint's reply object, and lets a filler lambda write the request lines and return
 * the URL before the data module posts it. FinishJob then waits in short steps on a condition
 * variable. JobDone, called from the worker thread, signals it when the outcome for the current
 * job number arrives. On success the body goes into the request list, and OnResponse picks the
 * reply object by matching the URL exactly. All wait state is one shared static, guarded by its
 * mutex where both threads touch it.
 */
#include "service/Protocolmanager.h"

#include "platform/CodeSite.h"
#include "service/Deployment.h"
#include "service/HttpTransport.h"
#include "service/Iprogressoverlay.h"
#include "service/Moduleselector.h"
#include "service/Netjob.h"
#include "service/Protocolmod.h"
#include "service/Request.h"
#include "service/Responsegetdenylist.h"
#include "service/Responsegetdiarylist.h"
#include "service/Responsegetgrouplist.h"
#include "service/Responsegetmymsglist.h"
#include "service/Responsegetpushuserlist.h"
#include "service/Responselogin.h"
#include "service/Responsesenderphonelist.h"
#include "service/Responsesendimg.h"
#include "service/Responsesendmsg.h"
#include "service/Responsetolvologin.h"
#include "service/Responseversion.h"
#include "service/Sendmsgdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace ProtocolManager {

namespace {

// The worker's result as the UI thread reads it: body is filled only for a successful transfer,
// and error carries the transport's text.
struct Outcome
{
    QString url;
    bool ok = false;
    QString body;
    QString error;
};

// The wait state. The worker only ever fills `outcome` for the job being waited for;
// everything else is touched on the UI thread alone.
struct WaitState
{
    std::mutex mutex;
    std::condition_variable event;
    // Number of the current job; JobDone drops a result whose job number differs, so a reply to an
    // earlier, timed-out job is not taken for this one.
    quint64 seq = 0;
    // True from StartJob until FinishJob's wait has ended.
    bool active = false;
    // Set by JobDone and swapped out by FinishJob; empty means no reply yet.
    std::optional<Outcome> outcome;
    // Restarted by StartJob; both the deadline and the overlay delay are measured from it.
    QElapsedTimer started;
    // Reset to kStepLimit by every StartJob; SendJob then sets the job's own limit.
    int stepLimit = kStepLimit;
    int stepMs = kStepMs;
    // Not owned; null shows no overlay.
    IProgressOverlay* overlay = nullptr;
};

// A function-local static, initialised once in a thread-safe way on first use, so the UI thread
// and the worker share one instance.
WaitState& state()
{
    static WaitState s;
    return s;
}

// picture and upload point at caller strings that must outlive the request call; if both are set,
// picture wins.
struct JobOptions
{
    bool overlay = true;
    int stepLimit = kStepLimit;
    // Picture upload: the path goes to GetHTTPPostFile.
    const QString* picture = nullptr;
    // Opt-out spreadsheet: the lines and this file go out as a multipart upload.
    const QString* upload = nullptr;
    // The send upload carries no picture parts.
    bool clearFile = false;
};

// StartJob, the reply reset, the lines and the queue of one request, without its wait.
// fill adds the lines and returns the URL. False when the request was refused (no data
// module, or another request still waiting): nothing was sent.
template <class Reply, class Fill>
bool SendJob(QObject* form, std::unique_ptr<Reply> TProtocolModule::*reply, const JobOptions& options, Fill fill)
{
    TProtocolModule* m = ProtocolModule;
    if (!m) {
        CodeSite::SendError(QStringLiteral("ProtocolManager: no data module"));
        return false;
    }
    // The member pointer selects which reply object of the data module this endpoint's answer is
    // parsed into.
    IParse& target = *(m->*reply);
    if (IsJobActive()) {
        CodeSite::SendWarning(QStringLiteral("ProtocolManager: a request is already waiting; refused"));
        // Reset so that a refused request reads as failure rather than as the previous answer.
        target.ResetStatus();
        return false;
    }
    // The job is numbered and marked active before anything is posted, so a request function
    // re-entered during the wait is refused.
    StartJob();
    try {
        // Set after StartJob, because StartJob puts the limit back to kStepLimit.
        state().stepLimit = options.stepLimit;
        target.ResetStatus();
        m->request->Clear();
        if (options.clearFile)
            m->file.clear();
        const QString url = fill(*m->request);
        if (options.picture)
            m->GetHTTPPostFile(url, *options.picture);
        else if (options.upload)
            m->PostUpload(url, *options.upload);
        else
            m->PostRequest(form, url);
    } catch (const std::exception& e) {
        // Still returns true: the job is already active and only FinishJob clears it, so the
        // caller must go on to the wait even if nothing went out.
        CodeSite::SendException(QStringLiteral("ProtocolManager"), e);
    }
    return true;
}

// SendJob and the wait of its request.
template <class Reply, class Fill>
bool RunJob(QObject* form, std::unique_ptr<Reply> TProtocolModule::*reply, const JobOptions& options, Fill fill)
{
    if (!SendJob(form, reply, options, fill))
        return false;
    FinishJob(form, options.overlay);
    return true;
}

// Reads the login reply without a null check; it is called only from fill lambdas, which SendJob
// runs after confirming ProtocolModule.
QString usercode() { return ProtocolModule->login->usercode; }

} // namespace

// A zero or negative length falls back to kStepMs.
void SetStepMs(int ms) { state().stepMs = ms > 0 ? ms : kStepMs; }
void SetProgressOverlay(IProgressOverlay* overlay) { state().overlay = overlay; }
IProgressOverlay* ProgressOverlay() { return state().overlay; }

bool IsJobActive()
{
    std::lock_guard lock(state().mutex);
    return state().active;
}

quint64 CurrentJobSequence()
{
    std::lock_guard lock(state().mutex);
    return state().seq;
}

int CurrentStepLimit() { return state().stepLimit; }

int CurrentTransferSeconds()
{
    const WaitState& s = state();
    // Example: 200 steps at 100 ms give 20 s; at a 50 ms step the 100 ms floor still gives 20 s;
    // at 500 ms they give 100 s.
    return int(qint64(s.stepLimit) * std::max(s.stepMs, kStepMs) / 1000);
}

void StartJob()
{
    CodeSiteMethod guard("ProtocolManager::StartJob");
    WaitState& s = state();
    std::lock_guard lock(s.mutex);
    ++s.seq;
    s.active = true;
    // An outcome left over from a previous job is discarded.
    s.outcome.reset();
    s.stepLimit = kStepLimit;
    s.started.start();
}

void JobDone(const NetJob& job, const HttpResult& result)
{
    WaitState& s = state();
    {
        std::lock_guard lock(s.mutex);
        // A result for another job number, or one arriving after the wait ended, is logged and
        // ignored.
        if (!s.active || job.seq != s.seq) {
            CodeSite::SendWarning(QStringLiteral("ProtocolManager: a reply came after its wait ended; dropped"));
            return;
        }
        Outcome o;
        o.url = job.url;
        o.ok = result.ok;
        o.body = result.ok ? result.Text() : QString();
        o.error = result.error;
        s.outcome = std::move(o);
    }
    // Notified outside the lock, so the woken UI thread can take the mutex at once.
    s.event.notify_all();
}

void FinishJob(QObject* form, bool showOverlay)
{
    CodeSiteMethod guard("ProtocolManager::FinishJob");
    WaitState& s = state();
    std::optional<Outcome> done;
    bool overlayFired = false;
    // The wait ends after its steps' nominal time: on a busy machine a step (its event
    // processing included) takes longer than its length, and counting steps alone would
    // stretch a 20 s wait.
    const qint64 deadline = qint64(s.stepLimit) * s.stepMs;
    for (int step = 0; !done && step < s.stepLimit && s.started.elapsed() < deadline; ++step) {
        {
            std::unique_lock lock(s.mutex);
            // wait_for returns as soon as an outcome is present; the swap moves it into done and
            // leaves s.outcome empty.
            s.event.wait_for(lock, std::chrono::milliseconds(s.stepMs), [&s] { return s.outcome.has_value(); });
            done.swap(s.outcome);
        }
        // Keeps the windows responsive during the wait. Any request started from those events
        // finds IsJobActive true and is refused.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // The delay scales with the step length: 2000 ms at 100 ms steps, 200 ms at 10 ms steps.
        // It fires at most once, whether or not an overlay is shown.
        if (!overlayFired && s.started.elapsed() >= kOverlayDelayMs * s.stepMs / kStepMs) {
            overlayFired = true;
            if (showOverlay && form && s.overlay)
                s.overlay->ShowProgress(form);
        }
    }
    {
        // From here on a reply of this job is late and dropped.
        std::lock_guard lock(s.mutex);
        s.active = false;
        // A reply that arrived after the last step but before active was cleared is still taken.
        if (!done)
            done.swap(s.outcome);
    }
    if (!done) {
        CodeSite::SendWarning(QStringLiteral("ProtocolManager::FinishJob: no reply within the wait"));
    } else if (!done->ok) {
        // The reply object keeps its reset state: it reads as failure with its default text.
        CodeSite::SendWarning(QStringLiteral("ProtocolManager::FinishJob: request failed: ") + done->error);
    } else if (ProtocolModule) {
        // The body is stored first, because OnResponse parses the request list's JSON rather than
        // the text passed to it.
        ProtocolModule->request->response = done->body;
        OnResponse(done->url);
    }
    // Hidden whenever it might have been shown, even if the wait ended before the delay.
    if (showOverlay && s.overlay)
        s.overlay->HideProgress();
}

QString EndpointUrl(const QString& name)
{
    // Example: the edition's base URL followed by "/flatformconn/login.php".
    return ModuleSelector().GetServerUrl() + QLatin1String("/flatformconn/") + name + QLatin1String(".php");
}

QString ManagerUrl() { return Deployment::ManagerBaseUrl() + QLatin1String("/flatformconn/quillon.php"); }

void OnResponse(const QString& url)
{
    CodeSiteMethod guard("ProtocolManager::OnResponse");
    TProtocolModule* m = ProtocolModule;
    if (!m)
        return;
    try {
        // Rebuilt on each call from the current server URL. A URL matching no entry is only
        // logged.
        const std::pair<QString, IParse*> table[] = {
            {EndpointUrl(QStringLiteral("login")), m->login.get()},
            {EndpointUrl(QStringLiteral("version")), m->version.get()},
            {EndpointUrl(QStringLiteral("imgfile")), m->sendImg.get()},
            {EndpointUrl(QStringLiteral("sendmsg")), m->sendMsg.get()},
            {EndpointUrl(QStringLiteral("group")), m->groupList.get()},
            {EndpointUrl(QStringLiteral("diary")), m->diaryList.get()},
            {EndpointUrl(QStringLiteral("mymsg")), m->myMsgList.get()},
            {EndpointUrl(QStringLiteral("mobileuser")), m->pushUserList.get()},
            {ManagerUrl(), m->managerLogin.get()},
            {EndpointUrl(QStringLiteral("denyphone")), m->denyList.get()},
            {EndpointUrl(QStringLiteral("sendphone")), m->senderPhoneList.get()},
        };
        IParse* matched = nullptr;
        for (const auto& [endpoint, reply] : table) {
            if (url == endpoint) {
                matched = reply;
                break;
            }
        }
        if (!matched) {
            CodeSite::SendWarning(QStringLiteral("ProtocolManager::OnResponse: no endpoint matches ") + url);
            return;
        }
        // Parsing fills the reply object's code and msg, which the caller then reads.
        matched->parseJson(m->request->GetJson());
        CodeSite::Send(QStringLiteral("msg"), matched->msg);
    } catch (const std::exception& e) {
        CodeSite::SendError(QStringLiteral("ProtocolManager::OnResponse exception error...."));
        CodeSite::SendException(QStringLiteral("ProtocolManager::OnResponse"), e);
    }
}

bool versionCheck(QObject* form)
{
    CodeSiteMethod guard("ProtocolManager::versionCheck");
    // Refused means nothing was sent and no job started, so there is nothing to wait for.
    if (!StartVersionCheck(form))
        return false;
    FinishJob(form, true);
    return true;
}

bool StartVersionCheck(QObject* form)
{
    CodeSiteMethod guard("ProtocolManager::StartVersionCheck");
    // Default options: overlay on and kStepLimit steps. The caller must end the job with
    // FinishJob.
    return SendJob(form, &TProtocolModule::version, {}, [](CRequest& r) {
        r.Add(QStringLiteral("mode=version"));
        r.Add(ModuleSelector().GetVersionParams());
        return EndpointUrl(QStringLiteral("version"));
    });
}

bool login(QObject* form, const QString& userid, const QString& userpw)
{
    CodeSiteMethod guard("ProtocolManager::login");
    return RunJob(form, &TProtocolModule::login, {}, [&](CRequest& r) {
        r.Add(QStringLiteral("mode=login"));
        r.AddAnsi(QStringLiteral("userid"), userid);
        r.AddAnsi(QStringLiteral("userpw"), userpw);
        r.Add(ModuleSelector().GetVersionParams());
        return EndpointUrl(QStringLiteral("login"));
    });
}

bool ManagerLogin(QObject* form, const QString& userid, const QString& userpw)
{
    CodeSiteMethod guard("ProtocolManager::ManagerLogin");
    return RunJob(form, &TProtocolModule::managerLogin, {}, [&](CRequest& r) {
        r.Add(QStringLiteral("mode=login"));
        r.AddAnsi(QStringLiteral("userid"), userid);
        r.AddAnsi(QStringLiteral("userpw"), userpw);
        // The usercode comes from the earlier login reply.
        r.AddAnsi(QStringLiteral("usercode"), usercode());
        return ManagerUrl();
    });
}

bool sendMyImg(QObject* form, const QString& imagePath)
{
    CodeSiteMethod guard("ProtocolManager::sendMyImg");
    JobOptions options;
    options.picture = &imagePath;
    return RunJob(form, &TProtocolModule::sendImg, options, [](CRequest& r) {
        // The picture upload carries no request lines; the path goes out through GetHTTPPostFile.
        r.Clear();
        return EndpointUrl(QStringLiteral("imgfile"));
    });
}

ResponseSendMsg SendMsg(QObject* form, const SendMsgData& job)
{
    CodeSiteMethod guard("ProtocolManager::SendMsg");
    // With no data module, a default reply is returned and nothing is sent.
    if (!ProtocolModule)
        return {};
    // The counts of an earlier send must never read as this one's.
    *ProtocolModule->sendMsg = ResponseSendMsg();
    JobOptions options;
    options.overlay = false;
    // 9000 steps of 100 ms allow up to 900 s, with no overlay.
    options.stepLimit = kSendStepLimit;
    options.clearFile = true;
    // The result is not checked: a refused or failed send shows in the reply object, which was
    // reset just above.
    RunJob(form, &TProtocolModule::sendMsg, options, [&](CRequest& r) {
        r.Add(QStringLiteral("mode=send"));
        r.AddUnicode(QStringLiteral("usercode"), job.usercode);
        r.AddUnicode(QStringLiteral("msgfile"), job.msgfile);
        r.AddUnicode(QStringLiteral("denyoption"), job.denyoption);
        r.AddUnicode(QStringLiteral("allowphone"), job.allowphone);
        return EndpointUrl(QStringLiteral("sendmsg"));
    });
    // Returned as a copy, so later requests that reuse the reply object do not change it.
    return *ProtocolModule->sendMsg;
}

bool getGroupList(QObject* form, const QString& type, const QString& groupcode)
{
    CodeSiteMethod guard("ProtocolManager::getGroupList");
    return RunJob(form, &TProtocolModule::groupList, {}, [&](CRequest& r) {
        r.Add(QStringLiteral("mode=list"));
        r.AddAnsi(QStringLiteral("type"), type);
        r.AddAnsi(QStringLiteral("usercode"), usercode());
        r.AddAnsi(QStringLiteral("groupcode"), groupcode);
        return EndpointUrl(QStringLiteral("group"));
    });
}

bool getAddress(QObject* form, const QString& field, const QString& keyword, const QString& page,
                const QString& scale, const QString& toptree, const QString& midtree)
{
    CodeSiteMethod guard("ProtocolManager::getAddress");
    return RunJob(form, &TProtocolModule::diaryList, {}, [&](CRequest& r) {
        r.Add(QStringLiteral("mode=list"));
        r.AddAnsi(QStringLiteral("usercode"), usercode());
        r.AddAnsi(QStringLiteral("page"), page);
        r.AddAnsi(QStringLiteral("scale"), scale);
        r.AddAnsi(QStringLiteral("field"), field);
        r.AddAnsi(QStringLiteral("keyword"), keyword);
        r.AddAnsi(QStringLiteral("toptree"), toptree);
        r.AddAnsi(QStringLiteral("midtree"), midtree);
        return EndpointUrl(QStringLiteral("diary"));
    });
}

bool GetPushUserList(QObject* form, const QString& field, const QString& keyword, const QString& page,
                     const QString& scale)
{
    CodeSiteMethod guard("ProtocolManager::GetPushUserList");
    return RunJob(form, &TProtocolModule::pushUserList, {}, [&](CRequest& r) {
        r.Add(QStringLiteral("mode=list"));
        r.AddAnsi(QStringLiteral("usercode"), usercode());
        r.AddAnsi(QStringLiteral("page"), page);
        r.AddAnsi(QStringLiteral("scale"), scale);
        r.AddAnsi(QStringLiteral("field"), field);
        r.AddAnsi(QStringLiteral("keyword"), keyword);
        return EndpointUrl(QStringLiteral("mobileuser"));
    });
}

bool myMsgInventoryList(QObject* form, const QString& page, const QString& scale)
{
    CodeSiteMethod guard("ProtocolManager::myMsgInventoryList");
    return RunJob(form, &TProtocolModule::myMsgList, {}, [&](CRequest& r) {
        r.Add(QStringLiteral("mode=list"));
        r.AddAnsi(QStringLiteral("usercode"), usercode());
        r.AddAnsi(QStringLiteral("page"), page);
        r.AddAnsi(QStringLiteral("scale"), scale);
        return EndpointUrl(QStringLiteral("mymsg"));
    });
}

bool MyMsgControl(QObject* form, const QString& modeLine, const QString& mymsgcode, const QString& msg,
                  const QString& title)
{
    CodeSiteMethod guard("ProtocolManager::MyMsgControl");
    return RunJob(form, &TProtocolModule::myMsgList, {}, [&](CRequest& r) {
        r.Add(modeLine);
        r.AddAnsi(QStringLiteral("usercode"), usercode());
        r.AddAnsi(QStringLiteral("mymsgcode"), mymsgcode);
        r.AddUnicode(QStringLiteral("title"), title);
        r.AddUnicode(QStringLiteral("msg"), msg);
        return EndpointUrl(QStringLiteral("mymsg"));
    });
}

bool DenyNumberList(QObject* form, const QString& type, const QString& phone, const QString& page,
                    const QString& scale, const QString& sdate, const QString& edate)
{
    CodeSiteMethod guard("ProtocolManager::DenyNumberList");
    return RunJob(form, &TProtocolModule::denyList, {}, [&](CRequest& r) {
        r.Add(QStringLiteral("mode=list"));
        r.AddAnsi(QStringLiteral("type"), type);
        r.AddAnsi(QStringLiteral("phone"), phone);
        r.AddAnsi(QStringLiteral("page"), page);
        r.AddAnsi(QStringLiteral("scale"), scale);
        // The date range is sent only when both ends are given.
        if (!sdate.isEmpty() && !edate.isEmpty()) {
            r.Add(QStringLiteral("datetype=regdate"));
            r.AddAnsi(QStringLiteral("sdate"), sdate);
            r.AddAnsi(QStringLiteral("edate"), edate);
        }
        r.AddAnsi(QStringLiteral("usercode"), usercode());
        return EndpointUrl(QStringLiteral("denyphone"));
    });
}

bool DenyNumberEdit(QObject* form, const QString& modeLine, const QString& phone, const QStringList* lines)
{
    CodeSiteMethod guard("ProtocolManager::DenyNumberEdit");
    return RunJob(form, &TProtocolModule::denyList, {}, [&](CRequest& r) {
        r.Add(modeLine);
        r.AddAnsi(QStringLiteral("usercode"), usercode());
        // Caller-built lines go out unchanged and replace the single phone field.
        if (lines) {
            for (const QString& line : *lines)
                r.Add(line);
        } else {
            r.AddAnsi(QStringLiteral("phone"), phone);
        }
        return EndpointUrl(QStringLiteral("denyphone"));
    });
}

bool DenyNumberExcel(QObject* form, const QString& excelPath)
{
    CodeSiteMethod guard("ProtocolManager::DenyNumberExcel");
    TProtocolModule* m = ProtocolModule;
    if (!m)
        return false;
    // Checked here as well, because the copy is made before RunJob would refuse.
    if (IsJobActive()) {
        CodeSite::SendWarning(QStringLiteral("ProtocolManager::DenyNumberExcel: a request is waiting; refused"));
        m->denyList->ResetStatus();
        return false;
    }
    try {
        // The copy gets the name the service expects, in a folder of its own, so the user's
        // file is never overwritten or deleted whatever it is called. The folder outlives
        // the wait; a transfer still running after it ends reads a file that is gone.
        QTemporaryDir folder;
        // Example: "list.xlsx" is copied as "deny.xlsx"; a file with no suffix becomes "deny".
        const QString suffix = QFileInfo(excelPath).suffix();
        const QString copy = folder.filePath(suffix.isEmpty() ? QStringLiteral("deny")
                                                              : QStringLiteral("deny.") + suffix);
        if (!folder.isValid() || !QFile::copy(excelPath, copy)) {
            CodeSite::SendError(QStringLiteral("ProtocolManager::DenyNumberExcel: cannot copy ") + excelPath);
            m->denyList->ResetStatus();
            // Nothing was sent, yet this returns true with the reply object reading failure.
            return true;
        }
        JobOptions options;
        options.stepLimit = kExcelStepLimit;
        options.upload = &copy;
        // The lambda captures the copy's path, which is also the upload file.
        const bool sent = RunJob(form, &TProtocolModule::denyList, options, [&copy](CRequest& r) {
            r.Add(QStringLiteral("mode=excel"));
            r.AddAnsi(QStringLiteral("usercode"), usercode());
            r.AddUnicode(QStringLiteral("denyexcel"), copy);
            return EndpointUrl(QStringLiteral("denyphone"));
        });
        // The copy is removed here; the folder goes when QTemporaryDir leaves scope, because it
        // removes itself by default.
        QFile::remove(copy);
        return sent;
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("ProtocolManager::DenyNumberExcel"), e);
    }
    // Also reached after an exception; the reply object keeps whatever state it had.
    return true;
}

bool SenderPhoneList(QObject* form)
{
    CodeSiteMethod guard("ProtocolManager::SenderPhoneList");
    // The list request carries only the mode and the usercode.
    return RunJob(form, &TProtocolModule::senderPhoneList, {}, [](CRequest& r) {
        r.Clear();
        r.Add(QStringLiteral("mode=list"));
        r.AddAnsi(QStringLiteral("usercode"), usercode());
        return EndpointUrl(QStringLiteral("sendphone"));
    });
}

} // namespace ProtocolManager
