#include "Responsegetdiarylist.h"

#include "CodeSite.h"
#include "Jsonfields.h"

#include <QJsonArray>

using namespace JsonFields;

ResponseGetDiaryList::ResponseGetDiaryList()
    : IParse(QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."))
{
}

void ResponseGetDiaryList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseGetDiaryList::parseJson");
    if (!json) {
        CodeSite::SendNote(QStringLiteral("ResponseGetDiaryList::parseJson: the reply is not a JSON object"));
        return;
    }
    try {
        if (Has(*json, "msg"))
            msg = Text(*json, "msg");
        if (Has(*json, "code"))
            code = Int(*json, "code");
        if (Has(*json, "total"))
            total = Int(*json, "total");
        if (code != 200)
            return;
        mode = Ansi(*json, "mode");
        for (const QJsonValue& v : Array(*json, "info")) {
            const QJsonObject e = v.toObject();
            ResAddressData r;
            r.diarycode = Ansi(e, "diarycode");
            r.parentcode = Ansi(e, "parentcode");
            r.midcode = Ansi(e, "midcode");
            r.name = Ansi(e, "name");
            r.phone = Ansi(e, "phone");
            r.regdate = Ansi(e, "regdate");
            r.memo1 = Ansi(e, "memo1");
            r.memo2 = Ansi(e, "memo2");
            r.parentname = Ansi(e, "parentname");
            r.midname = Ansi(e, "midname");
            r.musercode = Ansi(e, "musercode");
            rows.append(r);
        }
    } catch (const Missing& e) {
        CodeSite::SendException(QStringLiteral("ResponseGetDiaryList::parseJson"), e);
    }
}
