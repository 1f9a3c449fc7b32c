/*
 * Plain holder of one saved message's fields, all kept as text.
 */
#pragma once

#include <QString>

// One saved message.
struct MyMsgData
{
    QString mymsgcode;
    QString usercode;
    QString content;
    QString title;
    QString regdate;
};
