#include "recipients/Stringgridmodel.h"

#include <algorithm>

StringGridModel::StringGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::max(columns, 1))
{
    m_rows.append(Fitted({}));
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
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

QStringList StringGridModel::Fitted(QStringList row) const
{
    if (row.size() > m_columns)
        row.resize(m_columns);
    return row;
}

void StringGridModel::SetRowCount(int rows)
{
    rows = std::max(rows, 1);
    const int current = RowCount();
    if (rows > current) {
        beginInsertRows(QModelIndex(), current, rows - 1);
        m_rows.reserve(rows);
        const QStringList blank = Fitted({});
        for (int i = current; i < rows; ++i)
            m_rows.append(blank);
        endInsertRows();
    } else if (rows < current) {
        beginRemoveRows(QModelIndex(), rows, current - 1);
        m_rows.resize(rows);
        endRemoveRows();
    }
}

void StringGridModel::SetColumnCount(int columns)
{
    columns = std::max(columns, 1);
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    for (QStringList& row : m_rows)
        row = Fitted(std::move(row));
    endResetModel();
}

QString StringGridModel::Cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return {};
    return m_rows.at(row).value(column);
}

void StringGridModel::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return;
    QStringList& cells = m_rows[row];
    if (column >= cells.size()) {
        if (text.isEmpty())
            return; // the cell reads empty already
        cells.resize(column + 1);
    }
    cells[column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

void StringGridModel::SetRows(QList<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    for (QStringList& row : m_rows)
        row = Fitted(std::move(row));
    if (m_rows.isEmpty())
        m_rows.append(Fitted({}));
    endResetModel();
}

void StringGridModel::KeepRows(const std::vector<bool>& keep)
{
    beginResetModel();
    QList<QStringList> kept;
    kept.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (size_t(i) >= keep.size() || keep[size_t(i)])
            kept.append(std::move(m_rows[i]));
    m_rows = std::move(kept);
    if (m_rows.isEmpty())
        m_rows.append(Fitted({}));
    endResetModel();
}

void StringGridModel::ClearRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = Fitted({});
    emit dataChanged(index(row, 0), index(row, m_columns - 1));
}
