// The merge columns' tokens in the compose text and the check of the receiver column.
#include "recipients/Mergecolumns.h"

#include "platform/Texttrim.h"
#include "recipients/Eventpump.h"
#include "recipients/Importtext.h"
#include "recipients/Stringgridmodel.h"
#include "recipients/Takennumbers.h"

#include <optional>
#include <vector>

namespace MergeColumns {

QString Token(const QString& title) { return QLatin1Char('<') + title + QLatin1Char('>'); }

QString TokenOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

Edit Ticked(const QString& memo, QStringList columns, const QString& title)
{
    const QString token = Token(title);
    columns.append(QString::number(columns.size()) + QLatin1Char('=') + token);
    return {memo + token, std::move(columns)};
}

Edit Unticked(QString memo, QStringList columns, const QString& title)
{
    const QString token = Token(title);
    memo.remove(token, Qt::CaseSensitive);
    columns.removeIf([&token](const QString& line) { return TokenOf(line) == token; });
    return {std::move(memo), std::move(columns)};
}

ReceiverCheck CleanReceiverColumn(StringGridModel& grid, int column, bool allowDuplicates)
{
    ReceiverCheck check;
    const int rows = grid.RowCount();
    // Only this check's own numbers count as taken.
    TakenNumbers taken;
    taken.Reserve(rows);
    std::vector<bool> keep(size_t(rows), true);
    EventPump pump(0);
    for (int r = 1; r < rows; ++r) {
        pump.Row();
        // Valid until the cell is written below.
        const QStringView cell = TrimBlanks(grid.CellView(r, column));
        // A numeric cell's exponent or decimal form reads as its digits; a fraction is no number.
        const std::optional<QString> cleaned = ImportText::CleanPhone(cell.toString());
        QString field = cleaned ? TrimBlanks(*cleaned) : QString();
        QString key = field;
        key.remove(u'-');
        // A number whose leading zero the spreadsheet dropped gets it back, in the cell too.
        if (!key.isEmpty() && key.at(0) >= u'1' && key.at(0) <= u'9') {
            key.prepend(u'0');
            field.prepend(u'0');
        }
        if (!ImportText::IsNumeric(key) || !ImportText::IsMobileNumber(field)) {
            keep[size_t(r)] = false;
            ++check.invalid;
            continue;
        }
        if (field != cell)
            grid.SetCell(r, column, field);
        if (!taken.Insert(key) && !allowDuplicates) {
            keep[size_t(r)] = false;
            ++check.duplicates;
        }
    }
    grid.KeepRows(keep);
    check.total = rows - 1;
    return check;
}

} // namespace MergeColumns
