#include "Responsetolvologin.h"

#include "CodeSite.h"
#include "Jsonfields.h"

using namespace JsonFields;

ResponseTolvoLogin::ResponseTolvoLogin() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseTolvoLogin::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseTolvoLogin::parseJson");
    if (!json) {
        CodeSite::SendNote(QStringLiteral("ResponseTolvoLogin::parseJson: the reply is not a JSON object"));
        return;
    }
    try {
        msg = Trim(Text(*json, "msg"));
        code = Int(*json, "code");
        if (code != 200)
            return;
        usercode = Ansi(*json, "usercode");
        if (Has(*json, "mode"))
            mode = Ansi(*json, "mode");
        if (Has(*json, "maincode"))
            maincode = Ansi(*json, "maincode");
        if (Has(*json, "sessionid"))
            sessionid = Ansi(*json, "sessionid");
    } catch (const Missing& e) {
        CodeSite::SendException(QStringLiteral("ResponseTolvoLogin::parseJson"), e);
    }
}
