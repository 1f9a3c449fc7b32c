#pragma once

#include "service/Groupdata.h"
#include "service/Iparse.h"

#include <QList>

// The address-book groups. Unlike the other lists it replaces its rows on every
// successful reply.
class ResponseGetGroupList : public IParse
{
public:
    ResponseGetGroupList();
    void parseJson(std::unique_ptr<QJsonObject> json) override;
    void ClearList() { rows.clear(); }

    QList<GroupData> rows;
};
