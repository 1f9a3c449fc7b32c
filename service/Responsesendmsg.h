#pragma once

#include "service/Iparse.h"

// The result of a send: the counts the service reports as it sent them (accepted, failed,
// not a number, opted out, duplicated) and a forbidden word it found.
class ResponseSendMsg : public IParse
{
public:
    ResponseSendMsg();
    void parseJson(std::unique_ptr<QJsonObject> json) override;

    QString total;
    QString fail;
    QString notnumber;
    QString denyphone;
    QString samenumber;
    QString denyword;
};
