#pragma once

#include "service/Iparse.h"
#include "service/Respushuserdata.h"

#include <QList>

// One page of app members, appended behind the rows already held.
class ResponseGetPushUserList : public IParse
{
public:
    ResponseGetPushUserList();
    void parseJson(std::unique_ptr<QJsonObject> json) override;
    void ClearList() { rows.clear(); }

    int total = 0;
    QList<ResPushUserData> rows;
};
