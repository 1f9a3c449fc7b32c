#pragma once

#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The opt-out numbers that are digits only (what the service lists), each packed into one
// integer that sorts as its text does, all in one block of memory: a look-up among half a
// million numbers reads a few cache lines instead of one separately allocated text per step.
// Texts of other characters, and of more digits than fit, are left out: a caller looks those
// up as text.
class PackedPhones
{
public:
    static constexpr qsizetype kMostDigits = 17;

    // The key of 1 to kMostDigits ASCII digits: the digits padded with zeros to kMostDigits
    // places, then their count. Keys compare as the texts do, a text before the longer ones it
    // begins ("010" < "0100" < "0101" < "011"); equal keys are equal texts. Nothing for any
    // other text.
    static std::optional<quint64> Key(QStringView phone);

    PackedPhones() = default;
    // The keys of the digit-only texts among phones.
    explicit PackedPhones(const QStringList& phones);

    bool Contains(quint64 key) const;
    qsizetype Size() const { return qsizetype(m_keys.size()); }

private:
    std::vector<quint64> m_keys; // ascending
};
