/*
 * A checkable list model whose rows each hold a string list and a tick. Column 0 carries only the
 * check state, and column n shows value n - 1. The view ticks a row through setData, which goes
 * through SetChecked, so every change of a tick emits dataChanged for that one cell. Rows are
 * added and removed only inside the matching begin/end calls so attached views stay in step. The
 * alignments are indexed by column, with column 0 included.
 */
#include "recipients/Checklistmodel.h"

#include <algorithm>
#include <functional>

CheckListModel::CheckListModel(const QStringList& captions, QObject* parent)
    : QAbstractTableModel(parent), m_captions(captions),
      m_alignments(captions.size() + 1, Qt::AlignLeft | Qt::AlignVCenter)
{
}

int CheckListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CheckListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_captions.size()) + 1;
}

QVariant CheckListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    if (index.column() == 0) {
        if (role == Qt::CheckStateRole)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // value() yields an empty string when the row holds fewer values than there are columns.
        return row.values.value(index.column() - 1);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_alignments.value(index.column()));
    default:
        return {};
    }
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the check state of column 0 is writable; any other cell or role is refused.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= m_rows.size())
        return false;
    // Only Qt::Checked ticks the row; a partial state counts as unticked.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant CheckListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Section 0, the check box column, has no header; section n shows caption n - 1.
    if (orientation != Qt::Horizontal || section <= 0 || section > m_captions.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_captions.at(section - 1);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignments.value(section));
    return {};
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void CheckListModel::SetColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= m_alignments.size())
        return;
    m_alignments[column] = alignment;
}

void CheckListModel::Clear()
{
    // Nothing is reset when the list is already empty, so views are not reset for no change.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CheckListModel::AppendRows(const QList<QStringList>& rows)
{
    if (rows.isEmpty())
        return;
    const int first = static_cast<int>(m_rows.size());
    // With 3 rows held and 2 appended, rows 3 to 4 are announced before they are added.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (const QStringList& values : rows)
        m_rows.append(Row{values, false});
    endInsertRows();
}

void CheckListModel::AppendRow(const QStringList& values)
{
    AppendRows({values});
}

void CheckListModel::RemoveRows(QList<int> rows)
{
    // From the bottom up, so the indexes still to go stay valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Duplicates are dropped after the sort, so a row is never removed twice; a second removal
    // would take out the row that moved into its place. For example, {2, 5, 2} becomes {5, 2}.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        // Indexes outside the list are skipped silently.
        if (row < 0 || row >= m_rows.size())
            continue;
        // Each row is removed with its own begin/end pair, since the indexes need not be
        // contiguous.
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}

QString CheckListModel::Value(int row, int i) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).values.value(i) : QString();
}

QStringList CheckListModel::Values(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).values : QStringList();
}

QList<QStringList> CheckListModel::AllValues() const
{
    QList<QStringList> all;
    all.reserve(m_rows.size());
    for (const Row& row : m_rows)
        all.append(row.values);
    return all;
}

bool CheckListModel::IsChecked(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).checked;
}

void CheckListModel::SetChecked(int row, bool checked)
{
    // An unchanged tick returns without emitting dataChanged.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).checked == checked)
        return;
    m_rows[row].checked = checked;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void CheckListModel::SetAllChecked(bool checked)
{
    if (m_rows.isEmpty())
        return;
    for (Row& row : m_rows)
        row.checked = checked;
    // One dataChanged signal spans column 0 of every row. It is emitted even when no tick actually
    // changed.
    emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
}

int CheckListModel::CheckedCount() const
{
    return static_cast<int>(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row& r) { return r.checked; }));
}

QList<int> CheckListModel::CheckedRows() const
{
    QList<int> rows;
    // The indexes come out in ascending order because the scan runs from the first row to the
    // last.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).checked)
            rows.append(i);
    return rows;
}
