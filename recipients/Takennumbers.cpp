#include "recipients/Takennumbers.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
// Tables of this many bytes and more are laid out in huge pages of this size.
constexpr size_t kHugePage = size_t(2) << 20;

size_t RoundedUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

bool OnHugePage(const void* at) { return reinterpret_cast<uintptr_t>(at) % kHugePage == 0; }

// Zeroed anonymous memory of bytes (a multiple of kHugePage) on a huge page boundary, asked to
// be laid out in huge pages. The system places a mapping of whole huge pages on such a
// boundary by itself; where it does not, one huge page more is mapped and the slack on both
// sides given back. Where it has no huge page to give, the same memory comes in small pages.
void* MapHugePages(size_t bytes)
{
    void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at != MAP_FAILED && !OnHugePage(at)) {
        munmap(at, bytes);
        const size_t mapped = bytes + kHugePage;
        at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at != MAP_FAILED) {
            char* start = static_cast<char*>(at);
            char* aligned = reinterpret_cast<char*>(RoundedUp(reinterpret_cast<uintptr_t>(start), kHugePage));
            if (aligned > start)
                munmap(start, size_t(aligned - start));
            if (const size_t tail = mapped - size_t(aligned - start) - bytes; tail > 0)
                munmap(aligned + bytes, tail);
            at = aligned;
        }
    }
    if (at == MAP_FAILED)
        throw std::bad_alloc();
    madvise(at, bytes, MADV_HUGEPAGE);
    return at;
}
} // namespace

void TakenNumbers::Unmap::operator()(quint64* table) const
{
    if (bytes == 0)
        std::free(table);
    else
        munmap(table, bytes);
}

std::unique_ptr<quint64[], TakenNumbers::Unmap> TakenNumbers::ZeroedSlots(size_t slotCount)
{
    // A small table comes from the heap, which hands back memory it holds already. A large
    // one is mapped: the system zeroes a page when it is first touched, so it is never
    // cleared twice, and the table goes back whole when the import ends.
    const size_t bytes = slotCount * sizeof(quint64);
    if (bytes < kHugePage) {
        void* at = std::calloc(slotCount, sizeof(quint64));
        if (!at)
            throw std::bad_alloc();
        return std::unique_ptr<quint64[], Unmap>(static_cast<quint64*>(at), Unmap{0});
    }
    const size_t mapped = RoundedUp(bytes, kHugePage);
    return std::unique_ptr<quint64[], Unmap>(static_cast<quint64*>(MapHugePages(mapped)), Unmap{mapped});
}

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
    size_t slot = Home(value);
    while (m_slots[slot] != 0 && m_slots[slot] != value)
        if (++slot == m_slotCount)
            slot = 0;
    return slot;
}

void TakenNumbers::Grow(size_t slotCount)
{
    std::unique_ptr<quint64[], Unmap> old = std::exchange(m_slots, ZeroedSlots(slotCount));
    const size_t oldCount = std::exchange(m_slotCount, slotCount);
    for (size_t at = 0; at < oldCount; ++at)
        if (old[at] != 0)
            m_slots[SlotOf(old[at])] = old[at];
}

void TakenNumbers::PrefetchInteger(quint64 value) const
{
    if (m_slotCount != 0)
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
    if (size_t(m_count + 1) * 4 > m_slotCount * 3)
        Grow(std::max<size_t>(m_slotCount * 2, 1024));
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
    return m_slotCount != 0 && m_slots[SlotOf(*integer)] != 0;
}

void TakenNumbers::Reserve(qsizetype numbers)
{
    const size_t slotCount = std::max<size_t>(size_t(numbers) * 4 / 3 + 1, 1024);
    if (slotCount > m_slotCount)
        Grow(slotCount);
}

void TakenNumbers::Clear()
{
    m_slots.reset();
    m_slotCount = 0;
    m_count = 0;
    m_texts.clear();
}
