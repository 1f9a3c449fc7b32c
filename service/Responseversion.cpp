/*
 * Parses the version check: msg and code always, and with code 200 the mode, the newest version
 * and the oldest one still accepted.
 */
#include "service/Responseversion.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

using namespace JsonFields;

ResponseVersion::ResponseVersion() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseVersion::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseVersion::parseJson");
    ParseGuarded("ResponseVersion::parseJson", json, [&](const QJsonObject& reply) {
        msg = Text(reply, "msg");
        code = Int(reply, "code");
        if (code != 200)
            return;
        mode = Ansi(reply, "mode");
        currentVersion = Ansi(reply, "currentVersion");
        minVersion = Ansi(reply, "minVersion");
    });
}
