/*
 * Parses the companion-service login. msg is trimmed and code read in every case. Only with code
 * 200 is usercode taken, unconditionally, and mode, maincode and sessionid each only when present,
 * so a reply without one keeps the old value.
 */
#include "service/Responsetolvologin.h"

#include "platform/Texttrim.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

using namespace JsonFields;

ResponseTolvoLogin::ResponseTolvoLogin() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseTolvoLogin::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseTolvoLogin::parseJson");
    ParseGuarded("ResponseTolvoLogin::parseJson", json, [&](const QJsonObject& reply) {
        msg = TrimBlanks(Text(reply, "msg"));
        code = Int(reply, "code");
        if (code != 200)
            return;
        usercode = Ansi(reply, "usercode");
        if (Has(reply, "mode"))
            mode = Ansi(reply, "mode");
        if (Has(reply, "maincode"))
            maincode = Ansi(reply, "maincode");
        if (Has(reply, "sessionid"))
            sessionid = Ansi(reply, "sessionid");
    });
}
