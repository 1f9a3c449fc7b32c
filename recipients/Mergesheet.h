#pragma once

#include "Importsummary.h"
#include "Textgrid.h"

#include <QList>
#include <QString>
#include <QStringList>

class EventPump;
class SheetRowSource;

// A workbook of the merge send as read, for the merge frame to turn into its column boxes,
// receiver list and grid: its columns (to the last one that holds a value in any row, titles
// included, and no further than the merge's cap), the titles of its first row and the data
// rows the balance pays for, every cell trimmed and every row ending with its last cell that
// holds something (the grid reads the cells a row lacks as empty).
struct MergeSheet
{
    // Why a sheet gave nothing to merge.
    enum class Problem {
        None,
        NoRows,       // not a single row
        RowsMismatch, // the rows read differ from the count the reader reports (through Excel,
                      // cells holding line breaks come out as extra lines)
    };

    Problem problem = Problem::None;
    int columnCount = 1; // at least one
    QStringList titles;
    // The grid as the merge tab shows it: the titles, then the data rows.
    TextGrid grid;
    // More rows hold a recipient than the balance pays for: those after it were left out.
    bool balanceShort = false;
    ImportNotes notes;
    int reportedRows = 0; // the sheet's rows as its reader reports them
    int readRows = 0;     // the rows read, the title row included

    // Reads the sheet: the title row, then as many data rows as the balance pays for (cap
    // messages); a row that holds nothing keeps its place without costing a message.
    static MergeSheet Read(SheetRowSource& source, int cap, EventPump& pump);

    // The grid, which leaves the sheet.
    TextGrid TakeGrid();
};
