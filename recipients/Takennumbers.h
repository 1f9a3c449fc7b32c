#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <optional>

// The numbers taken during one import, so that a number met again is a duplicate. Each is
// looked up once, when it is added. A number of digits only (what a phone number is once
// cleaned) is kept as an integer in an open-addressed table, anything else as text, so that
// an import of a million rows hashes and compares machine words, one memory access each.
class TakenNumbers
{
public:
    // A number of digits only as the integer it is kept as: "1" followed by the digits, so
    // that leading zeros count (and 0 never occurs). Nothing for other texts and for more
    // digits than fit.
    static std::optional<quint64> AsInteger(QStringView number);
    static constexpr qsizetype kMostDigits = 18; // "1" and 18 digits stay below 2^64
    // The same integer made digit by digit, for a reader that goes over the digits anyway:
    // start from kIntegerStart and add each digit ('0' to '9') with WithDigit.
    static constexpr quint64 kIntegerStart = 1;
    static quint64 WithDigit(quint64 value, QChar digit) { return value * 10 + (digit.unicode() - u'0'); }
    // The digits an integer of AsInteger stands for (the address grid keeps such a number so),
    // and how many they are.
    static QString IntegerText(quint64 value);
    static qsizetype IntegerDigits(quint64 value);

    // Adds the number; false when it was taken already.
    bool Insert(const QString& number);
    // The same for a number already turned into its integer.
    bool InsertInteger(quint64 value);
    // Starts to fetch the memory that adding the number will look at, so that other work can
    // go on meanwhile (a large table is mostly out of the cache).
    void PrefetchInteger(quint64 value) const;
    bool Contains(const QString& number) const;
    void Clear();
    // Room for that many numbers without growing.
    void Reserve(qsizetype numbers);
    qsizetype Size() const { return m_count + m_texts.size(); }

private:
    // The slot that holds value, or the empty slot where it belongs.
    size_t SlotOf(quint64 value) const;
    // Where the search for value starts: Fibonacci hashing, in which every bit of the number
    // reaches the top bits of the product, and those bits scaled to the slot count (any count,
    // so that the table is sized to its numbers, not to the next power of two).
    size_t Home(quint64 value) const
    {
        return size_t(static_cast<unsigned __int128>(value * 0x9E3779B97F4A7C15ULL) * m_slotCount >> 64);
    }
    void Grow(size_t slotCount);

    // The slots' memory, zeroed, straight from the system: a table of a million numbers is
    // about 11 MB looked at in one random place per row, and in pages of 4 KB nearly every look-up
    // would first miss the address translation (costing more than the look-up itself on a
    // virtual machine). A large table therefore asks for huge pages (see Takennumbers.cpp).
    struct Unmap
    {
        size_t bytes; // mapped; 0 for a table from the heap (and in a default one)
        void operator()(quint64* table) const;
    };
    static std::unique_ptr<quint64[], Unmap> ZeroedSlots(size_t slotCount);

    // 0: empty. At most three quarters used: a denser table is fewer pages to miss, while the
    // runs of used slots a look-up walks stay within a cache line or two.
    std::unique_ptr<quint64[], Unmap> m_slots;
    size_t m_slotCount = 0;
    qsizetype m_count = 0;
    QSet<QString> m_texts;
};
