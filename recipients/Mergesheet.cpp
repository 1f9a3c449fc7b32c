// The merge send's workbook read into a value: the titles, the data rows the balance pays for
// and what its message notes. The merge frame makes its controls of it.
#include "Mergesheet.h"

#include "Eventpump.h"
#include "Importlimits.h"
#include "Sheetrowsource.h"
#include "Texttrim.h"

#include <algorithm>

namespace {

// After this many rows the grid makes room for the rows the rest of the sheet will likely
// give (a tenth more than the source expects).
constexpr int kRowsBeforeReserve = 2048;

// The characters of the cells as read, before they are trimmed: what the import's cap counts.
qsizetype Characters(const QList<QStringView>& cells)
{
    qsizetype characters = 0;
    for (QStringView cell : cells)
        characters += cell.size();
    return characters;
}

// The cells of a row as the grid holds them: each trimmed, and no more than the merge takes
// (the grid keeps none after the last that holds something, so a sheet of empty cells costs
// nothing); true when one holds something.
bool Fit(QList<QStringView>& cells)
{
    if (cells.size() > ImportLimits::kMaxMergeColumns)
        cells.resize(ImportLimits::kMaxMergeColumns);
    bool holdsSomething = false;
    for (QStringView& cell : cells) {
        cell = TrimBlanks(cell);
        holdsSomething |= !cell.isEmpty();
    }
    return holdsSomething;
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
    qsizetype held = Characters(cells);
    Fit(cells);
    sheet.grid.AppendRow(cells);
    // The title row and as many data rows as the balance pays for are kept; the rest is
    // only counted, so that the rows can be held against the count the reader reports. A
    // row that holds nothing is no recipient: it keeps its place without costing a message
    // (a stray value far down must not make the balance look short).
    const qint64 paid = std::max(cap, 0);
    int read = 1;
    qint64 recipients = 0;
    while (source.NextRow(cells)) {
        pump.Row();
        ++read;
        if (sheet.balanceShort)
            continue;
        const qsizetype characters = Characters(cells);
        const bool holdsSomething = Fit(cells);
        if (holdsSomething && recipients == paid) {
            sheet.balanceShort = true;
            continue;
        }
        recipients += holdsSomething;
        if (held >= ImportLimits::kMaxImportChars) {
            sheet.notes.full = true;
            break;
        }
        sheet.grid.AppendRow(cells);
        held += characters;
        if (read == kRowsBeforeReserve)
            sheet.grid.ReserveLike(qsizetype(double(source.EstimatedRows()) * 1.1), ImportLimits::kMaxImportChars);
    }
    sheet.reportedRows = source.ReportedRows();
    sheet.readRows = read;
    if (!sheet.notes.full && read != sheet.reportedRows) {
        sheet.problem = Problem::RowsMismatch;
        return sheet;
    }
    // Empty rows after the last one that holds something are no recipients.
    while (sheet.grid.RowCount() > 1 && sheet.grid.CellCount(sheet.grid.RowCount() - 1) == 0)
        sheet.grid.RemoveLastRow();
    sheet.notes.valueColumns = source.ValueColumns();
    sheet.notes.cutRows = source.CutRows();
    sheet.notes.replaced = source.ReplacedCount();
    sheet.columnCount = std::max(std::min(sheet.notes.valueColumns, ImportLimits::kMaxMergeColumns), 1);
    sheet.notes.keptColumns = sheet.columnCount;
    sheet.grid.CutColumns(sheet.columnCount);
    for (int c = 0; c < sheet.grid.CellCount(0); ++c)
        sheet.titles.append(sheet.grid.View(0, c).toString());
    return sheet;
}

TextGrid MergeSheet::TakeGrid()
{
    TextGrid taken = std::move(grid);
    grid = TextGrid();
    return taken;
}
