#include "Responserefreshmyinfo.h"

#include "CodeSite.h"
#include "Jsonfields.h"

using namespace JsonFields;

ResponseRefreshMyinfo::ResponseRefreshMyinfo() : IParse(QStringLiteral("프로그램 내부오류발생")) {}

void ResponseRefreshMyinfo::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseRefreshMyinfo::parseJson");
    if (!json) {
        CodeSite::SendNote(QStringLiteral("ResponseRefreshMyinfo::parseJson: the reply is not a JSON object"));
        return;
    }
    try {
        msg = Text(*json, "msg");
        code = Int(*json, "code");
        if (code == 200)
            mode = Ansi(*json, "mode");
    } catch (const Missing& e) {
        CodeSite::SendException(QStringLiteral("ResponseRefreshMyinfo::parseJson"), e);
    }
}
