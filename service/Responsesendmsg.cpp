#include "Responsesendmsg.h"

#include "CodeSite.h"
#include "Jsonfields.h"

using namespace JsonFields;

ResponseSendMsg::ResponseSendMsg()
    : IParse(QStringLiteral("프로그램 내부오류발생\n문자가 정상적으로 발송되었는지 발송내역에서 꼭! 확인하세요"))
    , total(QStringLiteral("0"))
    , fail(QStringLiteral("0"))
    , notnumber(QStringLiteral("0"))
    , samenumber(QStringLiteral("0"))
    , denyword(QStringLiteral("검출안됨"))
{
}

void ResponseSendMsg::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseSendMsg::parseJson");
    if (!json) {
        CodeSite::SendNote(QStringLiteral("ResponseSendMsg::parseJson: the reply is not a JSON object"));
        return;
    }
    try {
        if (Has(*json, "msg"))
            msg = Text(*json, "msg");
        const QString codeText = Text(*json, "code");
        if (!codeText.isEmpty())
            code = ToInt(codeText, "code");
        if (code != 200)
            return;
        mode = Ansi(*json, "mode");
        total = Text(*json, "total");
        fail = Text(*json, "fail");
        notnumber = Text(*json, "notnumber");
        if (Has(*json, "denyphone"))
            denyphone = Text(*json, "denyphone");
        samenumber = Text(*json, "samenumber");
        const QString word = Ansi(*json, "denyword");
        if (!word.isEmpty())
            denyword = word;
    } catch (const Missing& e) {
        CodeSite::SendException(QStringLiteral("ResponseSendMsg::parseJson"), e);
    }
}
