#include "Sheetrowsource.h"

#include "CodeSite.h"

bool SplitCells(QStringView line, QChar separator, int maxCells, QList<QStringView>& cells)
{
    cells.clear();
    bool cut = false;
    qsizetype start = 0;
    for (;;) {
        if (maxCells > 0 && cells.size() >= maxCells)
            break;
        const qsizetype at = line.indexOf(separator, start);
        const qsizetype end = at < 0 ? line.size() : at;
        const qsizetype size = std::min(end - start, ImportLimits::kMaxCellChars);
        cut |= end - start > size;
        cells.append(line.mid(start, size));
        if (at < 0)
            break;
        start = at + 1;
    }
    return cut;
}

QStringView CappedText(const char16_t* text, bool* cut)
{
    *cut = false;
    if (!text)
        return {};
    // Never measured further than the cap: one shared text may be megabytes long and be
    // used by every row.
    qsizetype size = 0;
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

// ---- text ----

namespace {

qint64 Extrapolated(int rows, double progress)
{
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
    const int cutLines = m_reader->CutCount();
    if (!m_reader->NextLine(m_line))
        return false;
    if (m_rows++ == 0)
        m_columnCount = int(m_line.count(u'\t')) + 1;
    const bool cutCell = SplitCells(m_line, u'\t', m_maxCells, cells);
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
    if (m_rows++ == 0)
        m_columnCount = m_reader->LastFieldCount();
    return true;
}

// ---- lines in memory ----

LinesSheetRows::LinesSheetRows(QStringList lines, int reportedRows, int columnCount, int maxCells)
    : m_lines(std::move(lines)), m_reportedRows(reportedRows), m_maxCells(maxCells)
{
    m_columnCount = columnCount;
}

bool LinesSheetRows::NextRow(QList<QStringView>& cells)
{
    if (m_next >= m_lines.size())
        return false;
    m_cutRows += SplitCells(m_lines.at(m_next++), u'\t', m_maxCells, cells);
    return true;
}

// ---- the XLSX reader library ----

std::unique_ptr<XlsxSheetRows> XlsxSheetRows::Open(const QString& fileName, int maxCells)
{
    std::unique_ptr<tabulon::CWorkBook> book = tabulon::CWorkBook::Open(fileName);
    const int sheets = book ? tabulon::GetSheetCount(book->Handle()) : 0;
    if (sheets == 0)
        return nullptr;
    std::unique_ptr<XlsxSheetRows> rows(new XlsxSheetRows);
    rows->m_sheets = sheets;
    rows->m_sheet = tabulon::GetSheetByIndex(book->Handle(), 0);
    rows->m_records = tabulon::GetRecordCount(rows->m_sheet);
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
    const int values = tabulon::GetValueCount(record);
    int wanted = values;
    if (m_maxCells > 0) {
        wanted = std::min(values, m_maxCells);
    } else {
        // Every cell wanted: an all-empty record gives no cell, as it gives an empty line.
        bool empty = true;
        for (int i = 0; i < values && empty; ++i) {
            const char16_t* value = tabulon::GetValue(record, i);
            empty = !value || !*value;
        }
        if (empty)
            return true;
        m_columnCount = values;
    }
    bool cutRow = false;
    for (int i = 0; i < wanted; ++i) {
        bool cut = false;
        cells.append(CappedText(tabulon::GetValue(record, i), &cut));
        cutRow |= cut;
    }
    m_cutRows += cutRow;
    return true;
}
