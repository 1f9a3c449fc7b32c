#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of a report list with a check box on every row (the address book's contacts, the
// opt-out numbers). Column 0 holds only the check box; columns 1, 2, ... show the row's
// values in order. A row may carry more values than there are columns: those stay hidden
// (the contact's or the opt-out entry's code).
class CheckListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // captions: the headers of columns 1, 2, ...; column 0 has none.
    explicit CheckListModel(const QStringList& captions, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetColumnAlignment(int column, Qt::Alignment alignment);

    void Clear();
    // New rows, unticked, behind the rows held.
    void AppendRows(const QList<QStringList>& rows);
    void AppendRow(const QStringList& values);
    // Removes the rows at these indexes (any order).
    void RemoveRows(QList<int> rows);

    // The row's value i (the value of column i + 1 for a shown one); empty past the end.
    QString Value(int row, int i) const;
    QStringList Values(int row) const;
    // Every row's values, in list order.
    QList<QStringList> AllValues() const;

    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    int CheckedCount() const;
    // The indexes of the ticked rows, first to last.
    QList<int> CheckedRows() const;

private:
    struct Row
    {
        QStringList values;
        bool checked = false;
    };

    QStringList m_captions;
    QList<Qt::Alignment> m_alignments;
    QList<Row> m_rows;
};
