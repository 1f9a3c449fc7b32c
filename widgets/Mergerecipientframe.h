#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the send flow, the preview and the saved messages need of the spreadsheet merge
// frame beyond its recipient count: the grid it merges from (row 0 holds the column
// titles), the column chosen as the receiver, the duplicate box, each recipient with the
// grid row it came from (so that every recipient gets the values and the opt-out test of
// its own row), and the column boxes.
class IMergeRecipientFrame
{
public:
    struct Recipients
    {
        QStringList lines;   // "name=phone", one a recipient
        QList<int> gridRows; // the grid row of each line, in the same order
    };

    virtual ~IMergeRecipientFrame() = default;

    // The receiver column; -1 while none is chosen.
    virtual int ReceiverColumn() const = 0;
    virtual int ColumnCount() const = 0;
    // Empty outside the grid.
    virtual QString Cell(int column, int gridRow) const = 0;
    virtual bool DuplicatesAllowed() const = 0;
    virtual Recipients GetMergeRecipients() const = 0;
    // Ticks or unticks every column's merge box (a saved message put into the compose area
    // starts without merge columns).
    virtual void HeaderChecked(bool checked) = 0;
};
