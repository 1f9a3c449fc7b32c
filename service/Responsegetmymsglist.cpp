#include "Responsegetmymsglist.h"

#include "CodeSite.h"
#include "Jsonfields.h"

#include <QJsonArray>

using namespace JsonFields;

ResponseGetMyMsgList::ResponseGetMyMsgList() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseGetMyMsgList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseGetMyMsgList::parseJson");
    if (!json) {
        CodeSite::SendNote(QStringLiteral("ResponseGetMyMsgList::parseJson: the reply is not a JSON object"));
        return;
    }
    try {
        if (Has(*json, "msg"))
            msg = Text(*json, "msg");
        if (Has(*json, "code"))
            code = Int(*json, "code");
        if (code != 200)
            return;
        if (Has(*json, "total"))
            total = Int(*json, "total");
        if (!Has(*json, "info"))
            return;
        for (const QJsonValue& v : Array(*json, "info")) {
            const QJsonObject e = v.toObject();
            MyMsgData m;
            m.mymsgcode = Ansi(e, "mymsgcode");
            m.usercode = Ansi(e, "usercode");
            m.content = Text(e, "content");
            m.regdate = Ansi(e, "regdate");
            m.title = Text(e, "title");
            rows.append(m);
        }
    } catch (const Missing& e) {
        CodeSite::SendException(QStringLiteral("ResponseGetMyMsgList::parseJson"), e);
    }
}
