#pragma once

#include <QStringView>

#include <vector>

// Texts kept one after the other in one buffer, each known by where it starts and how long it
// is, so that a grid of a million rows holds its texts without an allocation for each. A text
// that is replaced or dropped stays in the buffer as garbage until the owner, which alone
// knows the spans still in use, copies those into a fresh pool.
class TextPool
{
public:
    struct Span
    {
        qsizetype at = 0;
        qsizetype size = 0;
    };

    Span Add(QStringView text);
    QStringView View(Span span) const { return QStringView(m_text.data() + span.at, span.size); }
    // Appends the whole of other's buffer; other's spans are then valid here moved by the
    // returned offset.
    qsizetype AddPool(const TextPool& other);
    // The text no longer counts as in use.
    void Drop(Span span) { m_garbage += span.size; }
    // Garbage is most of the buffer, and enough of it to be worth a pass over the owner.
    bool WantsCompaction() const;
    qsizetype InUse() const { return qsizetype(m_text.size()) - m_garbage; }
    // Characters held, garbage included, and room for them without moving the buffer.
    qsizetype Size() const { return qsizetype(m_text.size()); }
    qsizetype Capacity() const { return qsizetype(m_text.capacity()); }
    void Reserve(qsizetype characters) { m_text.reserve(size_t(characters)); }
    // Empty, keeping the buffer's room.
    void Clear();

private:
    std::vector<char16_t> m_text;
    qsizetype m_garbage = 0;
};
