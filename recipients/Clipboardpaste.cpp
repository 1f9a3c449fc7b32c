// The clipboard paste's logic: lines in, rows of the paste grid and the counts out.
#include "Clipboardpaste.h"

#include "Eventpump.h"
#include "Importlimits.h"
#include "Importtext.h"
#include "LoneSurrogates.h"
#include "Pastegrid.h"
#include "Takennumbers.h"
#include "Texttrim.h"

#include <algorithm>

using namespace ImportText;

namespace ClipboardPaste {

namespace {

const QString kNameTitle = QStringLiteral("이름");
const QString kPhoneTitle = QStringLiteral("번호");

// The column order of the rows a paste grid already holds, so that a second paste does not
// mix the columns: its title row tells, else its first filled row; 0 when it holds none.
int HeldOrder(const PasteGrid& grid)
{
    int filled = -1;
    for (int row = 1; row < grid.RowCount() && filled < 0; ++row)
        if (!TrimBlanks(grid.Cell(row, 0)).isEmpty() || !TrimBlanks(grid.Cell(row, 1)).isEmpty())
            filled = row;
    if (filled < 0)
        return 0;
    const QString left = TrimBlanks(grid.Cell(0, 0));
    const QString right = TrimBlanks(grid.Cell(0, 1));
    if (left == kNameTitle && right == kPhoneTitle)
        return 1;
    if (left == kPhoneTitle && right == kNameTitle)
        return 2;
    if (IsNumeric(NormalizePhone(TrimBlanks(grid.Cell(filled, 1)))))
        return 1;
    if (IsNumeric(NormalizePhone(TrimBlanks(grid.Cell(filled, 0)))))
        return 2;
    return 0;
}

// The lines of a text as a string list splits it (CR LF, CR or LF; a final break adds no
// line), handed out one view at a time instead of copied into a list.
class LineViews
{
public:
    explicit LineViews(QStringView text) : m_text(text) {}
    bool Next(QStringView& line)
    {
        if (m_pos >= m_text.size())
            return false;
        qsizetype at = m_pos;
        while (at < m_text.size() && m_text.at(at) != u'\r' && m_text.at(at) != u'\n')
            ++at;
        line = m_text.mid(m_pos, at - m_pos);
        m_pos = at + 1;
        if (at + 1 < m_text.size() && m_text.at(at) == u'\r' && m_text.at(at + 1) == u'\n')
            ++m_pos;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

int CountLines(QStringView text)
{
    LineViews lines(text);
    QStringView line;
    int count = 0;
    while (lines.Next(line))
        ++count;
    return count;
}

} // namespace

bool HasLine(QStringView text)
{
    QStringView line;
    return LineViews(text).Next(line);
}

ImportSummary Paste(PasteGrid& grid, QString text, int cap, int& order)
{
    ReplaceLoneSurrogates(text);
    LineViews lines(text);
    QStringView view;
    ImportSummary summary;
    if (!lines.Next(view))
        return summary;

    const int lineOrder = OrderOfSample(view.left(ImportLimits::kMaxLineChars).toString());
    const int heldOrder = HeldOrder(grid);
    order = heldOrder != 0 ? heldOrder : lineOrder;
    const int phoneColumn = order == 1 ? 1 : 0;
    const int nameColumn = 1 - phoneColumn;

    // The numbers the grid already holds count as taken (the title's word never matches).
    TakenNumbers taken;
    for (int row = 0; row < grid.RowCount(); ++row) {
        const QString held = NormalizePhone(TrimBlanks(grid.Cell(row, phoneColumn)));
        if (!held.isEmpty())
            taken.Insert(held);
    }

    // Only as many lines as the balance pays for are examined; the rest are not reported.
    const int examined = std::min(CountLines(text), std::max(cap, 0));
    int next = std::max(grid.RowCount(), 1); // the row of the next line; row 0 is the title
    grid.SetRowCount(next + examined);
    grid.SetCell(0, nameColumn, kNameTitle);
    grid.SetCell(0, phoneColumn, kPhoneTitle);
    EventPump pump(EventPump::kImportIntervalMs);
    int accepted = 0, duplicates = 0, cutRows = 0;
    for (int i = 0; i < examined; ++i) {
        if (i > 0)
            lines.Next(view);
        pump.Row();
        const QString line = TrimBlanks(view.left(ImportLimits::kMaxLineChars)).toString();
        const bool cutLine = view.size() > ImportLimits::kMaxLineChars;
        if (line.size() < 2) {
            ++next; // an invalid line that keeps its (empty) row
            continue;
        }
        QString first, second;
        cutRows += TwoFields(line, u'\t', first, second) || cutLine;
        // A wrong number or a duplicate takes its row away: the next line goes there.
        std::optional<QString> phone = CleanPhone(lineOrder == 1 ? second : first);
        if (!phone)
            continue;
        if (!phone->startsWith(u'0'))
            phone->prepend(u'0');
        if (!IsMobileNumber(*phone))
            continue;
        const QString key = NormalizePhone(*phone);
        if (!taken.Insert(key)) {
            ++duplicates;
            continue;
        }
        grid.SetCell(next, nameColumn, lineOrder == 1 ? first : second);
        grid.SetCell(next, phoneColumn, key);
        ++next;
        ++accepted;
    }
    grid.SetRowCount(next);
    summary.end = ImportSummary::End::Done;
    summary.total = examined;
    summary.accepted = accepted;
    summary.duplicates = duplicates;
    summary.notes.cutRows = cutRows;
    return summary;
}

} // namespace ClipboardPaste
