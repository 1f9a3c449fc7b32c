/*
 * A Qt table model over a TextGrid of strings with a set column count. It always keeps at least
 * one row and one column. Views read and edit cells through data and setData, while the program
 * resizes, replaces, filters and clears rows through its own methods. Each of those methods wraps
 * the change in the matching begin/end calls or a dataChanged signal, so attached views stay in
 * step. A cell a row does not store reads as empty and is stored only when it is given text.
 */
#include "Stringgridmodel.h"

#include <algorithm>

StringGridModel::StringGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::max(columns, 1))
{
    // Starts with one empty row, the same floor that Fit and SetRowCount keep.
    m_rows.Resize(1);
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : RowCount();
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    // Display and edit both show the same text; every other role gives an empty variant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Cell(index.row(), index.column());
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    SetCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void StringGridModel::Fit()
{
    // Drops cells past m_columns and gives back a single empty row when the new grid has none.
    // Callers run it between beginResetModel and endResetModel.
    m_rows.CutColumns(m_columns);
    if (m_rows.RowCount() == 0)
        m_rows.Resize(1);
}

void StringGridModel::SetRowCount(int rows)
{
    // Never fewer than one row; asking for the current count changes nothing and sends no signal.
    rows = std::max(rows, 1);
    const int current = RowCount();
    if (rows > current) {
        beginInsertRows(QModelIndex(), current, rows - 1);
        m_rows.Resize(rows);
        endInsertRows();
    } else if (rows < current) {
        beginRemoveRows(QModelIndex(), rows, current - 1);
        m_rows.Resize(rows);
        endRemoveRows();
    }
}

void StringGridModel::SetColumnCount(int columns)
{
    columns = std::max(columns, 1);
    if (columns == m_columns)
        return;
    // A change of width resets the whole model, and the cells past the new count are dropped.
    beginResetModel();
    m_columns = columns;
    m_rows.CutColumns(m_columns);
    endResetModel();
}

QStringView StringGridModel::CellView(int row, int column) const
{
    // A column at or beyond m_columns reads as empty instead of reaching the grid.
    return column < m_columns ? m_rows.View(row, column) : QStringView();
}

QString StringGridModel::Cell(int row, int column) const { return CellView(row, column).toString(); }

void StringGridModel::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= m_columns)
        return;
    // Storing an empty text past the row's stored cells would only grow the row, so it is skipped
    // without a signal.
    if (column >= m_rows.CellCount(row) && text.isEmpty())
        return; // the cell reads empty already
    m_rows.Set(row, column, text);
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

void StringGridModel::SetRows(const QList<QStringList>& rows)
{
    TextGrid grid;
    for (const QStringList& row : rows)
        grid.AppendRow(row);
    SetRows(std::move(grid));
}

void StringGridModel::SetRows(TextGrid rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    Fit();
    endResetModel();
}

void StringGridModel::KeepRows(const std::vector<bool>& keep)
{
    beginResetModel();
    m_rows.KeepRows(keep);
    Fit();
    endResetModel();
}

void StringGridModel::ClearRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    m_rows.ClearRow(row);
    // The whole row, from the first column to the last, is reported changed.
    emit dataChanged(index(row, 0), index(row, m_columns - 1));
}
