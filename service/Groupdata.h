/*
 * Plain record of one address-book group, with every field held as text.
 */
#pragma once

#include <QString>

// One address-book group.
struct GroupData
{
    QString groupcode;
    QString groupname;
    QString subcount;
    QString parentcode;
    QString usercount;
};
