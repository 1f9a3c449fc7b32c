#pragma once

#include "recipients/Pastegrid.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The cells of a plain string grid (the paste grid, the merge grid): rows of texts, every
// cell editable in place. Like the grids the user knows, it always keeps at least one row
// and one column. Cells outside the grid read empty and take no text. A row holds its cells
// only up to the last one written: the cells after it read empty and cost nothing, so a wide
// grid of empty rows takes no memory for them.
class StringGridModel : public QAbstractTableModel, public PasteGrid
{
    Q_OBJECT

public:
    explicit StringGridModel(int columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // PasteGrid
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    void SetRowCount(int rows) override;
    QString Cell(int row, int column) const override;
    void SetCell(int row, int column, const QString& text) override;

    int ColumnCount() const { return m_columns; }
    // Fewer than one column leaves one; the cells of removed columns are dropped.
    void SetColumnCount(int columns);
    // Replaces every row at once (each cut to the column count); none leaves one blank row.
    void SetRows(QList<QStringList> rows);
    // Keeps the rows whose flag is set, in their order, in one change (a flag missing for a
    // row keeps it); a grid left without rows keeps one blank row.
    void KeepRows(const std::vector<bool>& keep);
    void ClearRow(int row);

private:
    QStringList Fitted(QStringList row) const;

    int m_columns;
    QList<QStringList> m_rows;
};
