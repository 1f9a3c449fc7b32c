#pragma once

#include "recipients/Cellgridview.h"

#include <functional>

// The address grid as the user sees it: four columns without headers, in-place editing of
// the name and the phone, bold centred texts (grey source, red delete mark). It asks its
// frame before the current cell moves (the frame may refuse and delete the row instead)
// and reports clicks, Enter and wheel turns to the frame, which owns the grid's rules.
class AddressGridView : public CellGridView
{
    Q_OBJECT

public:
    // (column, row, may select): the frame's say before a cell becomes current.
    using SelectCellHook = std::function<void(int column, int row, bool& canSelect)>;
    // (column, row, text): the text the editor starts with.
    using EditTextHook = std::function<void(int column, int row, QString& text)>;
    // Wheel turn: true when the frame moved the grid itself.
    using WheelHook = std::function<bool(bool down)>;

    explicit AddressGridView(QWidget* parent = nullptr);
    // Also sets the designed column widths.
    void setModel(QAbstractItemModel* model) override;

    void SetSelectCellHook(SelectCellHook hook) { m_selectCell = std::move(hook); }
    void SetEditTextHook(EditTextHook hook) { m_editText = std::move(hook); }
    void SetWheelHook(WheelHook hook) { m_wheel = std::move(hook); }

    void SetTopRow(int row);
    // Moves the current cell as the grid's own Row property does: through the frame's say.
    void SetCurrentCell(int row, int column);

    QString EditTextFor(int column, int row, const QString& text) const;

signals:
    void GridClicked();
    // Enter on the grid or in its editor (after the edit was stored).
    void EnterPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool MaySelect(const QModelIndex& index) const;

    SelectCellHook m_selectCell;
    EditTextHook m_editText;
    WheelHook m_wheel;
};
