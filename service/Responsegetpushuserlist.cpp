#include "Responsegetpushuserlist.h"

#include "CodeSite.h"
#include "Jsonfields.h"

#include <QJsonArray>

using namespace JsonFields;

ResponseGetPushUserList::ResponseGetPushUserList()
    : IParse(QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."))
{
}

void ResponseGetPushUserList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseGetPushUserList::parseJson");
    if (!json) {
        CodeSite::SendNote(QStringLiteral("ResponseGetPushUserList::parseJson: the reply is not a JSON object"));
        return;
    }
    try {
        if (Has(*json, "msg"))
            msg = Text(*json, "msg");
        if (Has(*json, "code"))
            code = Int(*json, "code");
        if (code != 200)
            return;
        mode = Ansi(*json, "mode");
        total = Int(*json, "total");
        for (const QJsonValue& v : Array(*json, "info")) {
            const QJsonObject e = v.toObject();
            ResPushUserData u;
            u.usercode = Ansi(e, "usercode");
            u.nickname = Ansi(e, "nickname");
            u.mdn = Ansi(e, "mdn");
            u.regdate = Ansi(e, "regdate");
            rows.append(u);
        }
    } catch (const Missing& e) {
        CodeSite::SendException(QStringLiteral("ResponseGetPushUserList::parseJson"), e);
    }
}
