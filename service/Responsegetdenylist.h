#pragma once

#include "service/Iparse.h"
#include "service/Packedphones.h"
#include "service/Resaddressdata.h"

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
    // Whether phones holds the number: the same answer as IndexOfPhone, a number of digits
    // only looked up among the packed numbers (made again whenever phones has changed).
    bool ContainsPhone(const QString& phone) const;
    // Replaces phones (sorted, each number once), and removes one of its numbers; like every
    // change made here, they drop the packed numbers at once instead of keeping the earlier
    // list alive (and copying it on the next change) until the next look-up.
    void SetPhones(QStringList sortedPhones);
    void RemovePhoneAt(int index);

    int total = 0;
    int row = 0;
    QString maxdenydate;
    QString denycode;
    QList<ResAddressData> rows;
    QStringList phones;

private:
    // phones in order, each number once (the first of equal ones stays).
    void SortPhones();
    const PackedPhones& Packed() const;

    // The packed numbers of phones as it was when they were made, and that list itself: while
    // this copy shares phones' memory, phones cannot have changed (a change would copy it).
    struct Packing
    {
        QStringList source;
        PackedPhones numbers;
        bool made = false;
    };
    mutable Packing m_packed;
};
