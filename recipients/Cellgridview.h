#pragma once

#include <QTableView>

class QPainter;
class QStyleOptionViewItem;

// What the recipient grids share: no headers, rows of 22 pixels moved one whole row at a
// time, one cell selected, bold texts centred in their cells, and an editor that can be
// dropped before the rows change under it.
class CellGridView : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 22;

    // The first row on screen.
    int TopRow() const;
    // Closes an open editor without storing its text: the rows are about to change.
    void DiscardEditor();

    // A cell's text in bold, centred, in the colour given, on the highlight colour when the
    // cell is selected.
    static void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
                          const QColor& colour);

signals:
    // An in-place edit ended, whichever way (a text may have changed).
    void EditFinished();

protected:
    explicit CellGridView(QWidget* parent);
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};
