#pragma once

#include <QtGlobal>

// What the message at the end of an import or a merge load notes beyond its counts: rows of
// which a cell or the line was cut to the caps of ImportLimits, a stop at the import's total
// cap, characters of a text file that could not be read, and columns left out (the sheet's
// columns that hold a value against those kept).
struct ImportNotes
{
    int cutRows = 0;
    bool full = false;
    qint64 replaced = 0;
    int valueColumns = 0;
    int keptColumns = 0;
};

// How an import of recipients ended: what the message that closes it counts and notes.
struct ImportSummary
{
    enum class End {
        NoRows,       // the sheet held no row: nothing was imported, nothing is counted
        BalanceShort, // the balance paid for no more: the import stopped there, without a summary
        Done,
    };
    End end = End::NoRows;
    int total = 0;      // lines examined
    int accepted = 0;   // rows taken into the grid
    int duplicates = 0; // numbers met again
    ImportNotes notes;

    int Invalid() const { return total - accepted - duplicates; }
};
