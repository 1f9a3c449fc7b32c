#pragma once

#include "Pastegrid.h"
#include "Textgrid.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The cells of a plain string grid (the paste grid, the merge grid): rows of texts, every
// cell editable in place. Like the grids the user knows, it always keeps at least one row
// and one column. Cells outside the grid read empty and take no text. The texts live in one
// text grid (see TextGrid): a merge sheet of a million rows costs no allocation per cell.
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
    int RowCount() const override { return m_rows.RowCount(); }
    void SetRowCount(int rows) override;
    QString Cell(int row, int column) const override;
    void SetCell(int row, int column, const QString& text) override;
    // The cell without a copy, valid until the grid next changes.
    QStringView CellView(int row, int column) const;

    int ColumnCount() const { return m_columns; }
    // Fewer than one column leaves one; the cells of removed columns are dropped.
    void SetColumnCount(int columns);
    // Replaces every row at once (each cut to the column count); none leaves one blank row.
    void SetRows(const QList<QStringList>& rows);
    void SetRows(TextGrid rows);
    // Keeps the rows whose flag is set, in their order, in one change (a flag missing for a
    // row keeps it); a grid left without rows keeps one blank row.
    void KeepRows(const std::vector<bool>& keep);
    void ClearRow(int row);

private:
    // Cut to the column count, and one blank row when none is left.
    void Fit();

    int m_columns;
    TextGrid m_rows;
};
