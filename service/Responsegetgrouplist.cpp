/*
 * Parses the group-list reply, replacing the held groups with the reply's entries on success.
 */
#include "service/Responsegetgrouplist.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

#include <QJsonArray>

using namespace JsonFields;

ResponseGetGroupList::ResponseGetGroupList() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseGetGroupList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseGetGroupList::parseJson");
    ParseGuarded("ResponseGetGroupList::parseJson", json, [&](const QJsonObject& reply) {
        // Read unconditionally, unlike the diary reply, so a missing field overwrites the previous
        // value.
        msg = Text(reply, "msg");
        code = Int(reply, "code");
        if (code != 200)
            return;
        // Cleared only after a 200, so a failed reply leaves the earlier groups in place.
        ClearList();
        mode = Ansi(reply, "mode");
        for (const QJsonValue& v : Array(reply, "info")) {
            const QJsonObject e = v.toObject();
            GroupData g;
            g.groupcode = Ansi(e, "groupcode");
            g.groupname = Ansi(e, "groupname");
            // The counts are kept as text, exactly as the server sent them.
            g.subcount = Ansi(e, "subcount");
            g.parentcode = Ansi(e, "parentcode");
            g.usercount = Ansi(e, "usercount");
            rows.append(g);
        }
    });
}
