/*
 * Parses one page of saved messages into ResponseGetMyMsgList. msg and code are taken only when
 * present, and unless code is 200 nothing more is read. total and each element of the info array,
 * as a MyMsgData, follow, and each element is appended behind the rows already held, so a caller
 * starting a new listing empties them with ClearList first.
 */
#include "service/Responsegetmymsglist.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

#include <QJsonArray>

using namespace JsonFields;

ResponseGetMyMsgList::ResponseGetMyMsgList() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseGetMyMsgList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseGetMyMsgList::parseJson");
    ParseGuarded("ResponseGetMyMsgList::parseJson", json, [&](const QJsonObject& reply) {
        if (Has(reply, "msg"))
            msg = Text(reply, "msg");
        if (Has(reply, "code"))
            code = Int(reply, "code");
        // When the reply carries no code, code keeps whatever value it had before, and that value
        // decides this test.
        if (code != 200)
            return;
        if (Has(reply, "total"))
            total = Int(reply, "total");
        if (!Has(reply, "info"))
            return;
        for (const QJsonValue& v : Array(reply, "info")) {
            const QJsonObject e = v.toObject();
            MyMsgData m;
            m.mymsgcode = Ansi(e, "mymsgcode");
            m.usercode = Ansi(e, "usercode");
            m.content = Text(e, "content");
            m.regdate = Ansi(e, "regdate");
            m.title = Text(e, "title");
            rows.append(m);
        }
    });
}
