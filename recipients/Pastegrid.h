#pragma once

#include <QString>

// The grid of the clipboard paste as the paste fills it: row 0 is the title row ("이름" and
// "번호" in the columns of the column order), every row below holds one recipient in columns
// 0 and 1. Like a string grid it always keeps at least one row. The paste frame passes its
// own grid through this, the tests a plain table.
class PasteGrid
{
public:
    virtual ~PasteGrid() = default;

    virtual int RowCount() const = 0;
    // Fewer than one row leaves one row; new rows are blank.
    virtual void SetRowCount(int rows) = 0;
    virtual QString Cell(int row, int column) const = 0;
    virtual void SetCell(int row, int column, const QString& text) = 0;
};
