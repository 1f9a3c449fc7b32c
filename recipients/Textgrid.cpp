/*
 * Keeps a grid of texts in three flat stores: a TextPool of characters, a list of Cell places into
 * it, and a list of Row ranges over those cells. Writes go to the ends of the stores, while
 * removed or rewritten cells and texts are only counted as garbage. The changes that can leave
 * garbage end with CompactIfWasteful, which rebuilds both stores through Compact once garbage
 * outweighs what is in use. Every place is 32-bit, so Stored, AppendCells and Set compact once and
 * then throw std::length_error if the new text or cells would still pass kMostPlaces.
 */
#include "Textgrid.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// The largest place or count that a quint32 Cell or Row field can hold; pool characters and cell
// counts are kept at or below it.
constexpr qsizetype kMostPlaces = std::numeric_limits<quint32>::max();
// Below this many dropped cells a compaction costs more than it returns.
constexpr qsizetype kLeastCellGarbage = 16 * 1024;

// Trims trailing empty cells: {"a", "", "b", "", ""} gives 3 and an all-empty row gives 0, so a
// stored row never ends in empty cells.
qsizetype ValueCount(const QStringView* cells, qsizetype count)
{
    while (count > 0 && cells[count - 1].isEmpty())
        --count;
    return count;
}

} // namespace

int TextGrid::CellCount(int row) const
{
    return row < 0 || row >= RowCount() ? 0 : int(m_rows[size_t(row)].count);
}

QStringView TextGrid::View(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0)
        return {};
    const Row& cells = m_rows[size_t(row)];
    if (quint32(column) >= cells.count)
        return {};
    const Cell& cell = m_cells[size_t(cells.first) + size_t(column)];
    return m_text.View({cell.at, cell.size});
}

TextGrid::Cell TextGrid::Stored(QStringView text)
{
    // A view of this grid's own texts would not survive the pool's growth: it is copied first.
    const QStringView pool = m_text.View({0, m_text.Size()});
    if (!text.isEmpty() && text.utf16() >= pool.utf16() && text.utf16() < pool.utf16() + pool.size())
        return Stored(QStringView(text.toString()));
    // Compacting first may free enough places from dropped text; only if it does not is the grid
    // full.
    if (m_text.Size() + text.size() > kMostPlaces) {
        Compact();
        if (m_text.Size() + text.size() > kMostPlaces)
            throw std::length_error("TextGrid: more text than a grid holds");
    }
    const TextPool::Span span = m_text.Add(text);
    return {quint32(span.at), quint32(span.size)};
}

void TextGrid::AppendCells(const QStringView* cells, qsizetype count)
{
    count = ValueCount(cells, count);
    if (qsizetype(m_cells.size()) + count > kMostPlaces) {
        Compact();
        if (qsizetype(m_cells.size()) + count > kMostPlaces)
            throw std::length_error("TextGrid: more cells than a grid holds");
    }
    // The row's cells start at the current end of the cell list and stay contiguous; a row of zero
    // cells still records that position.
    Row row{quint32(m_cells.size()), quint32(count)};
    for (qsizetype i = 0; i < count; ++i) {
        const Cell cell = Stored(cells[i]);
        m_cells.push_back(cell);
    }
    m_rows.push_back(row);
}

void TextGrid::AppendRow(const QList<QStringView>& cells) { AppendCells(cells.constData(), cells.size()); }

void TextGrid::AppendRow(const QStringList& cells)
{
    QList<QStringView> views(cells.begin(), cells.end());
    AppendRow(views);
}

void TextGrid::DropCells(const Row& row)
{
    for (quint32 i = 0; i < row.count; ++i) {
        const Cell& cell = m_cells[size_t(row.first) + i];
        m_text.Drop({cell.at, cell.size});
    }
    m_cellGarbage += row.count;
}

void TextGrid::Resize(int rows)
{
    rows = std::max(rows, 0);
    if (rows >= RowCount()) {
        // New rows hold no cells and point at the current end of the cell list.
        m_rows.resize(size_t(rows), Row{quint32(m_cells.size()), 0});
        return;
    }
    // The cut rows' cells and texts become garbage, reclaimed only when CompactIfWasteful finds
    // enough of it.
    for (size_t r = size_t(rows); r < m_rows.size(); ++r)
        DropCells(m_rows[r]);
    m_rows.resize(size_t(rows));
    CompactIfWasteful();
}

void TextGrid::Widen(Row& row, quint32 count)
{
    // The row at the end of the cell list grows where it is.
    if (size_t(row.first) + row.count == m_cells.size()) {
        m_cells.resize(size_t(row.first) + count);
        row.count = count;
        return;
    }
    const size_t first = m_cells.size();
    m_cells.resize(first + count);
    // A row elsewhere is copied to the end and its old cells count as garbage; added cells are
    // value-initialised to {0, 0} and read empty. For example, a row of 2 cells at 10 widened to 5
    // moves to the end and leaves 2 garbage cells.
    std::copy_n(m_cells.begin() + row.first, row.count, m_cells.begin() + qsizetype(first));
    m_cellGarbage += row.count;
    row = {quint32(first), count};
}

void TextGrid::Set(int row, int column, QStringView text)
{
    if (row < 0 || row >= RowCount() || column < 0)
        return;
    if (quint32(column) >= m_rows[size_t(row)].count) {
        if (text.isEmpty())
            return; // the cell reads empty already
        // Writing past the row can add up to column + 1 cells at the end, so room is checked, with
        // one compaction, before anything changes.
        if (qsizetype(m_cells.size()) + column + 1 > kMostPlaces)
            Compact();
        if (qsizetype(m_cells.size()) + column + 1 > kMostPlaces)
            throw std::length_error("TextGrid: more cells than a grid holds");
    }
    // Storing the text may compact the grid: the row's place is looked up after it.
    const Cell stored = Stored(text);
    Row& cells = m_rows[size_t(row)];
    if (quint32(column) >= cells.count)
        Widen(cells, quint32(column) + 1);
    Cell& cell = m_cells[size_t(cells.first) + size_t(column)];
    // The old text, or an empty span for a cell just added, becomes garbage.
    m_text.Drop({cell.at, cell.size});
    cell = stored;
    CompactIfWasteful();
}

void TextGrid::CutColumns(int columns)
{
    const quint32 most = quint32(std::max(columns, 0));
    for (Row& row : m_rows) {
        if (row.count <= most)
            continue;
        // The cells past the cut stay in the cell list as garbage until the next compaction.
        DropCells({row.first + most, row.count - most});
        row.count = most;
    }
    CompactIfWasteful();
}

void TextGrid::KeepRows(const std::vector<bool>& keep)
{
    size_t kept = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        // Kept rows move down in place, keeping their order; since kept never passes r, no row is
        // overwritten before it is read.
        if (r >= keep.size() || keep[r])
            m_rows[kept++] = m_rows[r];
        else
            DropCells(m_rows[r]);
    }
    m_rows.resize(kept);
    CompactIfWasteful();
}

void TextGrid::ClearRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    Row& cells = m_rows[size_t(row)];
    DropCells(cells);
    cells.count = 0;
    CompactIfWasteful();
}

void TextGrid::ReserveLike(qsizetype rows, qsizetype mostCharacters)
{
    if (m_rows.empty() || rows <= RowCount())
        return;
    // Scales the present use: 1,000 rows with 5,000 cells, reserved for 100,000 rows, reserve
    // 500,000 cells; with no rows there is nothing to scale from.
    const double scale = double(rows) / double(RowCount());
    m_rows.reserve(size_t(rows));
    m_cells.reserve(size_t(std::min<double>(double(m_cells.size()) * scale, double(kMostPlaces))));
    m_text.Reserve(qsizetype(std::min<double>(double(m_text.Size()) * scale, double(mostCharacters))));
}

void TextGrid::CompactIfWasteful()
{
    // For example, 40,000 cells of which 20,000 are garbage do not trigger compaction, because
    // garbage must be more than half.
    const bool cellsWasted =
        m_cellGarbage >= kLeastCellGarbage && m_cellGarbage * 2 > qsizetype(m_cells.size());
    if (cellsWasted || m_text.WantsCompaction())
        Compact();
}

void TextGrid::Compact()
{
    TextPool text;
    text.Reserve(m_text.InUse());
    std::vector<Cell> cells;
    cells.reserve(m_cells.size() - size_t(m_cellGarbage));
    // Walking rows in order lays each row's cells out contiguously and leaves behind every cell
    // and character no row refers to, including those left by Widen and CutColumns.
    for (Row& row : m_rows) {
        const quint32 first = quint32(cells.size());
        for (quint32 i = 0; i < row.count; ++i) {
            const Cell& cell = m_cells[size_t(row.first) + i];
            const TextPool::Span span = text.Add(m_text.View({cell.at, cell.size}));
            cells.push_back({quint32(span.at), quint32(span.size)});
        }
        row.first = first;
    }
    // Old cell places refer to the old pool, so both stores are replaced together and the garbage
    // count restarts at zero.
    m_text = std::move(text);
    m_cells = std::move(cells);
    m_cellGarbage = 0;
}
