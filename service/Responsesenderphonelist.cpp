/*
 * Parses the sender-number reply. msg and code are always read; only with code 200 does mode
 * follow, and then each info element becomes a SenderPhoneData appended to rows. A reply without
 * info leaves rows as they were.
 */
#include "service/Responsesenderphonelist.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

#include <QJsonArray>

using namespace JsonFields;

ResponseSenderPhoneList::ResponseSenderPhoneList() : IParse(QStringLiteral("통신 오류 발생")) {}

void ResponseSenderPhoneList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseSenderPhoneList::parseJson");
    ParseGuarded("ResponseSenderPhoneList::parseJson", json, [&](const QJsonObject& reply) {
        msg = Text(reply, "msg");
        code = Int(reply, "code");
        if (code != 200)
            return;
        mode = Ansi(reply, "mode");
        if (!Has(reply, "info"))
            return;
        for (const QJsonValue& v : Array(reply, "info")) {
            const QJsonObject e = v.toObject();
            SenderPhoneData p;
            p.phone = Ansi(e, "phone");
            p.defaultphone = Ansi(e, "defaultphone");
            rows.append(p);
        }
    });
}
