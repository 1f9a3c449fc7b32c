#pragma once

#include "Iparse.h"
#include "Resaddressdata.h"

#include <QList>
#include <QStringList>

// The opt-out list. Rows accumulate until ClearList; phones holds the number of every row,
// sorted and each number once, for the local opt-out cache to save and search.
class ResponseGetDenyList : public IParse
{
public:
    ResponseGetDenyList();
    void parseJson(std::unique_ptr<QJsonObject> json) override;
    void ClearList();

    // The order of phones; equal numbers compare 0.
    static int ComparePhone(const QString& a, const QString& b);
    // Inserts the number at its sorted place unless an equal one is held; false then.
    bool AddPhone(const QString& phone);
    // The index of the number in phones, or -1.
    int IndexOfPhone(const QString& phone) const;

    int total = 0;
    int row = 0;
    QString maxdenydate;
    QString denycode;
    QList<ResAddressData> rows;
    QStringList phones;

private:
    // phones in order, each number once (the first of equal ones stays).
    void SortPhones();
};
