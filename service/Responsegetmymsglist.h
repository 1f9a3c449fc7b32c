#pragma once

#include "service/Iparse.h"
#include "service/Mymsgdata.h"

#include <QList>

// One page of saved messages, appended behind the rows already held.
class ResponseGetMyMsgList : public IParse
{
public:
    ResponseGetMyMsgList();
    void parseJson(std::unique_ptr<QJsonObject> json) override;
    void ClearList() { rows.clear(); }

    int total = 0;
    QList<MyMsgData> rows;
};
