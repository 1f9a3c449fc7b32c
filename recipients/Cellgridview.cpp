/*
 * A table view for the recipient grids with hidden headers, fixed rows stepped one whole row at a
 * time and single-cell selection; it can drop an open editor without storing its text, signals
 * every ended edit, and paints a cell's text bold and centred.
 */
#include "recipients/Cellgridview.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionViewItem>

CellGridView::CellGridView(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A fixed section size keeps every row at kRowHeight, so per-item scrolling always moves by
    // exactly one row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

int CellGridView::TopRow() const
{
    const int row = rowAt(0);
    // rowAt gives -1 when no row lies at the top edge (an empty model), which is reported as row
    // 0.
    return row < 0 ? 0 : row;
}

void CellGridView::DiscardEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void CellGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    emit EditFinished();
}

void CellGridView::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
                             const QColor& colour)
{
    // The painter's state is saved and restored so the font and pen set here do not carry over to
    // the next cell.
    painter->save();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(option.rect, Qt::AlignCenter, text);
    painter->restore();
}
