#pragma once

#include "service/Iparse.h"

// Kept by the data module for the account refresh; no request fills it today.
class ResponseRefreshMyinfo : public IParse
{
public:
    ResponseRefreshMyinfo();
    void parseJson(std::unique_ptr<QJsonObject> json) override;
};
