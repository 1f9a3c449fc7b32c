/*
 * Parses one page of app members into ResponseGetPushUserList. Once code is 200, mode, total and
 * every info element, as a ResPushUserData, are read and appended behind the rows already held, so
 * a new listing starts with ClearList.
 */
#include "service/Responsegetpushuserlist.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

#include <QJsonArray>

using namespace JsonFields;

ResponseGetPushUserList::ResponseGetPushUserList()
    : IParse(QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."))
{
}

void ResponseGetPushUserList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseGetPushUserList::parseJson");
    ParseGuarded("ResponseGetPushUserList::parseJson", json, [&](const QJsonObject& reply) {
        if (Has(reply, "msg"))
            msg = Text(reply, "msg");
        if (Has(reply, "code"))
            code = Int(reply, "code");
        if (code != 200)
            return;
        // Unlike msg and code, mode, total and info are read here without a presence test.
        mode = Ansi(reply, "mode");
        total = Int(reply, "total");
        for (const QJsonValue& v : Array(reply, "info")) {
            const QJsonObject e = v.toObject();
            ResPushUserData u;
            u.usercode = Ansi(e, "usercode");
            u.nickname = Ansi(e, "nickname");
            u.mdn = Ansi(e, "mdn");
            u.regdate = Ansi(e, "regdate");
            rows.append(u);
        }
    });
}
