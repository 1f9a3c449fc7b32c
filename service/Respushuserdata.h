#pragma once

#include <QString>

// One member of the service's phone app; mdn is the member's phone number.
struct ResPushUserData
{
    QString usercode;
    QString nickname;
    QString mdn;
    QString regdate;
};
