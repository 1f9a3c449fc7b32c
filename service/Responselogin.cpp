/*
 * Parses the login reply into ResponseLogin, the object the program keeps as its session.
 * parseJson reads msg, code and currentdate first and stops unless code is 200. It then resets the
 * object when a different user has logged in, reads myinfo, the optional dealerinfo and eventPage
 * objects, and last the top-level mode, maincode and sessionid. Most fields are written only when
 * their key is present, so a reply that omits one keeps the earlier login's value or the
 * constructor's default.
 */
#include "service/Responselogin.h"

#include "platform/Texttrim.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"
#include "service/Moduleselector.h"

using namespace JsonFields;

namespace {

// The three helpers leave the field untouched when the key is missing, which is what lets earlier
// or default values survive.
void readText(const QJsonObject& json, const char* key, QString& field)
{
    if (Has(json, key))
        field = Ansi(json, key);
}

void readDouble(const QJsonObject& json, const char* key, double& field)
{
    if (Has(json, key))
        field = Double(json, key);
}

void readInt(const QJsonObject& json, const char* key, int& field)
{
    if (Has(json, key))
        field = Int(json, key);
}

} // namespace

// Every view flag starts as "Y" except view_push, which stays empty; sitename starts as the
// application name until dealerinfo supplies one.
ResponseLogin::ResponseLogin()
    : IParse(QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."))
    , sitename(ModuleSelector().GetAppName())
    , view_sms(QStringLiteral("Y"))
    , view_lms(QStringLiteral("Y"))
    , view_mms(QStringLiteral("Y"))
    , view_sitelink(QStringLiteral("Y"))
    , view_charge(QStringLiteral("Y"))
    , view_setting(QStringLiteral("Y"))
{
}

void ResponseLogin::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseLogin::parseJson");
    ParseGuarded("ResponseLogin::parseJson", json, [&](const QJsonObject& reply) {
        // These three are read before the code test, so a failed login still carries its message
        // and server time.
        msg = TrimBlanks(Text(reply, "msg"));
        code = Int(reply, "code");
        currentdate = Ansi(reply, "currentdate");
        if (code != 200)
            return;
        // Must run before ParseMyInfo: it compares the userid still held from the previous login
        // with the new one, and after ParseMyInfo both would be the same.
        ForgetOtherUser(reply);
        ParseMyInfo(Object(reply, "myinfo"));
        // dealerinfo and eventPage are read only when they are JSON objects; otherwise their
        // fields keep the values they had.
        if (reply.value(QLatin1String("dealerinfo")).isObject())
            ParseDealerInfo(reply.value(QLatin1String("dealerinfo")).toObject());
        if (reply.value(QLatin1String("eventPage")).isObject())
            ParseEventPage(reply.value(QLatin1String("eventPage")).toObject());
        ParseTopLevel(reply);
    });
}

void ResponseLogin::ForgetOtherUser(const QJsonObject& json)
{
    const QJsonObject info = json.value(QLatin1String("myinfo")).toObject();
    // No reset on the first login, where userid is still empty, or when myinfo has no userid to
    // compare.
    if (userid.isEmpty() || !Has(info, "userid"))
        return;
    if (userid == Ansi(info, "userid"))
        return;
    CodeSite::SendNote(QStringLiteral("ResponseLogin::parseJson: another user logged in"));
    // The reset below would erase the values just parsed, so they are saved and restored; userpw,
    // which the reply never carries, is cleared with the rest.
    const int newCode = code;
    const QString newMsg = msg;
    const QString newDate = currentdate;
    *this = ResponseLogin();
    code = newCode;
    msg = newMsg;
    currentdate = newDate;
}

void ResponseLogin::ParseMyInfo(const QJsonObject& info)
{
    // These four are assigned even when their key is missing; the rest keep their old value unless
    // present.
    usercode = Ansi(info, "usercode");
    userid = Ansi(info, "userid");
    name = Ansi(info, "name");
    email = Ansi(info, "email");
    readDouble(info, "money", money);
    readDouble(info, "pay_sms", pay_sms);
    readDouble(info, "pay_lms", pay_lms);
    readDouble(info, "pay_mms", pay_mms);
    readText(info, "phone_default", phone_default);
    readText(info, "mobile", mobile);
    readText(info, "managercode", managercode);
    readText(info, "aeskey", aeskey);
    readText(info, "aesiv", aesiv);
    readText(info, "company", company);
    readText(info, "passwd_status", passwd_status);
    readText(info, "passwd_url", passwd_url);
    readText(info, "denytype", denytype);
}

void ResponseLogin::ParseDealerInfo(const QJsonObject& dealer)
{
    readText(dealer, "sitename", sitename);
    readText(dealer, "view_sms", view_sms);
    readText(dealer, "view_lms", view_lms);
    readText(dealer, "view_mms", view_mms);
    readText(dealer, "view_push", view_push);
    readText(dealer, "view_sitelink", view_sitelink);
    readText(dealer, "view_setting", view_setting);
    readText(dealer, "view_charge", view_charge);
}

void ResponseLogin::ParseEventPage(const QJsonObject& event)
{
    readText(event, "eventurl", eventurl);
    readText(event, "expiredEvent", expiredEvent);
    readInt(event, "eventHeight", eventHeight);
    readInt(event, "eventWidth", eventWidth);
}

void ResponseLogin::ParseTopLevel(const QJsonObject& json)
{
    readText(json, "mode", mode);
    readText(json, "maincode", maincode);
    readText(json, "sessionid", sessionid);
}
