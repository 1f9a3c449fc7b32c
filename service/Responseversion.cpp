#include "Responseversion.h"

#include "CodeSite.h"
#include "Jsonfields.h"

using namespace JsonFields;

ResponseVersion::ResponseVersion() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseVersion::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseVersion::parseJson");
    if (!json) {
        CodeSite::SendNote(QStringLiteral("ResponseVersion::parseJson: the reply is not a JSON object"));
        return;
    }
    try {
        msg = Text(*json, "msg");
        code = Int(*json, "code");
        if (code != 200)
            return;
        mode = Ansi(*json, "mode");
        currentVersion = Ansi(*json, "currentVersion");
        minVersion = Ansi(*json, "minVersion");
    } catch (const Missing& e) {
        CodeSite::SendException(QStringLiteral("ResponseVersion::parseJson"), e);
    }
}
