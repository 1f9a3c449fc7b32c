#pragma once

#include "service/HttpTransport.h"
#include "service/Netjob.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;
class CRequest;
class ResponseLogin;
class ResponseVersion;
class ResponseSendMsg;
class ResponseGetDiaryList;
class ResponseGetGroupList;
class ResponseGetMyMsgList;
class ResponseRefreshMyinfo;
class ResponseSendImg;
class ResponseGetPushUserList;
class ResponseTolvoLogin;
class ResponseGetDenyList;
class ResponseSenderPhoneList;

// The worker: posts one queued request at a time, in queue order, and hands each outcome
// to the handler. It starts at once; Stop aborts a transfer in progress.
class TNetThread
{
public:
    using Handler = std::function<void(const NetJob&, const HttpResult&)>;

    explicit TNetThread(Handler handler);
    // Stops and joins the worker.
    ~TNetThread();
    TNetThread(const TNetThread&) = delete;
    TNetThread& operator=(const TNetThread&) = delete;

    // False once the thread has been told to stop.
    bool Push(NetJob job);
    void Stop();

private:
    void Execute();

    Handler m_handler;
    std::mutex m_mutex;
    std::condition_variable m_event;
    std::deque<NetJob> m_queue;
    bool m_terminated = false;
    std::atomic<bool> m_abort{false};
    std::thread m_thread;
};

// The data module: the request list, one reply object per endpoint for the whole run, and
// the worker. Reached through the global ProtocolModule.
class TProtocolModule
{
public:
    TProtocolModule();
    // Stops and joins the worker (aborting a transfer) before anything it uses is freed.
    ~TProtocolModule();
    TProtocolModule(const TProtocolModule&) = delete;
    TProtocolModule& operator=(const TProtocolModule&) = delete;

    // Queues the lines of `request` for a form post to url (or a multipart upload for the
    // picture and send-file endpoints) as part of the current job; the list is empty again
    // afterwards. form is not used.
    void PostRequest(QObject* form, const QString& url);
    // Queues the picture upload of filePath.
    void GetHTTPPostFile(const QString& url, const QString& filePath);
    // Queues a multipart upload of the request lines to url with filePath as its file
    // argument (the opt-out spreadsheet), like every other request of the current job.
    void PostUpload(const QString& url, const QString& filePath);
    // GET uri into localFileName through a temporary name, within the resource library's
    // limits; false and no file on failure.
    bool GetHttpFile(const QString& uri, const QString& localFileName);

    static QString GetUserAgent();

    // Worker side, one request each.
    static HttpResult HttpPostThread(HttpTransport& transport, const NetJob& job);
    static HttpResult UploadMultipart(HttpTransport& transport, const NetJob& job);
    // The parts of a multipart body: picture parts when filePath names an existing file,
    // the "msgfile" and "denyexcel" file parts named by the lines, then every other line.
    static QList<MultipartPart> MultipartParts(const QString& filePath, const QStringList& lines,
                                               const QString& usercode);

    std::unique_ptr<CRequest> request;
    std::unique_ptr<ResponseLogin> login;
    std::unique_ptr<ResponseVersion> version;
    std::unique_ptr<ResponseSendMsg> sendMsg;
    std::unique_ptr<ResponseGetDiaryList> diaryList;
    std::unique_ptr<ResponseGetGroupList> groupList;
    std::unique_ptr<ResponseGetMyMsgList> myMsgList;
    std::unique_ptr<ResponseRefreshMyinfo> myInfo;
    std::unique_ptr<ResponseSendImg> sendImg;
    std::unique_ptr<ResponseGetPushUserList> pushUserList;
    std::unique_ptr<ResponseTolvoLogin> managerLogin;
    std::unique_ptr<ResponseGetDenyList> denyList;
    std::unique_ptr<ResponseSenderPhoneList> senderPhoneList;
    QString url;
    QString file;
    std::unique_ptr<TNetThread> thread;

private:
    void Queue(const QString& url, const QString& file, bool upload);
};

// The one data module of the program; the program entry creates it before any window.
extern TProtocolModule* ProtocolModule;
