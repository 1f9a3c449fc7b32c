/*
 * Appends texts to one char16_t buffer and counts dropped characters as garbage, which the owner
 * reclaims by rebuilding.
 */
#include "recipients/Textpool.h"

namespace {
// Below this much garbage a compaction costs more than it returns.
constexpr qsizetype kLeastGarbage = 64 * 1024;
} // namespace

TextPool::Span TextPool::Add(QStringView text)
{
    const Span span{qsizetype(m_text.size()), text.size()};
    m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
    return span;
}

qsizetype TextPool::AddPool(const TextPool& other)
{
    const qsizetype offset = qsizetype(m_text.size());
    m_text.insert(m_text.end(), other.m_text.begin(), other.m_text.end());
    m_garbage += other.m_garbage;
    return offset;
}

bool TextPool::WantsCompaction() const
{
    // For example, 70,000 garbage characters out of 130,000 want compaction, but 70,000 out of
    // 140,000 do not.
    return m_garbage >= kLeastGarbage && m_garbage * 2 > qsizetype(m_text.size());
}

void TextPool::Clear()
{
    m_text.clear();
    m_garbage = 0;
}
