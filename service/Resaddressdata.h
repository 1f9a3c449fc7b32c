#pragma once

#include <QString>

// One address-book contact, or one opt-out entry (which fills only diarycode with its
// opt-out code, phone and regdate).
struct ResAddressData
{
    QString diarycode;
    QString parentcode;
    QString midcode;
    QString name;
    QString phone;
    QString regdate;
    QString memo1;
    QString memo2;
    QString parentname;
    QString midname;
    QString musercode;

    // The contact's group as the address book shows it: top group ">" middle group.
    QString GetGroupPath() const { return parentname + QLatin1Char('>') + midname; }
};
