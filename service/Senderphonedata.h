#pragma once

#include <QString>

// One registered sender number; defaultphone is "y" (in either case) for the account's
// default number.
struct SenderPhoneData
{
    QString phone;
    QString defaultphone;
};
