#pragma once

#include <QString>
#include <QStringList>

class StringGridModel;

// What the columns of a merge send mean beyond the sheet: the "<title>" tokens that ticked
// columns put into the compose text and the main window's merge columns, and the check of the
// column chosen as the receiver.
namespace MergeColumns {

// "<title>": the token of a column, which the send replaces by the recipient's cell.
QString Token(const QString& title);
// The token of a merge column line "n=<title>" (empty for a line without "=").
QString TokenOf(const QString& line);

// The compose text and the merge columns (lines "n=<title>") after a column box changed.
struct Edit
{
    QString memo;
    QStringList columns;
};
// Ticked: the token goes to the end of the text, wherever the caret is, and a line "n=" +
// token into the columns, n being their count before it (so numbers may repeat).
Edit Ticked(const QString& memo, QStringList columns, const QString& title);
// Unticked: every occurrence of the token leaves the text, every line of it the columns.
Edit Unticked(QString memo, QStringList columns, const QString& title);

// The counts of a receiver column's check.
struct ReceiverCheck
{
    int total = 0;      // the data rows before the check
    int invalid = 0;    // rows deleted for a wrong number
    int duplicates = 0; // rows deleted for a number met before

    int Valid() const { return total - invalid - duplicates; }
};
// Checks the receiver column of the grid's data rows once after a load: a missing leading
// zero is put back (in the cell too), rows with a wrong number, and with a number met before
// unless duplicates are allowed, are deleted. Only that column's cells change.
ReceiverCheck CleanReceiverColumn(StringGridModel& grid, int column, bool allowDuplicates);

} // namespace MergeColumns
