#include "Responsesendimg.h"

#include "CodeSite.h"
#include "Jsonfields.h"

using namespace JsonFields;

ResponseSendImg::ResponseSendImg() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseSendImg::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseSendImg::parseJson");
    if (!json) {
        CodeSite::SendNote(QStringLiteral("ResponseSendImg::parseJson: the reply is not a JSON object"));
        return;
    }
    try {
        msg = Text(*json, "msg");
        code = Int(*json, "code");
        if (code != 200)
            return;
        mode = Ansi(*json, "mode");
        filename = Ansi(*json, "filename");
        url = Ansi(*json, "url");
    } catch (const Missing& e) {
        CodeSite::SendException(QStringLiteral("ResponseSendImg::parseJson"), e);
    }
}
