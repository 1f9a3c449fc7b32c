// The recipient import into the address grid: workbooks and text files. Rows are taken one at
// a time from their reader and only the accepted ones are kept; the grid receives them in
// batches.
#include "Recipientimport.h"

#include "Addressgridmodel.h"
#include "Importlimits.h"
#include "Importtext.h"
#include "Sheetrowsource.h"
#include "Textfilereader.h"
#include "Texttrim.h"

#include <algorithm>
#include <array>

using namespace ImportText;

namespace {

// Accepted rows go into the grid in batches of this many at most.
constexpr qsizetype kFlushRows = 4096;
// The numbers of this many rows are looked up together: each row's look-up memory is asked
// for when the row is taken, and is there by the time the rows are settled. One at a time,
// a large list waits for memory on nearly every row.
constexpr qsizetype kSettleRows = 16;
// After this many accepted rows the grid makes room for the rows the rest of the file will
// likely give, judged by the share of rows accepted so far (whether or not some rows went
// into the grid already, as they do when the window was kept alive early).
constexpr int kRowsBeforeReserve = 2048;
// Rows read ahead, after the title row, to find one that tells the column order. A list whose
// first thousand rows hold no name beside a number has no order to find: the first of them
// decides as it always did.
constexpr qsizetype kOrderLookahead = 1000;

int ExpectedRows(int accepted, int examined, qint64 estimatedTotal, int cap)
{
    const double share = examined > 0 ? double(accepted) / examined : 1.0;
    return int(std::min<double>(cap, share * double(estimatedTotal) * 1.02));
}

// Whether the balance pays for no more rows: the import stops there.
bool BalanceStop(int cap, int accepted) { return cap <= 0 || accepted >= cap; }

// A phone field of ASCII digits and dashes only, as nearly every list writes it, turned
// straight into the stored number: the dashes gone and a dropped leading zero put back. The
// same as the general way (clean-up, "?", "-" and "." removed, leading zero) for such a
// field, in one pass that also makes the integer the taken list keeps it as. False for any
// other field, and for more digits than the integer holds: those go the general way.
struct PlainKey
{
    std::array<QChar, TakenNumbers::kMostDigits> text;
    qsizetype size = 0;
    quint64 integer = TakenNumbers::kIntegerStart;

    QStringView View() const { return QStringView(text.data(), size); }
    bool Push(QChar digit)
    {
        if (size == TakenNumbers::kMostDigits)
            return false;
        text[size_t(size++)] = digit;
        integer = TakenNumbers::WithDigit(integer, digit);
        return true;
    }
};

bool PlainPhoneKey(QStringView field, PlainKey& key)
{
    for (QChar c : field) {
        if (c == u'-')
            continue;
        if (c < u'0' || c > u'9')
            return false;
        if (key.size == 0 && c != u'0' && !key.Push(u'0')) // a leading zero a spreadsheet dropped
            return false;
        if (!key.Push(c))
            return false;
    }
    return key.size > 0;
}

// "?", "-" and "." removed, as a workbook import does to both fields.
QString WithoutMarks(const QString& text) { return RemoveAll(text, u'?', u'-', u'.'); }

QStringView WithoutMarks(QStringView text, QString& kept) { return RemoveAll(text, u'?', u'-', u'.', kept); }

// Whether a cell reads as a whole mobile number once cleaned as the import cleans a phone:
// digits only, a dropped leading zero put back, a mobile prefix and 10 or 11 digits (so that a
// row number such as 10 is no number here).
bool ReadsAsMobileNumber(QStringView cell)
{
    const std::optional<QString> cleaned = CleanPhone(TrimBlanks(cell).toString());
    if (!cleaned)
        return false;
    QString digits = NormalizePhone(RemoveAll(*cleaned, u'?', u'-', u'.'));
    if (!IsNumeric(digits))
        return false;
    if (digits.at(0) != u'0')
        digits.prepend(u'0');
    return digits.size() >= 10 && digits.size() <= 11 && IsMobileNumber(digits);
}

// The column order a row tells: 1 (name first) when only its second cell is a mobile number,
// 2 when only its first is; 0 when it tells nothing (neither, or both).
int OrderOfRow(const QList<QStringView>& cells)
{
    const bool first = ReadsAsMobileNumber(cells.value(0));
    const bool second = ReadsAsMobileNumber(cells.value(1));
    if (first == second)
        return 0;
    return second ? 1 : 2;
}

} // namespace

RecipientImport::RecipientImport(AddressGridModel& grid)
    : m_grid(grid), m_pump(EventPump::kImportIntervalMs, [this] { FlushGridRows(); })
{
}

void RecipientImport::BeginGridRows(int firstRow, bool allowDuplicates)
{
    m_firstGridRow = firstRow;
    m_writtenRows = 0;
    m_heldChars = 0;
    m_pendingRows.Clear();
    m_pendingRows.rows.reserve(kFlushRows); // kept from batch to batch
    m_unsettledRows = 0;
    m_allowDuplicates = allowDuplicates;
}

void RecipientImport::ReserveRows(int rows)
{
    m_grid.ReserveRows(m_firstGridRow + rows);
    m_takenPhones.Reserve(m_takenPhones.Size() + rows);
}

void RecipientImport::FlushGridRows()
{
    // Rows not yet settled stay behind: they may be duplicates.
    const qsizetype rows = qsizetype(m_pendingRows.rows.size()) - m_unsettledRows;
    if (rows == 0)
        return;
    m_grid.SetExcelRows(m_firstGridRow + m_writtenRows, m_pendingRows, rows);
    m_pendingRows.KeepFrom(size_t(rows));
    m_writtenRows += int(rows);
}

void RecipientImport::EndGridRows(int accepted)
{
    FlushGridRows();
    m_grid.SetRowCount(m_firstGridRow + accepted);
    m_takenPhones.Clear();
}

ImportSummary RecipientImport::StopAtBalance(int accepted)
{
    EndGridRows(accepted);
    ImportSummary summary;
    summary.end = ImportSummary::End::BalanceShort;
    return summary;
}

ImportSummary RecipientImport::Finish(int total, int accepted, int duplicates, const ImportNotes& notes)
{
    SettleRows(duplicates, accepted);
    EndGridRows(accepted);
    ImportSummary summary;
    summary.end = ImportSummary::End::Done;
    summary.total = total;
    summary.accepted = accepted;
    summary.duplicates = duplicates;
    summary.notes = notes;
    return summary;
}

void RecipientImport::SettleRows(int& duplicates, int& accepted)
{
    std::vector<PackedAddress>& rows = m_pendingRows.rows;
    TextPool& texts = m_pendingRows.texts;
    const qsizetype end = qsizetype(rows.size());
    const qsizetype first = end - m_unsettledRows;
    qsizetype kept = first;
    for (qsizetype at = first; at < end; ++at) {
        const PackedAddress& row = rows[size_t(at)];
        const bool taken =
            row.digits != 0 ? m_takenPhones.InsertInteger(row.digits) : m_takenPhones.Insert(row.Phone(texts));
        if (!taken && !m_allowDuplicates) {
            ++duplicates;
            --accepted;
            m_heldChars -= row.name.size + row.PhoneSize();
            row.DropTexts(texts);
            continue;
        }
        if (kept != at)
            rows[size_t(kept)] = row;
        ++kept;
    }
    rows.resize(size_t(kept));
    m_unsettledRows = 0;
}

bool RecipientImport::AddRowToGrid(QStringView name, const QString& phone, int& duplicates, int& accepted)
{
    const std::optional<QString> cleaned = CleanPhone(phone);
    if (!cleaned)
        return false;
    QString number = *cleaned;
    // A number whose leading zero a spreadsheet dropped.
    if (!number.isEmpty() && number.at(0) >= u'1' && number.at(0) <= u'9')
        number.prepend(u'0');
    if (!IsMobileNumber(number))
        return false;
    // The key is the number exactly as it is stored, so "010-1.2" and "010 12" are one number.
    const QString key = NormalizePhone(number);
    AddKeyToGrid(name, key, TakenNumbers::AsInteger(key).value_or(0), duplicates, accepted);
    return true;
}

void RecipientImport::AddKeyToGrid(QStringView name, QStringView key, quint64 integer, int& duplicates, int& accepted)
{
    if (integer != 0)
        m_takenPhones.PrefetchInteger(integer);
    ++m_unsettledRows;
    m_heldChars += name.size() + key.size();
    m_pendingRows.Add(name, key, integer);
    ++accepted;
    if (m_unsettledRows >= kSettleRows)
        SettleRows(duplicates, accepted);
    if (qsizetype(m_pendingRows.rows.size()) >= kFlushRows)
        FlushGridRows();
}

ImportSummary RecipientImport::Workbook(SheetRowSource& rows, int cap, bool allowDuplicates)
{
    QList<QStringView> cells;
    if (!rows.NextRow(cells))
        return {};
    // The first row is taken to be a title row; the rows after it are read until one tells
    // the order, kept as copies (a source's views last until its next row).
    QList<QStringList> ahead{CellTexts(cells)};
    int order = 0;
    while (order == 0 && ahead.size() <= kOrderLookahead && rows.NextRow(cells)) {
        ahead.append(CellTexts(cells));
        order = OrderOfRow(cells);
    }
    if (order == 0 && ahead.size() > 1)
        order = OrderOfSample(TrimBlanks(ahead.at(1).join(u'\t')));
    BeginGridRows(0, allowDuplicates);
    m_takenPhones.Clear(); // only numbers of the same file count as duplicates
    int total = 0, accepted = 0, duplicates = 0;
    bool full = false;
    QList<QStringView> held;
    // The rows read ahead, then the rest one at a time.
    for (qsizetype index = 0;; ++index) {
        if (index < ahead.size())
            held = QList<QStringView>(ahead.at(index).begin(), ahead.at(index).end());
        else if (!rows.NextRow(cells))
            break;
        if (ReachedTotalCap(cap, duplicates, accepted)) {
            full = true;
            break;
        }
        ++total;
        if (BalanceStop(cap, accepted))
            return StopAtBalance(accepted);
        m_pump.Row();
        ImportWorkbookRow(index < ahead.size() ? held : cells, order, duplicates, accepted);
        if (accepted == kRowsBeforeReserve)
            ReserveRows(ExpectedRows(accepted, total, rows.EstimatedRows(), cap));
    }
    return Finish(total, accepted, duplicates, {rows.CutRows(), full, rows.ReplacedCount()});
}

void RecipientImport::ImportWorkbookRow(const QList<QStringView>& cells, int order, int& duplicates, int& accepted)
{
    const QStringView first = TrimBlanks(cells.value(0));
    const QStringView second = TrimBlanks(cells.value(1));
    const QStringView name = order == 1 ? first : second;
    const QStringView phone = order == 1 ? second : first;
    if (PlainKey key; PlainPhoneKey(phone, key)) {
        if (!IsMobileNumber(key.View()))
            return;
        AddKeyToGrid(WithoutMarks(name, m_nameText), key.View(), key.integer, duplicates, accepted);
        return;
    }
    // A numeric cell's exponent or decimal form is read before its "." goes.
    const std::optional<QString> cleaned = CleanPhone(phone.toString());
    if (!cleaned)
        return; // a number that is not integral: an invalid line
    AddRowToGrid(WithoutMarks(name, m_nameText), WithoutMarks(*cleaned), duplicates, accepted);
}

ImportSummary RecipientImport::TextFile(const QString& path, QChar separator, int cap, bool allowDuplicates)
{
    TextFileReader reader;
    reader.SetPartHook(m_pump.LookHook());
    QString line;
    const bool any = reader.Open(path) && reader.NextLine(line);
    int order = 1;
    if (any) {
        bool ok = false;
        const int head = line.left(3).toInt(&ok);
        order = ok && head != -1 ? 2 : 1;
    }

    // The file's rows follow the rows already in the grid; those numbers count as taken, and
    // what the balance pays for is shared with them.
    const int existing = m_grid.GetAddressCount();
    QStringList held;
    m_grid.AddPhonesTo(held);
    m_takenPhones.Clear();
    for (const QString& phone : std::as_const(held))
        m_takenPhones.Insert(NormalizePhone(phone));
    BeginGridRows(existing == 0 ? 0 : m_grid.rowCount(), allowDuplicates);
    cap -= existing;
    int total = 0, accepted = 0, duplicates = 0, cutRows = 0, cutLines = 0;
    bool full = false;
    for (bool more = any; more; more = reader.NextLine(line)) {
        const bool cutLine = reader.CutCount() > cutLines;
        cutLines = reader.CutCount();
        if (ReachedTotalCap(cap, duplicates, accepted)) {
            full = true;
            break;
        }
        ++total;
        m_pump.Row();
        if (BalanceStop(cap, accepted))
            return StopAtBalance(accepted);
        line = TrimBlanks(line);
        if (line.size() < 2)
            continue;
        QString first, second;
        cutRows += TwoFields(line, separator, first, second) || cutLine;
        if (order == 1)
            AddRowToGrid(first, second, duplicates, accepted);
        else
            AddRowToGrid(second, first, duplicates, accepted);
        if (accepted == kRowsBeforeReserve && reader.Progress() > 0)
            ReserveRows(ExpectedRows(accepted, total, qint64(total / reader.Progress()), cap));
    }
    return Finish(total, accepted, duplicates, {cutRows, full, reader.ReplacedCount()});
}
