/*
 * Packs digit-only phone texts into 64-bit keys and keeps them in one sorted vector for binary
 * search. Key pads the digits to kMostDigits places and stores the digit count in the low five
 * bits. The constructor drops texts that Key refuses and keeps duplicates.
 */
#include "service/Packedphones.h"

#include <algorithm>

std::optional<quint64> PackedPhones::Key(QStringView phone)
{
    const qsizetype digits = phone.size();
    if (digits == 0 || digits > kMostDigits)
        return std::nullopt;
    quint64 padded = 0;
    for (QChar c : phone) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        padded = padded * 10 + (c.unicode() - u'0');
    }
    // Example: "010" has the value 10 and is padded by 14 zeros to 10^15, so its key is 10^15 * 32
    // + 3.
    for (qsizetype i = digits; i < kMostDigits; ++i)
        padded *= 10;
    // 10^17 * 32 stays below 2^63.
    return padded * 32 + quint64(digits);
}

PackedPhones::PackedPhones(const QStringList& phones)
{
    m_keys.reserve(size_t(phones.size()));
    for (const QString& phone : phones)
        if (const std::optional<quint64> key = Key(phone))
            m_keys.push_back(*key);
    // A sorted list gives its keys in order already.
    if (!std::is_sorted(m_keys.begin(), m_keys.end()))
        std::sort(m_keys.begin(), m_keys.end());
}

bool PackedPhones::Contains(quint64 key) const
{
    return std::binary_search(m_keys.begin(), m_keys.end(), key);
}
