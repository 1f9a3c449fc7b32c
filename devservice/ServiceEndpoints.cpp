#include "devservice/ServiceEndpoints.h"

#include "devservice/SendFileReader.h"

#include <QRandomGenerator>
#include <QSet>

namespace devservice {

namespace {

// Reply codes the client reads from the "code" field; a refusal carries one of these or a status
// code from StatusRefusal.
const int kCodeOk = 200;
const int kCodeBadRequest = 400;
const int kCodeWrongLogin = 100;
const int kCodeShortBalance = 300;
const int kCodeUnknownSender = 310;
const int kCodeSendFailed = 999;

QJsonObject BadRequest()
{
    return Refusal(kCodeBadRequest, QStringLiteral("잘못된 요청입니다."));
}

// Four random 32-bit values in hex, each padded to 8 digits, give a 32-character id; for example
// 0x1a2b becomes "00001a2b".
QString NewSessionId()
{
    QString id;
    for (int i = 0; i < 4; ++i)
        id += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return id;
}

// The refusal for an account state other than "active"; an empty object when active.
QJsonObject StatusRefusal(const QString& status)
{
    // Any other text, including an unknown status string, counts as active and lets the login
    // through.
    if (status == QLatin1String("expired"))
        return Refusal(111, QStringLiteral("서비스 이용이 만료되었습니다."));
    if (status == QLatin1String("unverified"))
        return Refusal(112, QStringLiteral("이메일 인증이 완료되지 않았습니다."));
    if (status == QLatin1String("master"))
        return Refusal(130, QStringLiteral("마스터 계정으로는 로그인할 수 없습니다. 상담원계정으로 로그인해주세요."));
    return QJsonObject();
}

// Replaces every "{base}" in a copy, so the stored template keeps its placeholder for the next
// login.
QString WithBase(const QString& url, const QString& base)
{
    QString text = url;
    return text.replace(QStringLiteral("{base}"), base);
}

// The passwd_url given here is the raw template; Login overwrites it with the based URL.
QJsonObject MyInfo(const Account& a)
{
    return QJsonObject{
        {QStringLiteral("usercode"), a.usercode},     {QStringLiteral("userid"), a.userid},
        {QStringLiteral("name"), a.name},             {QStringLiteral("email"), a.email},
        {QStringLiteral("money"), a.money},           {QStringLiteral("pay_sms"), a.pay_sms},
        {QStringLiteral("pay_lms"), a.pay_lms},       {QStringLiteral("pay_mms"), a.pay_mms},
        {QStringLiteral("phone_default"), a.phone_default}, {QStringLiteral("mobile"), a.mobile},
        {QStringLiteral("managercode"), a.managercode}, {QStringLiteral("aeskey"), a.aeskey},
        {QStringLiteral("aesiv"), a.aesiv},           {QStringLiteral("company"), a.company},
        {QStringLiteral("passwd_status"), a.passwd_status}, {QStringLiteral("passwd_url"), a.passwd_url},
        {QStringLiteral("denytype"), a.denytype},
    };
}

// Only types 1, 2 and 3 have a price; type 10, the push, and any other value cost 0.
double PriceOf(const Account& a, int msgtype)
{
    switch (msgtype) {
    case 1: return a.pay_sms;
    case 2: return a.pay_lms;
    case 3: return a.pay_mms;
    default: return 0; // push is free
    }
}

bool IsRegisteredSender(const Account& a, const QString& sender)
{
    // An empty or blank sender never matches, even if the account holds an empty sender phone.
    const QString digits = DigitsOnly(sender.trimmed());
    for (const SenderPhone& s : a.senderPhones) {
        if (!digits.isEmpty() && DigitsOnly(s.phone) == digits)
            return true;
    }
    return false;
}

// Counts the recipients: opted-out numbers are taken out before the job is counted, so
// total = every other recipient, among them the wrong and the duplicate numbers, and the
// messages charged are total - notnumber - samenumber.
void CountRecipients(const Account& a, const QStringList& phones, bool filterOptOut, bool allowDuplicates, SendJob& job)
{
    // Opt-out numbers are compared as digits on both sides, so "010-1234-5678" in the list matches
    // "01012345678" in the job.
    QSet<QString> optOut;
    for (const OptOutEntry& e : a.optOut)
        optOut.insert(DigitsOnly(e.phone));
    // Numbers already accepted once; only used when duplicates are not allowed.
    QSet<QString> seen;
    for (const QString& phone : phones) {
        const QString digits = DigitsOnly(phone);
        if (filterOptOut && optOut.contains(digits)) {
            ++job.denyphone;
            continue;
        }
        ++job.total;
        // The validity check comes before the duplicate check, so a wrong number is counted once
        // as notnumber and never enters seen.
        if (!IsValidPhone(digits)) {
            ++job.notnumber;
        } else if (!allowDuplicates && seen.contains(digits)) {
            ++job.samenumber;
        } else {
            seen.insert(digits);
            job.deliveredPhones.append(digits);
        }
    }
    // job.fail is subtracted as well, whatever value the job already carries. Example: recipients
    // A, A, a wrong number and an opted-out one, with filtering on and duplicates off: denyphone
    // 1, total 3, notnumber 1, samenumber 1, deliveredPhones [A], charged 1 when fail is 0.
    job.charged = job.total - job.fail - job.notnumber - job.samenumber;
}

QStringList PushRecipients(const Account& a, const SendJob& job)
{
    // With sendALLYn "Y" the push goes to every app member's mdn and the phones in the file are
    // ignored.
    if (job.header.value(QStringLiteral("sendALLYn")) != QLatin1String("Y"))
        return job.phones;
    QStringList phones;
    for (const AppMember& m : a.appMembers)
        phones.append(m.mdn);
    return phones;
}

QJsonObject SendReply(const SendJob& job)
{
    // The counts are sent as strings; denyword is always empty here.
    return QJsonObject{
        {QStringLiteral("code"), kCodeOk},
        {QStringLiteral("msg"), QStringLiteral("발송 요청이 완료되었습니다.")},
        {QStringLiteral("mode"), QStringLiteral("send")},
        {QStringLiteral("total"), QString::number(job.total)},
        {QStringLiteral("fail"), QString::number(job.fail)},
        {QStringLiteral("notnumber"), QString::number(job.notnumber)},
        {QStringLiteral("denyphone"), QString::number(job.denyphone)},
        {QStringLiteral("samenumber"), QString::number(job.samenumber)},
        {QStringLiteral("denyword"), QString()},
    };
}

// Checks and charges one decrypted job; the refusal when it cannot be sent.
QJsonObject AcceptJob(Account& a, SendJob& job)
{
    // The checks run in a fixed order: message type, the file's usercode, the sender number, then
    // counting and balance. A refusal before the balance check leaves money untouched; a refusal
    // at the balance check still leaves the counts filled in the job.
    bool typeOk = false;
    const int msgtype = job.header.value(QStringLiteral("msgtype")).toInt(&typeOk);
    if (!typeOk || (msgtype != 1 && msgtype != 2 && msgtype != 3 && msgtype != 10))
        return Refusal(kCodeBadRequest, QStringLiteral("메시지 유형이 잘못되었습니다."));
    if (job.header.value(QStringLiteral("usercode")) != a.usercode)
        return Refusal(kCodeBadRequest, QStringLiteral("발송 파일의 회원 정보가 일치하지 않습니다."));
    if (!IsRegisteredSender(a, job.header.value(QStringLiteral("sendernum"))))
        return Refusal(kCodeUnknownSender, QStringLiteral("등록되지 않은 발신번호입니다."));
    const QStringList phones = msgtype == 10 ? PushRecipients(a, job) : job.phones;
    // Returns the value of the first request field with that name, or empty when it is absent, so
    // an absent denyoption or allowphone counts as "not Y".
    const auto field = [&job](const char* name) {
        for (const auto& f : job.fields) {
            if (f.first == QLatin1String(name))
                return f.second;
        }
        return QString();
    };
    CountRecipients(a, phones, field("denyoption") == QLatin1String("Y"), field("allowphone") == QLatin1String("Y"), job);
    // Example: 3 charged LMS at pay_lms 30 cost 90; with money 80 the job is refused with 300 and
    // nothing is taken.
    job.cost = job.charged * PriceOf(a, msgtype);
    if (job.cost > a.money)
        return Refusal(kCodeShortBalance, QStringLiteral("잔액이 부족합니다."));
    // The only place a send takes money; SendMsg relies on this to keep the recorded cost in step
    // with the balance.
    a.money -= job.cost;
    return QJsonObject();
}

} // namespace

QJsonObject ServiceEndpoints::Login(ServiceContext& ctx, const RecordedRequest& request)
{
    const QString now = Now();
    // Every Login reply, refusals included, carries currentdate.
    if (FieldValue(request, QStringLiteral("mode")) != QLatin1String("login")) {
        QJsonObject reply = BadRequest();
        reply.insert(QStringLiteral("currentdate"), now);
        return reply;
    }
    Account* a = ctx.data.accountById(FieldValue(request, QStringLiteral("userid")));
    QJsonObject reply;
    // An unknown id and a wrong password get the same refusal; the status is only judged once the
    // password matches.
    if (!a || a->userpw != FieldValue(request, QStringLiteral("userpw")))
        reply = Refusal(kCodeWrongLogin, QStringLiteral("아이디 또는 비밀번호가 일치하지 않습니다."));
    else
        reply = StatusRefusal(a->status);
    if (!reply.isEmpty()) {
        reply.insert(QStringLiteral("currentdate"), now);
        return reply;
    }
    // One session per account: a new login ends the previous one.
    a->sessionid = NewSessionId();
    QJsonObject info = MyInfo(*a);
    // Overrides the raw passwd_url from MyInfo with the URL rooted at this service's base.
    info.insert(QStringLiteral("passwd_url"), WithBase(a->passwd_url, ctx.baseUrl));
    reply = QJsonObject{
        {QStringLiteral("code"), kCodeOk},        {QStringLiteral("msg"), QStringLiteral("로그인 되었습니다.")},
        {QStringLiteral("mode"), QStringLiteral("login")}, {QStringLiteral("currentdate"), now},
        {QStringLiteral("maincode"), a->maincode}, {QStringLiteral("sessionid"), a->sessionid},
        {QStringLiteral("myinfo"), info},
    };
    if (!a->dealerinfo.isEmpty())
        reply.insert(QStringLiteral("dealerinfo"), a->dealerinfo);
    if (!a->eventPage.isEmpty()) {
        // Only eventurl is rebased; the rest of the event page goes out as loaded.
        QJsonObject event = a->eventPage;
        event.insert(QStringLiteral("eventurl"), WithBase(event.value(QStringLiteral("eventurl")).toString(), ctx.baseUrl));
        reply.insert(QStringLiteral("eventPage"), event);
    }
    return reply;
}

// Needs no session or account: any request with mode "version" gets the versions from the data
// file.
QJsonObject ServiceEndpoints::Version(ServiceContext& ctx, const RecordedRequest& request)
{
    if (FieldValue(request, QStringLiteral("mode")) != QLatin1String("version"))
        return BadRequest();
    return QJsonObject{
        {QStringLiteral("code"), kCodeOk}, {QStringLiteral("msg"), QString()},
        {QStringLiteral("mode"), QStringLiteral("version")},
        {QStringLiteral("currentVersion"), ctx.data.currentVersion},
        {QStringLiteral("minVersion"), ctx.data.minVersion},
    };
}

QJsonObject ServiceEndpoints::ManagerLogin(ServiceContext& ctx, const RecordedRequest& request)
{
    QJsonObject refusal;
    // Authorize runs before the mode check, so a request without a valid account is refused by
    // Authorize even when its mode is wrong.
    Account* a = Authorize(ctx, request, true, refusal);
    if (!a)
        return refusal;
    if (FieldValue(request, QStringLiteral("mode")) != QLatin1String("login"))
        return BadRequest();
    ManagerAccount* m = ctx.data.managerById(FieldValue(request, QStringLiteral("userid")));
    if (!m || m->userpw != FieldValue(request, QStringLiteral("userpw")))
        return Refusal(kCodeWrongLogin, QStringLiteral("아이디 또는 비밀번호가 일치하지 않습니다."));
    refusal = StatusRefusal(m->status);
    if (!refusal.isEmpty())
        return refusal;
    // Linking: later logins of the account carry the manager account as its managercode.
    a->managercode = m->usercode;
    return QJsonObject{
        {QStringLiteral("code"), kCodeOk}, {QStringLiteral("msg"), QStringLiteral("연동되었습니다.")},
        {QStringLiteral("mode"), QStringLiteral("login")}, {QStringLiteral("usercode"), m->usercode},
        {QStringLiteral("maincode"), m->maincode}, {QStringLiteral("sessionid"), NewSessionId()},
    };
}

QJsonObject ServiceEndpoints::UploadImage(ServiceContext& ctx, const RecordedRequest& request)
{
    QJsonObject refusal;
    // The false flag is the same one SendMsg passes for its upload.
    Account* a = Authorize(ctx, request, false, refusal);
    if (!a)
        return refusal;
    const RecordedPart* file = FilePart(request, QStringLiteral("imgfile"));
    if (FieldValue(request, QStringLiteral("mode")) != QLatin1String("img") || !file || file->data.isEmpty())
        return BadRequest();
    // The service judges the picture: an MMS carries a JPEG, which starts with its SOI marker.
    if (!file->data.startsWith(QByteArrayLiteral("\xFF\xD8\xFF")))
        return Refusal(415, QStringLiteral("JPG 이미지 파일만 첨부하실 수 있습니다."));
    // The number counts the pictures of all accounts held in ctx.images, so the second upload of
    // any account gets suffix 2.
    const QString name = QStringLiteral("mms_%1_%2.jpg").arg(a->usercode).arg(ctx.images.size() + 1);
    ctx.images.insert(name, file->data);
    return QJsonObject{
        {QStringLiteral("code"), kCodeOk}, {QStringLiteral("msg"), QString()},
        {QStringLiteral("mode"), QStringLiteral("img")}, {QStringLiteral("filename"), name},
        {QStringLiteral("url"), ctx.baseUrl + QStringLiteral("/upimg/") + name},
    };
}

QJsonObject ServiceEndpoints::SendMsg(ServiceContext& ctx, const RecordedRequest& request)
{
    QJsonObject refusal;
    Account* a = Authorize(ctx, request, false, refusal);
    if (!a)
        return refusal;
    const RecordedPart* file = FilePart(request, QStringLiteral("msgfile"));
    if (FieldValue(request, QStringLiteral("mode")) != QLatin1String("send") || !file)
        return BadRequest();
    SendJob job;
    job.userid = a->userid;
    job.fields = request.fields;
    job.sendFile = file->data;
    // The account's key and IV strings are passed as their UTF-8 bytes.
    const SendFileReader::Result read = SendFileReader::Read(a->aeskey.toUtf8(), a->aesiv.toUtf8(), file->data, job);
    QJsonObject reply;
    if (read == SendFileReader::Result::NotDecrypted)
        reply = Refusal(kCodeSendFailed, QStringLiteral("발송 파일을 해독할 수 없습니다."));
    else if (read == SendFileReader::Result::NotJson)
        reply = Refusal(kCodeSendFailed, QStringLiteral("발송 파일의 형식이 잘못되었습니다."));
    else
        reply = AcceptJob(*a, job);
    // An empty reply means AcceptJob took the job; only then are the counts sent back.
    if (reply.isEmpty())
        reply = SendReply(job);
    job.code = reply.value(QStringLiteral("code")).toInt();
    job.msg = reply.value(QStringLiteral("msg")).toString();
    // A refused job was never charged, so its recorded cost is set to 0 to match the unchanged
    // balance.
    if (job.code != kCodeOk)
        job.cost = 0;
    // Every job that got past the mode and file check is kept, refused or not, with its code and
    // message.
    ctx.jobs.append(job);
    return reply;
}

} // namespace devservice
