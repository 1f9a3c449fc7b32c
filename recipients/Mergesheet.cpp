// The merge send's workbook read into a value: the titles, the data rows the balance pays for
// and what its message notes. The merge frame makes its controls of it.
#include "Mergesheet.h"

#include "Eventpump.h"
#include "Importlimits.h"
#include "Sheetrowsource.h"
#include "Texttrim.h"

#include <algorithm>

namespace {

// The cells of a row as the grid holds them: each trimmed, no more than there are columns,
// and none after the last that holds something (the grid reads the cells a row lacks as
// empty, so a sheet of empty cells costs nothing).
QStringList FittedCells(const QStringList& cells, int count)
{
    qsizetype size = std::min<qsizetype>(cells.size(), count);
    QStringList fitted;
    fitted.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        fitted.append(TrimBlanks(cells.at(i)));
    while (!fitted.isEmpty() && fitted.constLast().isEmpty())
        fitted.removeLast();
    return fitted;
}

} // namespace

MergeSheet MergeSheet::Read(SheetRowSource& source, int cap, EventPump& pump)
{
    MergeSheet sheet;
    QList<QStringView> cells;
    if (!source.NextRow(cells)) {
        sheet.problem = Problem::NoRows;
        return sheet;
    }
    sheet.titles = CellTexts(cells);
    // The title row and as many data rows as the balance pays for are kept; the rest is
    // only counted, so that the rows can be held against the count the reader reports. A
    // row that holds nothing is no recipient: it keeps its place without costing a message
    // (a stray value far down must not make the balance look short).
    const qint64 paid = std::max(cap, 0);
    qsizetype held = sheet.titles.join(QString()).size();
    int read = 1;
    qint64 recipients = 0;
    while (source.NextRow(cells)) {
        pump.Row();
        ++read;
        const bool holdsSomething =
            std::any_of(cells.begin(), cells.end(), [](QStringView cell) { return !TrimBlanks(cell).isEmpty(); });
        if (sheet.balanceShort || (holdsSomething && recipients == paid)) {
            sheet.balanceShort = true;
            continue;
        }
        recipients += holdsSomething;
        if (held >= ImportLimits::kMaxImportChars) {
            sheet.notes.full = true;
            break;
        }
        sheet.rows.append(CellTexts(cells));
        for (QStringView cell : std::as_const(cells))
            held += cell.size();
    }
    sheet.reportedRows = source.ReportedRows();
    sheet.readRows = read;
    if (!sheet.notes.full && read != sheet.reportedRows) {
        sheet.problem = Problem::RowsMismatch;
        return sheet;
    }
    // Empty rows after the last one that holds something are no recipients.
    while (!sheet.rows.isEmpty() && FittedCells(sheet.rows.constLast(), ImportLimits::kMaxMergeColumns).isEmpty())
        sheet.rows.removeLast();
    sheet.notes.valueColumns = source.ValueColumns();
    sheet.notes.cutRows = source.CutRows();
    sheet.notes.replaced = source.ReplacedCount();
    sheet.columnCount = std::max(std::min(sheet.notes.valueColumns, ImportLimits::kMaxMergeColumns), 1);
    sheet.notes.keptColumns = sheet.columnCount;
    sheet.titles = FittedCells(sheet.titles, sheet.columnCount);
    for (QStringList& row : sheet.rows)
        row = FittedCells(row, sheet.columnCount);
    return sheet;
}

QList<QStringList> MergeSheet::TakeGridRows()
{
    QList<QStringList> grid;
    grid.reserve(rows.size() + 1);
    grid.append(titles);
    for (QStringList& row : rows)
        grid.append(std::move(row));
    rows.clear();
    return grid;
}
