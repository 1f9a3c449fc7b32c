/*
 * Holds the address grid's rows in compact form and serves them to Qt views as four text columns.
 * Names and non-numeric phones live in one shared TextPool, numeric phones as an integer in the
 * row, and the source and delete columns as indexes into a small label list that only grows. Every
 * write goes through SetCell or SetExcelRows, which drop the texts they replace, signal the change
 * and then let CompactTexts rebuild the pool once most of it is garbage. Row removals drop the
 * removed rows' texts first, then compact the same way.
 */
#include "recipients/Addressgridmodel.h"
#include "platform/Texttrim.h"
#include "recipients/Takennumbers.h"

#include "service/Jsonfields.h"

#include <algorithm>

const QString AddressGridModel::kTyped = QStringLiteral("직접입력");
const QString AddressGridModel::kImported = QStringLiteral("엑셀입력");
const QString AddressGridModel::kAddressBook = QStringLiteral("주소록");
const QString AddressGridModel::kDeleteMark = QStringLiteral("삭제");

namespace {
// Rows per wheel page, passed to GridWheel by both directions.
constexpr int kWheelPage = 14;
}

// Starts with one blank row; the label list is seeded so that index 0 is the empty text every
// blank row points at, with the four fixed labels after it.
AddressGridModel::AddressGridModel(QObject* parent)
    : QAbstractTableModel(parent), m_rows(1), m_labels{QString(), kImported, kDeleteMark, kTyped, kAddressBook}
{
}

// Returns the index of the text in m_labels, appending it when new; labels are never removed, so
// each distinct source text written stays for the model's life.
quint32 AddressGridModel::Label(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const qsizetype at = m_labels.indexOf(text);
    if (at >= 0)
        return quint32(at);
    m_labels.append(text);
    return quint32(m_labels.size() - 1);
}

int AddressGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int AddressGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant AddressGridModel::data(const QModelIndex& index, int role) const
{
    // Display and edit give the same text, so an editor opens on what the cell shows.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Cell(index.row(), index.column());
}

bool AddressGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // True for any valid index; SetCell itself ignores rows and columns out of range.
    SetCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags AddressGridModel::flags(const QModelIndex& index) const
{
    // The source and delete columns are not even enabled or selectable, so clicks and edit
    // triggers never land on them.
    if (!index.isValid() || index.column() > PhoneColumn)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void AddressGridModel::SetRowCount(int rows)
{
    // Example: SetRowCount(0) on five rows keeps row 0 with its texts and removes rows 1 to 4.
    rows = std::max(rows, 1);
    const int current = static_cast<int>(m_rows.size());
    if (rows > current) {
        beginInsertRows(QModelIndex(), current, rows - 1);
        m_rows.resize(static_cast<size_t>(rows));
        endInsertRows();
    } else if (rows < current) {
        beginRemoveRows(QModelIndex(), rows, current - 1);
        // Removed rows give their texts back to the pool while their handles are still known, so
        // that the compaction after the removal can reclaim them.
        for (auto at = m_rows.begin() + rows; at != m_rows.end(); ++at)
            at->DropTexts(m_texts);
        m_rows.resize(static_cast<size_t>(rows));
        endRemoveRows();
        CompactTexts();
    }
}

QString AddressGridModel::Cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return {};
    const Row& at = m_rows[static_cast<size_t>(row)];
    switch (column) {
    case NameColumn:
        return Name(at);
    case PhoneColumn:
        return at.Phone(m_texts);
    case SourceColumn:
        return m_labels.at(at.source);
    // Column 3, the delete mark, takes the default branch.
    default:
        return m_labels.at(at.mark);
    }
}

void AddressGridModel::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return;
    Row& at = m_rows[static_cast<size_t>(row)];
    switch (column) {
    case NameColumn:
        SetName(at, text);
        break;
    case PhoneColumn:
        SetPhone(at, text);
        break;
    case SourceColumn:
        at.source = Label(text);
        break;
    default:
        at.mark = Label(text);
    }
    // Each single write signals its own cell and may compact the pool, so ClearRow and AddAddress
    // signal four times each.
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
    CompactTexts();
}

void AddressGridModel::SetName(Row& row, QStringView name)
{
    m_texts.Drop(row.name);
    row.name = m_texts.Add(name);
}

void AddressGridModel::SetPhone(Row& row, QStringView phone)
{
    // A non-zero digits value means the phone is held as an integer with no text in the pool, so
    // only a text phone is dropped.
    if (row.digits == 0)
        m_texts.Drop(row.phone);
    row.phone = {};
    // A phone AsInteger cannot turn into a number, or one that gives 0, is stored as text instead.
    row.digits = TakenNumbers::AsInteger(phone).value_or(0);
    if (row.digits == 0)
        row.phone = m_texts.Add(phone);
}

void AddressGridModel::CompactTexts()
{
    if (!m_texts.WantsCompaction())
        return;
    // Every row's handles are rewritten as its texts move into the fresh pool, so no handle may be
    // kept outside m_rows across a compaction.
    TextPool kept;
    kept.Reserve(m_texts.InUse());
    for (Row& row : m_rows)
        row.MoveTexts(m_texts, kept);
    m_texts = std::move(kept);
}

void AddressGridModel::ClearRow(int row)
{
    for (int column = 0; column < kColumns; ++column)
        SetCell(row, column, QString());
}

void AddressGridModel::DeleteRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The grid never drops below one row, so deleting the only row clears it in place.
    if (m_rows.size() == 1) {
        ClearRow(row);
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_rows[static_cast<size_t>(row)].DropTexts(m_texts);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    CompactTexts();
}

void AddressGridModel::AddAddress(const QString& name, const QString& phone, const QString& source)
{
    int row = 0;
    // Only row 0 is tested: it is reused whenever its name and phone are both empty, whatever the
    // row count.
    if (!Cell(0, NameColumn).isEmpty() || !Cell(0, PhoneColumn).isEmpty()) {
        row = static_cast<int>(m_rows.size());
        SetRowCount(row + 1);
    }
    SetCell(row, NameColumn, name);
    SetCell(row, PhoneColumn, phone);
    SetCell(row, DeleteColumn, kDeleteMark);
    SetCell(row, SourceColumn, source);
}

void AddressGridModel::SetExcelRow(int row, const QString& name, const QString& phone)
{
    SetCell(row, NameColumn, name);
    SetCell(row, PhoneColumn, phone);
    SetCell(row, DeleteColumn, kDeleteMark);
    SetCell(row, SourceColumn, kImported);
}

void AddressGridModel::SetExcelRows(int first, const ImportedRows& rows, qsizetype count)
{
    // Count is capped at the batch's row count; a negative first or nothing to write changes
    // nothing.
    count = std::min<qsizetype>(count, qsizetype(rows.rows.size()));
    if (count <= 0 || first < 0)
        return;
    const int end = first + static_cast<int>(count);
    const int current = static_cast<int>(m_rows.size());
    const quint32 source = Label(kImported);
    const quint32 mark = Label(kDeleteMark);
    // The batch's texts go over whole; those of rows not taken stay behind as garbage.
    ReserveTexts(rows.texts.Size(), std::max(current, end));
    // offset is where the batch pool starts inside m_texts; each copied handle is shifted by it in
    // fill.
    const qsizetype offset = m_texts.AddPool(rows.texts);
    for (size_t i = size_t(count); i < rows.rows.size(); ++i)
        rows.rows[i].DropTexts(m_texts);
    const auto fill = [&](Row& row, const PackedAddress& from) {
        static_cast<PackedAddress&>(row) = from;
        row.name.at += offset;
        row.phone.at += offset;
        row.source = source;
        row.mark = mark;
    };
    // Rows from first up to the current end are overwritten, the rest appended. Example: 10 rows,
    // first 8, count 5 gives inPlace 2 (rows 8 and 9) and inserts rows 10 to 12; 3 rows, first 5,
    // count 2 gives inPlace 0, and the insertion also covers blank rows 3 and 4.
    const int inPlace = std::clamp(current - first, 0, static_cast<int>(count));
    for (int i = 0; i < inPlace; ++i) {
        Row& row = m_rows[static_cast<size_t>(first + i)];
        row.DropTexts(m_texts);
        fill(row, rows.rows[size_t(i)]);
    }
    if (inPlace > 0)
        emit dataChanged(index(first, 0), index(first + inPlace - 1, kColumns - 1));
    if (end > current) {
        beginInsertRows(QModelIndex(), current, end - 1);
        // When the run starts past the end, blank rows fill the gap up to first before the batch
        // rows are appended.
        m_rows.resize(static_cast<size_t>(std::max(current, first)));
        for (qsizetype i = inPlace; i < count; ++i)
            fill(m_rows.emplace_back(), rows.rows[size_t(i)]);
        endInsertRows();
    }
    CompactTexts();
}

void AddressGridModel::ReserveTexts(qsizetype more, int rowsAfter)
{
    // Example: 1,000,000 characters over 10,000 rows is 100 per row; with room for 100,000 rows
    // the pool reserves 10,500,000 instead of 1,500,000.
    const qsizetype needed = m_texts.Size() + more;
    if (needed <= m_texts.Capacity())
        return;
    // A long import has made room for its rows (ReserveRows): its texts then move once, not
    // at every doubling of a pool of tens of megabytes. Without an estimate, and when the
    // estimate falls short, the pool still grows by half at least.
    const double perRow = double(needed) / std::max(rowsAfter, 1);
    const double expected = perRow * double(std::max<size_t>(m_rows.capacity(), size_t(rowsAfter))) * 1.05;
    m_texts.Reserve(std::max(needed + needed / 2, qsizetype(expected)));
}

void AddressGridModel::ReserveRows(int rows)
{
    if (rows > 0)
        m_rows.reserve(static_cast<size_t>(rows));
}

int AddressGridModel::GetAddressCount() const
{
    int count = 0;
    for (const Row& row : m_rows)
        if (row.HasPhone(m_texts))
            ++count;
    return count;
}

QStringList AddressGridModel::GetAddressList() const
{
    QStringList lines;
    for (const Row& row : m_rows)
        if (row.HasPhone(m_texts))
            lines.append(*RecipientLine(Name(row), row.Phone(m_texts)));
    return lines;
}

void AddressGridModel::AddPhonesTo(QStringList& target) const
{
    for (const Row& row : m_rows)
        if (row.HasPhone(m_texts))
            target.append(TrimBlanks(row.Phone(m_texts)));
}

std::optional<QString> AddressGridModel::RecipientLine(const QString& name, const QString& phone)
{
    // Example: name " A " and phone " 010 " give "A=010"; a phone of only blanks gives nothing.
    const QString number = TrimBlanks(phone);
    if (number.isEmpty())
        return std::nullopt;
    return TrimBlanks(name) + QLatin1Char('=') + number;
}

namespace AddressGridWheel {

std::optional<Move> Down(int top, int row, int rowCount) { return GridWheel::Down(top, row, rowCount, kWheelPage); }

std::optional<Move> Up(int top, int row) { return GridWheel::Up(top, row, kWheelPage); }

} // namespace AddressGridWheel

QString FilterPhoneTyping(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    // Only ASCII digits and the hyphen pass; for example "010-12 34a" becomes "010-1234".
    for (QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            kept.append(c);
    return kept;
}
