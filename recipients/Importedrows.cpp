/*
 * Keeps imported rows packed: names and any phone that is not digits only go in one TextPool, and
 * a digits-only phone is kept as an integer with no span.
 */
#include "recipients/Importedrows.h"

#include "platform/Texttrim.h"
#include "recipients/Takennumbers.h"

QString PackedAddress::Phone(const TextPool& texts) const
{
    // The phone text is rebuilt from the integer when digits is set; otherwise it is copied out of
    // the pool.
    return digits != 0 ? TakenNumbers::IntegerText(digits) : texts.View(phone).toString();
}

qsizetype PackedAddress::PhoneSize() const
{
    return digits != 0 ? TakenNumbers::IntegerDigits(digits) : phone.size;
}

bool PackedAddress::HasPhone(const TextPool& texts) const
{
    return digits != 0 || !TrimBlanks(texts.View(phone)).isEmpty();
}

void PackedAddress::DropTexts(TextPool& texts) const
{
    texts.Drop(name);
    // Only a pool-held phone owns a span; with digits set the phone span is unused.
    if (digits == 0)
        texts.Drop(phone);
}

void PackedAddress::MoveTexts(const TextPool& from, TextPool& into)
{
    name = into.Add(from.View(name));
    if (digits == 0)
        phone = into.Add(from.View(phone));
}

void ImportedRows::Add(QStringView name, QStringView phone, quint64 digits)
{
    PackedAddress& row = rows.emplace_back();
    row.name = texts.Add(name);
    row.digits = digits;
    if (digits == 0)
        row.phone = texts.Add(phone);
}

void ImportedRows::KeepFrom(size_t first)
{
    if (first == 0)
        return;
    // A first that is past the row count is clamped, which leaves no rows.
    rows.erase(rows.begin(), rows.begin() + qsizetype(std::min(first, rows.size())));
    TextPool kept;
    // The surviving texts are copied out before the pool is cleared, since clearing it would leave
    // their spans pointing nowhere.
    for (PackedAddress& row : rows)
        row.MoveTexts(texts, kept);
    // Back into this pool, which keeps its room from batch to batch; the spans stay valid.
    texts.Clear();
    texts.AddPool(kept);
}

void ImportedRows::Clear()
{
    texts.Clear();
    rows.clear();
}
