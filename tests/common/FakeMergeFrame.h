#pragma once

#include "widgets/Mergerecipientframe.h"
#include "widgets/Recipientframe.h"

#include <QFrame>

// The merge tab's frame as the compose windows see it: the grid whose row 0 holds the
// column titles, the receiver column, and the column boxes. A row whose receiver cell is
// not a 010 number is no recipient, as in the real frame.
class FakeMergeFrame : public QFrame, public IRecipientFrame, public IMergeRecipientFrame
{
public:
    using QFrame::QFrame;
    void SetRows(const QList<QStringList>& rows) { m_rows = rows; }
    int ReceiverColumn() const override { return receiver; }
    int ColumnCount() const override { return m_rows.isEmpty() ? 0 : int(m_rows.first().size()); }
    QString Cell(int column, int row) const override
    {
        return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(column) : QString();
    }
    bool DuplicatesAllowed() const override { return duplicates; }
    Recipients GetMergeRecipients() const override
    {
        Recipients out;
        if (receiver < 0)
            return out;
        for (int r = 1; r < m_rows.size(); ++r) {
            const QString phone = Cell(receiver, r);
            if (!phone.startsWith(QLatin1String("010")))
                continue;
            out.lines.append(Cell(0, r) + QLatin1Char('=') + phone);
            out.gridRows.append(r);
        }
        return out;
    }
    void HeaderChecked(bool checked) override { headerChecks.append(checked); }
    QStringList GetRecipientLines() const override { return GetMergeRecipients().lines; }
    int GetAddressCount() const override { return int(GetRecipientLines().size()); }

    int receiver = -1;
    bool duplicates = false;
    QList<bool> headerChecks;

private:
    QList<QStringList> m_rows;
};
