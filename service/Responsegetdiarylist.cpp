/*
 * Parses one page of the address-book reply, appending a ResAddressData row for each entry to
 * those already held. The top-level fields are overwritten only when present, so an absent "code"
 * leaves the earlier reply's code to decide.
 */
#include "service/Responsegetdiarylist.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

#include <QJsonArray>

using namespace JsonFields;

ResponseGetDiaryList::ResponseGetDiaryList()
    : IParse(QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."))
{
}

void ResponseGetDiaryList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseGetDiaryList::parseJson");
    ParseGuarded("ResponseGetDiaryList::parseJson", json, [&](const QJsonObject& reply) {
        if (Has(reply, "msg"))
            msg = Text(reply, "msg");
        if (Has(reply, "code"))
            code = Int(reply, "code");
        if (Has(reply, "total"))
            total = Int(reply, "total");
        // A reply that is not 200 keeps its message and code but changes neither mode nor rows.
        if (code != 200)
            return;
        mode = Ansi(reply, "mode");
        for (const QJsonValue& v : Array(reply, "info")) {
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
            // Appended, never cleared here; the caller calls ClearList before reloading from the
            // first page.
            rows.append(r);
        }
    });
}
