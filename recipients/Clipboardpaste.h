#pragma once

#include "Importsummary.h"

#include <QString>
#include <QStringView>

class PasteGrid;

// The clipboard's lines pasted into the paste frame's grid. The new rows follow the grid's
// rows, in the grid's column order when it already holds rows (else in the order the first
// line tells); every number checked and normalised, duplicates (with the grid's numbers too)
// dropped, and no more lines examined than the balance pays for, the rest not reported.
namespace ClipboardPaste {

// Whether the text holds a line at all: a paste without one changes nothing.
bool HasLine(QStringView text);
// Pastes the text's lines with a balance that pays for cap messages; order gets the grid's
// column order (1 name first, 2 phone first).
ImportSummary Paste(PasteGrid& grid, QString text, int cap, int& order);

} // namespace ClipboardPaste
