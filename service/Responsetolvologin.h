#pragma once

#include "service/Iparse.h"

// The login to the companion manager service.
class ResponseTolvoLogin : public IParse
{
public:
    ResponseTolvoLogin();
    void parseJson(std::unique_ptr<QJsonObject> json) override;

    QString maincode;
    QString sessionid;
    QString usercode;
};
