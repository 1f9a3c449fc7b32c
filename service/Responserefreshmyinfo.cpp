/*
 * Parses the account-refresh reply: msg and code are always taken, and mode only when code is 200.
 */
#include "service/Responserefreshmyinfo.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

using namespace JsonFields;

ResponseRefreshMyinfo::ResponseRefreshMyinfo() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseRefreshMyinfo::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseRefreshMyinfo::parseJson");
    ParseGuarded("ResponseRefreshMyinfo::parseJson", json, [&](const QJsonObject& reply) {
        msg = Text(reply, "msg");
        code = Int(reply, "code");
        if (code == 200)
            mode = Ansi(reply, "mode");
    });
}
