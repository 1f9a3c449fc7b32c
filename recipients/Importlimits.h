#pragma once

#include <QString>
#include <QtGlobal>

// What one import holds at most, so that its memory follows the rows it accepts and not
// what a file claims: a workbook cell of ten megabytes or a text file that is one line of a
// hundred megabytes is cut, never copied whole.
namespace ImportLimits {

// A cell longer than this is cut to it: far above any name or phone number, and above the
// longest message (2,000 bytes), so no merge value a message can carry is lost.
inline constexpr qsizetype kMaxCellChars = 2000;
// A text line (or a CSV record) longer than this is cut to it; the rest of it is skipped
// without being kept.
inline constexpr qsizetype kMaxLineChars = 64 * 1024;
// The characters of all rows that one import keeps; an import that reaches it ends there.
inline constexpr qsizetype kMaxImportChars = 64 * 1024 * 1024;
// The merge tab's columns: each makes a check box, two list entries and a grid column, so a
// sheet with a stray value at column XFD must not make 16,384 of them. 256 is the width of
// an Excel 97-2003 sheet (A to IV), so every .xls column fits, and more columns than a
// message of 2,000 bytes can carry tokens for in any real merge.
inline constexpr int kMaxMergeColumns = 256;

// Cuts text to the cell cap; true when it was longer.
inline bool CutToCell(QString& text)
{
    if (text.size() <= kMaxCellChars)
        return false;
    text.truncate(kMaxCellChars);
    return true;
}

} // namespace ImportLimits
