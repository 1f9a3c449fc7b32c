/*
 * Parses the picture-upload reply: msg and code always, and only with code 200 the mode, the
 * service's file name and the address.
 */
#include "service/Responsesendimg.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

using namespace JsonFields;

ResponseSendImg::ResponseSendImg() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseSendImg::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseSendImg::parseJson");
    ParseGuarded("ResponseSendImg::parseJson", json, [&](const QJsonObject& reply) {
        msg = Text(reply, "msg");
        code = Int(reply, "code");
        if (code != 200)
            return;
        mode = Ansi(reply, "mode");
        filename = Ansi(reply, "filename");
        url = Ansi(reply, "url");
    });
}
