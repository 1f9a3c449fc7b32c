#pragma once

#include "service/Iparse.h"

// The login reply and the session of the whole program: the user code sent with every
// request, the session id header, the send-file cipher key and IV, the balance and prices,
// the dealer's menu flags, the event page and the server time.
class ResponseLogin : public IParse
{
public:
    ResponseLogin();
    void parseJson(std::unique_ptr<QJsonObject> json) override;

    QString maincode;
    QString sessionid;
    QString usercode;
    QString userid;
    QString name;
    QString phone_default;
    QString mobile;
    QString email;
    // Not from the reply: the login window keeps the typed password for the re-login.
    QString userpw;
    QString managercode;
    QString aeskey;
    QString aesiv;
    QString currentdate;
    QString company;
    QString sitename;
    QString view_sms;
    QString view_lms;
    QString view_mms;
    QString view_push;
    QString view_sitelink;
    QString view_charge;
    QString view_setting;
    QString eventurl;
    QString expiredEvent;
    int eventHeight = 0;
    int eventWidth = 0;
    QString passwd_status;
    QString passwd_url;
    QString denytype;
    double money = 0;
    double pay_sms = 0;
    double pay_lms = 0;
    double pay_mms = 0;

private:
    void ParseMyInfo(const QJsonObject& info);
    void ParseDealerInfo(const QJsonObject& dealer);
    void ParseEventPage(const QJsonObject& event);
    void ParseTopLevel(const QJsonObject& json);
    // A successful login of another user starts from the constructor's state, so nothing of
    // the previous account (session, cipher key, dealer flags) survives.
    void ForgetOtherUser(const QJsonObject& json);
};
