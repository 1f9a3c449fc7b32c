#pragma once

#include "recipients/Textpool.h"

#include <QString>
#include <QStringView>

#include <vector>

// A name and a phone as the address grid keeps them: the name in a text pool, the phone as
// the integer TakenNumbers makes of a number of digits only (what nearly every phone is once
// cleaned), else in the pool as well.
struct PackedAddress
{
    TextPool::Span name;
    TextPool::Span phone; // used when digits is 0
    quint64 digits = 0;

    QString Phone(const TextPool& texts) const;
    qsizetype PhoneSize() const;
    bool HasPhone(const TextPool& texts) const;
    // The texts are no longer used.
    void DropTexts(TextPool& texts) const;
    // Copies the texts into another pool; the spans then point there.
    void MoveTexts(const TextPool& from, TextPool& into);
};

// The accepted rows of an import on their way into the grid, packed as the grid packs them so
// that a row costs no allocation of its own from the file to the grid.
struct ImportedRows
{
    TextPool texts;
    std::vector<PackedAddress> rows;

    // digits as PackedAddress keeps it: when not 0, phone is not kept.
    void Add(QStringView name, QStringView phone, quint64 digits);
    // Only the rows from first on stay (in a pool of their own).
    void KeepFrom(size_t first);
    void Clear();
};
