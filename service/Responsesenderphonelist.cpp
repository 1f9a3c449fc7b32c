#include "Responsesenderphonelist.h"

#include "CodeSite.h"
#include "Jsonfields.h"

#include <QJsonArray>

using namespace JsonFields;

ResponseSenderPhoneList::ResponseSenderPhoneList() : IParse(QStringLiteral("통신 오류 발생")) {}

void ResponseSenderPhoneList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseSenderPhoneList::parseJson");
    if (!json) {
        CodeSite::SendNote(QStringLiteral("ResponseSenderPhoneList::parseJson: the reply is not a JSON object"));
        return;
    }
    try {
        msg = Text(*json, "msg");
        code = Int(*json, "code");
        if (code != 200)
            return;
        mode = Ansi(*json, "mode");
        if (!Has(*json, "info"))
            return;
        for (const QJsonValue& v : Array(*json, "info")) {
            const QJsonObject e = v.toObject();
            SenderPhoneData p;
            p.phone = Ansi(e, "phone");
            p.defaultphone = Ansi(e, "defaultphone");
            rows.append(p);
        }
    } catch (const Missing& e) {
        CodeSite::SendException(QStringLiteral("ResponseSenderPhoneList::parseJson"), e);
    }
}
