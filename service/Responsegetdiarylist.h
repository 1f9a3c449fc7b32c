#pragma once

#include "service/Iparse.h"
#include "service/Resaddressdata.h"

#include <QList>

// One page of address-book contacts, appended behind the rows already held.
class ResponseGetDiaryList : public IParse
{
public:
    ResponseGetDiaryList();
    void parseJson(std::unique_ptr<QJsonObject> json) override;
    void ClearList() { rows.clear(); }

    int total = 0;
    QList<ResAddressData> rows;
};
