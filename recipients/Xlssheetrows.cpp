/*
 * Reads the whole first sheet once in Open, then hands out its rows one call at a time as views of
 * that sheet's texts.
 */
#include "Xlssheetrows.h"

#include "CodeSite.h"
#include "Importlimits.h"

std::unique_ptr<XlsSheetRows> XlsSheetRows::Open(const QString& fileName, int maxCells)
{
    std::unique_ptr<XlsSheetRows> rows(new XlsSheetRows(maxCells));
    QString error;
    if (!XlsKit::XlsReader::ReadFile(fileName, &rows->m_sheet, &error)) {
        CodeSite::SendError(QStringLiteral("CExcelUtil::PrePareExcel ") + error);
        return nullptr;
    }
    rows->m_rowCount = rows->m_sheet.ValueRowCount();
    rows->m_columnCount = rows->m_valueColumns = rows->m_sheet.ValueColumnCount();
    return rows;
}

bool XlsSheetRows::NextRow(QList<QStringView>& cells)
{
    cells.clear();
    if (m_next >= m_rowCount)
        return false;
    const int index = m_next++;
    int columns = m_sheet.RowValueCount(index);
    // When maxCells is positive, cells past it are left out; each kept cell is cut to
    // kMaxCellChars, and a row with any cut cell adds one to m_cutRows.
    if (m_maxCells > 0)
        columns = std::min(columns, m_maxCells);
    bool cut = false;
    for (int c = 0; c < columns; ++c) {
        const QStringView text = m_sheet.CellView(index, c);
        cut |= text.size() > ImportLimits::kMaxCellChars;
        cells.append(text.left(ImportLimits::kMaxCellChars));
    }
    m_cutRows += cut;
    return true;
}
