/*
 * Parses the send result. The counts and denyword start with the constructor's values, and a
 * failed reply keeps them.
 */
#include "service/Responsesendmsg.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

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
    ParseGuarded("ResponseSendMsg::parseJson", json, [&](const QJsonObject& reply) {
        if (Has(reply, "msg"))
            msg = Text(reply, "msg");
        // code arrives as text; an empty or missing code leaves code as it was, and ToInt converts
        // any other text.
        const QString codeText = Text(reply, "code");
        if (!codeText.isEmpty())
            code = ToInt(codeText, "code");
        if (code != 200)
            return;
        mode = Ansi(reply, "mode");
        total = Text(reply, "total");
        fail = Text(reply, "fail");
        notnumber = Text(reply, "notnumber");
        if (Has(reply, "denyphone"))
            denyphone = Text(reply, "denyphone");
        samenumber = Text(reply, "samenumber");
        // An empty denyword keeps the constructor's placeholder text, so denyword is never left
        // empty.
        const QString word = Ansi(reply, "denyword");
        if (!word.isEmpty())
            denyword = word;
    });
}
