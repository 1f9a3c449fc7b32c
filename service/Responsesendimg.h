#pragma once

#include "service/Iparse.h"

// The uploaded MMS picture: the service's file name for it and its address.
class ResponseSendImg : public IParse
{
public:
    ResponseSendImg();
    void parseJson(std::unique_ptr<QJsonObject> json) override;

    QString filename;
    QString url;
};
