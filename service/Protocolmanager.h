#pragma once

#include "service/Responsesendmsg.h"

#include <QString>
#include <QStringList>

class QObject;
class IProgressOverlay;
class SendMsgData;
struct HttpResult;
struct NetJob;

// The program's only way to talk to the messaging web service and the companion manager
// service. Every request function runs on the UI thread: it fills the request list, queues
// the request and waits in FinishJob until the reply has been parsed into the data
// module's reply object of its endpoint, which the caller then reads (code 200: success,
// else show msg).
//
// One job at a time: a request function called while another job waits returns false at
// once, sends nothing, and leaves its reply object reading failure (code 0, default msg);
// callers that would empty a list for a failed request keep it as it was for a refused one.
// Every request function returns true when its request went out (whatever the answer). Before a
// job is queued its reply object's code and msg are reset, so a failed or timed-out request
// never reads as the previous success. A reply that arrives after its wait has ended is
// dropped.
namespace ProtocolManager {

constexpr int kStepLimit = 200;
constexpr int kSendStepLimit = 9000;
constexpr int kStepMs = 100;
constexpr int kOverlayDelayMs = 2000;
// The opt-out spreadsheet upload may carry a large workbook: 300 s.
constexpr int kExcelStepLimit = 3000;

// The length of one wait step. Tests shorten it (a request's transfer keeps its nominal
// length, 100 ms a step, so a reply can come after its wait) or lengthen it (the transfer then
// lasts as long as the wait).
void SetStepMs(int ms);

// The overlay the wait shows after 2 s (not owned; null: none).
void SetProgressOverlay(IProgressOverlay* overlay);
IProgressOverlay* ProgressOverlay();

void StartJob();
void FinishJob(QObject* form, bool showOverlay);
// Parses the request list's reply text into the reply object of the URL's endpoint.
void OnResponse(const QString& url);
// True from StartJob until its FinishJob has ended.
bool IsJobActive();

// Hand-over from the worker (any thread): the outcome of one queued request.
void JobDone(const NetJob& job, const HttpResult& result);
quint64 CurrentJobSequence();
int CurrentStepLimit();
// How long the current job's transfer may take: its steps at 100 ms, or at the step length
// when that is longer.
int CurrentTransferSeconds();

// The address of an endpoint: the edition's base URL, "/flatformconn/", name, ".php".
QString EndpointUrl(const QString& name);
// The manager login address on the companion manager service.
QString ManagerUrl();

bool versionCheck(QObject* form);
// versionCheck in two halves: the request goes out here and the caller, while it travels,
// does work of its own that makes no request, then waits for it with
// FinishJob(form, true) as versionCheck would. False when refused, as versionCheck.
bool StartVersionCheck(QObject* form);
bool login(QObject* form, const QString& userid, const QString& userpw);
bool ManagerLogin(QObject* form, const QString& userid, const QString& userpw);
bool sendMyImg(QObject* form, const QString& imagePath);
// The send upload of a job whose send file is written: the file (msgfile) goes up with the
// job's usercode, denyoption and allowphone. Its reply comes back as a value (the data
// module's reply object holds the same): a failed, refused or late upload reads as failure
// with no counts, never as an earlier send's.
ResponseSendMsg SendMsg(QObject* form, const SendMsgData& job);
bool getGroupList(QObject* form, const QString& type, const QString& groupcode);
bool getAddress(QObject* form, const QString& field, const QString& keyword, const QString& page,
                const QString& scale, const QString& toptree, const QString& midtree);
bool GetPushUserList(QObject* form, const QString& field, const QString& keyword, const QString& page,
                     const QString& scale);
bool myMsgInventoryList(QObject* form, const QString& page, const QString& scale);
bool MyMsgControl(QObject* form, const QString& modeLine, const QString& mymsgcode, const QString& msg,
                  const QString& title);
bool DenyNumberList(QObject* form, const QString& type, const QString& phone, const QString& page,
                    const QString& scale, const QString& sdate, const QString& edate);
// lines null: "phone=" + phone; else the lines unchanged.
bool DenyNumberEdit(QObject* form, const QString& modeLine, const QString& phone,
                    const QStringList* lines = nullptr);
// Uploads an opt-out spreadsheet through the worker and the job wait like every request
// (overlay after 2 s, the windows keep working) and parses the reply into the opt-out reply
// object. The upload copy lives in a private temporary folder and never touches the
// user's file.
bool DenyNumberExcel(QObject* form, const QString& excelPath);
bool SenderPhoneList(QObject* form);

} // namespace ProtocolManager
