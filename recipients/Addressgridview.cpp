/*
 * Shows the address model in a fixed-width grid and routes the grid's decisions to hooks the frame
 * sets. A mouse press, a keyboard move and SetCurrentCell all ask MaySelect first, which defers to
 * the select hook and allows the move when none is set. The delegate paints each cell through
 * CellGridView::PaintCell in its column's colour and fills a new editor once from the edit-text
 * hook. Enter, whether pressed on the grid or confirmed in an editor, left clicks and wheel turns
 * are passed on as signals or hook calls.
 */
#include "recipients/Addressgridview.h"

#include "recipients/Addressgridmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// Widths in pixels, in Column order; they sum to 540.
constexpr int kColumnWidths[AddressGridModel::kColumns] = {174, 203, 81, 82};
// Property set on a line edit once its start text was given.
const char* const kEditorStarted = "quillonEditorStarted";

// Bold texts centred in their cells: black name and phone, grey source, red delete mark.
// The editor of a cell starts with the text the frame allows.
class AddressGridDelegate : public QStyledItemDelegate
{
public:
    explicit AddressGridDelegate(AddressGridView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CellGridView::PaintCell(painter, option, index.data(Qt::DisplayRole).toString(),
                                TextColour(index.column(), option.palette));
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        // Later model changes while the editor is open must not ask again.
        if (edit->property(kEditorStarted).toBool())
            return;
        edit->setProperty(kEditorStarted, true);
        // The flag lives on the editor, so each newly opened editor asks the hook again.
        edit->setText(m_view->EditTextFor(index.column(), index.row(), index.data(Qt::EditRole).toString()));
    }

private:
    static QColor TextColour(int column, const QPalette& palette)
    {
        switch (column) {
        case AddressGridModel::SourceColumn: return palette.color(QPalette::Disabled, QPalette::Text);
        case AddressGridModel::DeleteColumn: return Qt::red;
        default: return Qt::black;
        }
    }

    AddressGridView* m_view;
};

} // namespace

AddressGridView::AddressGridView(QWidget* parent) : CellGridView(parent)
{
    setItemDelegate(new AddressGridDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(true);
    // CurrentChanged opens an editor as soon as a cell becomes current; the model's flags keep
    // that to the name and phone columns.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
}

QString AddressGridView::EditTextFor(int column, int row, const QString& text) const
{
    QString start = text;
    // Without a hook the editor starts with the cell's own text.
    if (m_editText)
        m_editText(column, row, start);
    return start;
}

void AddressGridView::SetTopRow(int row)
{
    verticalScrollBar()->setValue(row);
}

void AddressGridView::SetCurrentCell(int row, int column)
{
    if (!model())
        return;
    const QModelIndex target = model()->index(row, column);
    // A cell out of range gives an invalid index and is ignored.
    if (target.isValid() && MaySelect(target))
        setCurrentIndex(target);
}

bool AddressGridView::MaySelect(const QModelIndex& index) const
{
    bool canSelect = true;
    // With no hook every cell may be selected.
    if (m_selectCell)
        m_selectCell(index.column(), index.row(), canSelect);
    return canSelect;
}

void AddressGridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    // A left press on another cell the frame refuses is swallowed, so neither the current cell nor
    // the selection moves; presses on the current cell or with other buttons go through.
    if (event->button() == Qt::LeftButton && target.isValid() && target != currentIndex() && !MaySelect(target)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void AddressGridView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    // Emitted after the base handling, so the click's selection and any edit it started have
    // already happened.
    if (event->button() == Qt::LeftButton)
        emit GridClicked();
}

void AddressGridView::keyPressEvent(QKeyEvent* event)
{
    // Both Return keys are taken from the base view, which never sees them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit EnterPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void AddressGridView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A negative vertical delta is a turn down; a horizontal-only turn, no hook or a false from
    // the hook scrolls the usual way.
    if (delta != 0 && m_wheel && m_wheel(delta < 0)) {
        event->accept();
        return;
    }
    QTableView::wheelEvent(event);
}

QModelIndex AddressGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // A refused keyboard move returns the current index, so the cursor stays put.
    if (next.isValid() && next != currentIndex() && !MaySelect(next))
        return currentIndex();
    return next;
}

// The delegate ends an edit with SubmitModelCache exactly when Enter confirmed it.
void AddressGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base call comes first so that the edit is in the model before the frame hears of Enter.
    CellGridView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        emit EnterPressed();
}

void AddressGridView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Set after the base call, so that the header has a section for each column to size.
    for (int column = 0; column < AddressGridModel::kColumns; ++column)
        setColumnWidth(column, kColumnWidths[column]);
}
