#pragma once

#include "Sheetrowsource.h"
#include "XlsReader.h"

#include <QString>

#include <memory>

// The first sheet of an .xls workbook as the XLS kit's reader gives it (every text of the
// sheet, within the reader's own caps), to its last row and column that hold a value, the
// first columns only when fewer are wanted: blank cells far out (a formatted cell at IV65536)
// make no rows and no columns.
class XlsSheetRows : public SheetRowSource
{
public:
    // Null when the reader refuses the file; its reason goes to the log.
    static std::unique_ptr<XlsSheetRows> Open(const QString& fileName, int maxCells);
    bool NextRow(QList<QStringView>& cells) override;
    int ReportedRows() const override { return m_rowCount; }

private:
    explicit XlsSheetRows(int maxCells) : m_maxCells(maxCells) {}

    XlsKit::XlsFirstSheet m_sheet;
    int m_maxCells;
    int m_rowCount = 0;
    int m_next = 0;
};
