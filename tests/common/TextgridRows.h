#pragma once

// A text grid as the list of rows it reads as, none ending with an empty cell (a cell written
// empty stays held, and reads as none).

#include "Textgrid.h"

#include <QList>
#include <QStringList>

inline QList<QStringList> TrimmedRows(QList<QStringList> rows)
{
    for (QStringList& row : rows)
        while (!row.isEmpty() && row.constLast().isEmpty())
            row.removeLast();
    return rows;
}

inline QList<QStringList> RowsOf(const TextGrid& grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.CellCount(r); ++c)
            row.append(grid.View(r, c).toString());
        rows.append(row);
    }
    return TrimmedRows(rows);
}
