#pragma once

#include "service/Iparse.h"

// The version check: the newest version and the oldest one the service still accepts.
class ResponseVersion : public IParse
{
public:
    ResponseVersion();
    void parseJson(std::unique_ptr<QJsonObject> json) override;

    QString currentVersion;
    QString minVersion;
};
