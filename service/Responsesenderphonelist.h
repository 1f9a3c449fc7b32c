/*
 * Holds the sender numbers parsed from replies, gathered in rows until ClearList empties them.
 */
#pragma once

#include "service/Iparse.h"
#include "service/Senderphonedata.h"

#include <QList>

// The account's registered sender numbers.
class ResponseSenderPhoneList : public IParse
{
public:
    ResponseSenderPhoneList();
    void parseJson(std::unique_ptr<QJsonObject> json) override;
    void ClearList() { rows.clear(); }

    QList<SenderPhoneData> rows;
};
