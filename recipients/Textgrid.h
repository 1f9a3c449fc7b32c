#pragma once

#include "Textpool.h"

#include <QList>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <vector>

// Rows of texts as a string grid holds them, every text in one pool and every cell a place in
// it: a grid of a million rows costs three allocations, not one per cell. A row holds its
// cells only up to the last one written; the cells after it read empty and cost nothing, so
// a wide grid of empty rows takes no memory for them. Views handed out stay valid until the
// grid next changes.
class TextGrid
{
public:
    int RowCount() const { return int(m_rows.size()); }
    // The cells a row holds (its cells after them read empty).
    int CellCount(int row) const;
    // Empty for a cell the row does not hold and outside the grid.
    QStringView View(int row, int column) const;

    // Appends a row of these cells, none after the last that holds something.
    void AppendRow(const QList<QStringView>& cells);
    void AppendRow(const QStringList& cells);
    // Appends blank rows, or drops the rows from `rows` on.
    void Resize(int rows);
    void RemoveLastRow() { Resize(RowCount() - 1); }
    // Writes a cell inside the grid; writing an empty text after a row's last cell changes
    // nothing.
    void Set(int row, int column, QStringView text);
    // Every row holds no more than `columns` cells.
    void CutColumns(int columns);
    // Keeps the rows whose flag is set, in their order (a flag missing for a row keeps it).
    void KeepRows(const std::vector<bool>& keep);
    void ClearRow(int row);
    // Room for that many rows like the rows held so far (their cells and characters) without
    // moving, so that a large sheet is not copied at every doubling; room never written to
    // costs the process no memory. Characters no more than `mostCharacters`.
    void ReserveLike(qsizetype rows, qsizetype mostCharacters);

private:
    // 32-bit places keep a cell at eight bytes; compaction keeps the pool below 2^32
    // characters (8 GB of text, beyond any memory the grid could have).
    struct Cell
    {
        quint32 at = 0;
        quint32 size = 0;
    };
    struct Row
    {
        quint32 first = 0; // index of the row's first cell
        quint32 count = 0;
    };

    Cell Stored(QStringView text);
    void DropCells(const Row& row);
    // Gives the row room for `count` cells at the end of the cell list (the old ones become
    // garbage).
    void Widen(Row& row, quint32 count);
    void AppendCells(const QStringView* cells, qsizetype count);
    // Copies the cells and texts still in use into fresh storage when garbage is most of it.
    void CompactIfWasteful();
    void Compact();

    TextPool m_text;
    std::vector<Cell> m_cells;
    std::vector<Row> m_rows;
    qsizetype m_cellGarbage = 0;
};
