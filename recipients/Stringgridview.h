#pragma once

#include <QTableView>

// A plain string grid as the paste and merge frames show theirs: no headers, rows of 22
// pixels, bold black texts centred in their cells, every cell editable in place, and the
// mouse wheel moving the current row by the frame's page arithmetic.
class StringGridView : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 22;

    // page: the rows of one wheel page; columnWidth: the width of every column that
    // widths does not name (widths: the first columns' own widths).
    StringGridView(int page, int columnWidth, QList<int> widths = {}, QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

    // The first row on screen.
    int TopRow() const;
    // Closes an open editor without storing its text: the rows are about to change.
    void DiscardEditor();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void WidenColumns();

    int m_page;
    int m_columnWidth;
    QList<int> m_widths;
};
