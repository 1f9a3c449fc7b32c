/*
 * Draws, sizes and scrolls a plain string grid. A delegate paints every cell through
 * CellGridView::PaintCell in black. setModel sizes the columns at once and again after each reset
 * or column insertion of the model. The wheel moves the view's top row and current cell together
 * by the frame's page, and falls back to the table's own scrolling when GridWheel gives no move.
 */
#include "recipients/Stringgridview.h"

#include "recipients/Gridwheel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// Bold black texts centred in their cells, on the highlight colour when selected.
class StringGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CellGridView::PaintCell(painter, option, index.data(Qt::DisplayRole).toString(), Qt::black);
    }
};

} // namespace

StringGridView::StringGridView(int page, int columnWidth, QList<int> widths, QWidget* parent)
    : CellGridView(parent), m_page(std::max(page, 1)), m_columnWidth(columnWidth), m_widths(std::move(widths))
{
    setItemDelegate(new StringGridDelegate(this));
    horizontalHeader()->setDefaultSectionSize(columnWidth);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
}

void StringGridView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    WidenColumns();
    if (model) {
        // A reset may bring columns of its own: they get the grid's width too.
        connect(model, &QAbstractItemModel::modelReset, this, &StringGridView::WidenColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this, &StringGridView::WidenColumns);
    }
}

void StringGridView::WidenColumns()
{
    if (!model())
        return;
    // Columns past the widths list take m_columnWidth: with widths {120} and a column width of 80,
    // column 0 gets 120 and every later column 80.
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnWidth(column, m_widths.value(column, m_columnWidth));
}

void StringGridView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0 && model()) {
        const QModelIndex current = currentIndex();
        // Without a current cell the move is reckoned from row 0 and lands in column 0.
        const int row = current.isValid() ? current.row() : 0;
        const auto move = delta < 0 ? GridWheel::Down(TopRow(), row, model()->rowCount(), m_page)
                                    : GridWheel::Up(TopRow(), row, m_page);
        // When GridWheel gives no move, the event falls through to QTableView's own wheel handling
        // below.
        if (move) {
            verticalScrollBar()->setValue(move->top);
            setCurrentIndex(model()->index(move->row, current.isValid() ? current.column() : 0));
            event->accept();
            return;
        }
    }
    QTableView::wheelEvent(event);
}
