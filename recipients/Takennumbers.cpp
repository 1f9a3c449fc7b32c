#include "recipients/Takennumbers.h"

#include <bit>

std::optional<quint64> TakenNumbers::AsInteger(QStringView number)
{
    if (number.isEmpty() || number.size() > kMostDigits)
        return std::nullopt;
    quint64 value = kIntegerStart;
    for (QChar c : number) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = WithDigit(value, c);
    }
    return value;
}

QString TakenNumbers::IntegerText(quint64 value)
{
    QString text(IntegerDigits(value), Qt::Uninitialized);
    for (qsizetype at = text.size(); at > 0; value /= 10)
        text[--at] = QChar(char16_t(u'0' + value % 10));
    return text;
}

qsizetype TakenNumbers::IntegerDigits(quint64 value)
{
    qsizetype digits = 0;
    for (; value >= 10; value /= 10) // the leading "1" does not count
        ++digits;
    return digits;
}

size_t TakenNumbers::SlotOf(quint64 value) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = Home(value);
    while (m_slots[slot] != 0 && m_slots[slot] != value)
        slot = (slot + 1) & mask;
    return slot;
}

void TakenNumbers::Grow(size_t slotCount)
{
    std::vector<quint64> old(slotCount, 0);
    old.swap(m_slots);
    m_shift = 64 - std::countr_zero(slotCount);
    for (quint64 value : old)
        if (value != 0)
            m_slots[SlotOf(value)] = value;
}

void TakenNumbers::PrefetchInteger(quint64 value) const
{
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[Home(value)]);
}

bool TakenNumbers::Insert(const QString& number)
{
    if (const std::optional<quint64> integer = AsInteger(number))
        return InsertInteger(*integer);
    const qsizetype before = m_texts.size();
    m_texts.insert(number);
    return m_texts.size() != before;
}

bool TakenNumbers::InsertInteger(quint64 value)
{
    if (size_t(m_count + 1) * 2 > m_slots.size())
        Grow(std::max<size_t>(m_slots.size() * 2, 1024));
    const size_t slot = SlotOf(value);
    if (m_slots[slot] != 0)
        return false;
    m_slots[slot] = value;
    ++m_count;
    return true;
}

bool TakenNumbers::Contains(const QString& number) const
{
    const std::optional<quint64> integer = AsInteger(number);
    if (!integer)
        return m_texts.contains(number);
    return !m_slots.empty() && m_slots[SlotOf(*integer)] != 0;
}

void TakenNumbers::Reserve(qsizetype numbers)
{
    size_t slotCount = 1024;
    while (slotCount < size_t(numbers) * 2)
        slotCount *= 2;
    if (slotCount > m_slots.size())
        Grow(slotCount);
}

void TakenNumbers::Clear()
{
    m_slots.clear();
    m_shift = 64;
    m_count = 0;
    m_texts.clear();
}
