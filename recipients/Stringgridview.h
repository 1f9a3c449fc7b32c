#pragma once

#include "recipients/Cellgridview.h"

// A plain string grid as the paste and merge frames show theirs: no headers, rows of 22
// pixels, bold black texts centred in their cells, every cell editable in place, and the
// mouse wheel moving the current row by the frame's page arithmetic.
class StringGridView : public CellGridView
{
    Q_OBJECT

public:
    // page: the rows of one wheel page; columnWidth: the width of every column that
    // widths does not name (widths: the first columns' own widths).
    StringGridView(int page, int columnWidth, QList<int> widths = {}, QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void WidenColumns();

    int m_page;
    int m_columnWidth;
    QList<int> m_widths;
};
