/*
 * Turns a sheet's sources (tab-separated text, CSV records, lines already in memory and the XLSX
 * library's records) into rows of cell views for an import, with helpers they share. Each NextRow
 * fills the caller's list with views into a buffer the source owns (m_line, m_lines or the
 * library's texts), so the views hold only until the next call. The text, lines and XLSX sources
 * drop the empty cells after a row's last value, cut each cell to ImportLimits::kMaxCellChars and
 * keep the protected counters of the base class up to date. ReadLines and JoinCells turn rows back
 * into tab-separated lines where a whole text is wanted.
 */
#include "recipients/Sheetrowsource.h"

#include "platform/CodeSite.h"

// Trailing separators go first, then the rest is split. Example: "a\t\tb\t\t" with maxCells 2 is
// trimmed to "a\t\tb", so valueCells is 3; the loop appends "a", then "", then stops because two
// cells are held.
bool SplitCells(QStringView line, QChar separator, int maxCells, QList<QStringView>& cells, int& valueCells)
{
    cells.clear();
    // The line up to its last character that is not a separator: the empty cells after it
    // are never made.
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1) == separator)
        --end;
    line = line.left(end);
    // Counts the cells up to the last value even beyond maxCells, which is how ValueColumns learns
    // the sheet's real width; an empty line, or one of separators only, gives 0 and no cells.
    valueCells = end == 0 ? 0 : int(line.count(separator)) + 1;
    bool cut = false;
    qsizetype start = 0;
    while (start < line.size()) {
        if (maxCells > 0 && cells.size() >= maxCells)
            break;
        const qsizetype at = line.indexOf(separator, start);
        const qsizetype stop = at < 0 ? line.size() : at;
        // A cell longer than the cap keeps its first kMaxCellChars characters, and the return
        // value records that a cut happened.
        const qsizetype size = std::min(stop - start, ImportLimits::kMaxCellChars);
        cut |= stop - start > size;
        cells.append(line.mid(start, size));
        // The trimmed line never ends with a separator, so the last cell is always reached through
        // this exit and no empty cell is added after it.
        if (at < 0)
            break;
        start = at + 1;
    }
    return cut;
}

int RecordValueCount(const TabulonRecord* record)
{
    // Walks back from the library's value count past null or empty values; values "x", "", "" give
    // 1, and all-empty values give 0.
    int count = tabulon::GetValueCount(record);
    for (; count > 0; --count) {
        const char16_t* value = tabulon::GetValue(record, count - 1);
        if (value && *value)
            break;
    }
    return count;
}

QStringView CappedText(const char16_t* text, bool* cut)
{
    *cut = false;
    if (!text)
        return {};
    // Never measured further than the cap: one shared text may be megabytes long and be
    // used by every row.
    qsizetype size = 0;
    // Reads at most one character past the cap. A text of exactly kMaxCellChars stops on its
    // terminator and is not cut; a longer one reaches kMaxCellChars + 1 and is cut back.
    while (size <= ImportLimits::kMaxCellChars && text[size])
        ++size;
    if (size > ImportLimits::kMaxCellChars) {
        size = ImportLimits::kMaxCellChars;
        *cut = true;
    }
    return QStringView(text, size);
}

QString JoinCells(const QList<QStringView>& cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += u'\t';
        line += cells.at(i);
    }
    return line;
}

QStringList CellTexts(const QList<QStringView>& cells)
{
    QStringList texts;
    texts.reserve(cells.size());
    for (QStringView cell : cells)
        texts.append(cell.toString());
    return texts;
}

QStringList ReadLines(SheetRowSource& rows)
{
    QStringList lines;
    QList<QStringView> cells;
    qsizetype held = 0;
    // The total is checked before each row, so the last line taken may carry the total past
    // kMaxImportChars; the loop also ends when the source runs out of rows.
    while (held < ImportLimits::kMaxImportChars && rows.NextRow(cells)) {
        lines.append(JoinCells(cells));
        held += lines.last().size();
    }
    return lines;
}

// ---- text ----

namespace {

qint64 Extrapolated(int rows, double progress)
{
    // Divides the rows read by the fraction of the file read: 250 rows at progress 0.25 give 1000.
    // Before any progress, the estimate is just the rows read.
    return progress > 0 ? qint64(rows / progress) : rows;
}

} // namespace

qint64 TextSheetRows::EstimatedRows() const
{
    return Extrapolated(m_rows, m_reader->Progress());
}

qint64 CsvSheetRows::EstimatedRows() const
{
    return Extrapolated(m_rows, m_reader->Progress());
}

TextSheetRows::TextSheetRows(std::unique_ptr<TextFileReader> reader, int maxCells)
    : m_reader(std::move(reader)), m_maxCells(maxCells)
{
}

bool TextSheetRows::NextRow(QList<QStringView>& cells)
{
    // Taken before the read, so that a rise in CutCount afterwards shows the reader cut this very
    // line.
    const int cutLines = m_reader->CutCount();
    if (!m_reader->NextLine(m_line))
        return false;
    // The first line's column count counts every tab, trailing empty fields included, unlike
    // valueCells, which stops at the last value.
    if (m_rows++ == 0)
        m_columnCount = int(m_line.count(u'\t')) + 1;
    int valueCells = 0;
    const bool cutCell = SplitCells(m_line, u'\t', m_maxCells, cells, valueCells);
    m_valueColumns = std::max(m_valueColumns, valueCells);
    // The row counts once whether a cell was cut or the reader cut the line.
    m_cutRows += cutCell || m_reader->CutCount() > cutLines;
    return true;
}

CsvSheetRows::CsvSheetRows(std::unique_ptr<TextFileReader> reader, int maxCells)
    : m_reader(std::move(reader)), m_maxCells(maxCells)
{
}

bool CsvSheetRows::NextRow(QList<QStringView>& cells)
{
    if (!m_reader->NextCsvRecord(cells, m_maxCells))
        return false;
    // The CSV column count is the first record's field count as the reader parsed it; the reader's
    // own count of cut records serves as CutRows.
    if (m_rows++ == 0)
        m_columnCount = m_reader->LastFieldCount();
    m_valueColumns = std::max(m_valueColumns, m_reader->LastValueFieldCount());
    return true;
}

// ---- lines in memory ----

LinesSheetRows::LinesSheetRows(QStringList lines, int reportedRows, int columnCount, int maxCells)
    : m_lines(std::move(lines)), m_reportedRows(reportedRows), m_maxCells(maxCells)
{
    // Excel's reported column count is kept as given and not recomputed from the lines.
    m_columnCount = columnCount;
}

bool LinesSheetRows::NextRow(QList<QStringView>& cells)
{
    if (m_next >= m_lines.size())
        return false;
    int valueCells = 0;
    m_cutRows += SplitCells(m_lines.at(m_next++), u'\t', m_maxCells, cells, valueCells);
    m_valueColumns = std::max(m_valueColumns, valueCells);
    return true;
}

// ---- the XLSX reader library ----

std::unique_ptr<XlsxSheetRows> XlsxSheetRows::Open(const QString& fileName, int maxCells, int* loadError)
{
    // A missing library, an unreadable file and a book without sheets all end here as null. The
    // book is moved into the rows last, so the sheet and record pointers stay valid as long as the
    // rows object lives.
    std::unique_ptr<tabulon::CWorkBook> book = tabulon::CWorkBook::Open(fileName, loadError);
    const int sheets = book ? tabulon::GetSheetCount(book->Handle()) : 0;
    if (sheets == 0)
        return nullptr;
    std::unique_ptr<XlsxSheetRows> rows(new XlsxSheetRows);
    rows->m_sheets = sheets;
    rows->m_sheet = tabulon::GetSheetByIndex(book->Handle(), 0);
    // Records of empty cells after the last value (a formatted row far down) are no rows.
    int records = tabulon::GetRecordCount(rows->m_sheet);
    // Empty records at the end, such as a formatted row far below the data, are left out of the
    // record count.
    while (records > 0 && RecordValueCount(tabulon::GetRecordByIndex(rows->m_sheet, records - 1)) == 0)
        --records;
    rows->m_records = records;
    rows->m_maxCells = maxCells;
    rows->m_book = std::move(book);
    return rows;
}

bool XlsxSheetRows::NextRow(QList<QStringView>& cells)
{
    cells.clear();
    if (m_next >= m_records)
        return false;
    const TabulonRecord* record = tabulon::GetRecordByIndex(m_sheet, m_next++);
    // An all-empty record gives no cell, as it gives an empty line.
    const int values = RecordValueCount(record);
    // An empty record still counts as a row with no cells, so the rows after it keep their
    // positions.
    if (values == 0)
        return true;
    // Set for every non-empty record, so in the end it holds the width of the last non-empty
    // record read.
    m_columnCount = values;
    m_valueColumns = std::max(m_valueColumns, values);
    const int wanted = m_maxCells > 0 ? std::min(values, m_maxCells) : values;
    bool cutRow = false;
    for (int i = 0; i < wanted; ++i) {
        bool cut = false;
        cells.append(CappedText(tabulon::GetValue(record, i), &cut));
        cutRow |= cut;
    }
    m_cutRows += cutRow;
    return true;
}
