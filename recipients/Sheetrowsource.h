#pragma once

#include "recipients/Tabulonbinding.h"
#include "recipients/Textfilereader.h"

#include <QString>
#include <QStringList>

#include <memory>

// The rows of a workbook's first sheet as an import takes them: one row at a time, each as
// views of its cells, so that nothing is joined into text lines only to be split again,
// nothing is copied that the import does not keep, and nothing beyond the row in hand is
// held. Every cell is cut to the cell cap, and a row ends with its last cell that holds a
// value: the empty cells after it are never handed out, however many the file claims.
class SheetRowSource
{
public:
    virtual ~SheetRowSource() = default;

    // The next row's cells up to its last value, at most the count the source was made for
    // (all when 0). They stay valid until the next call. False after the last row.
    virtual bool NextRow(QList<QStringView>& cells) = 0;
    // The sheet's row count as its reader reports it; for text, the rows read so far.
    virtual int ReportedRows() const = 0;
    // How many rows the sheet holds, as well as can be told after the rows read so far.
    virtual qint64 EstimatedRows() const { return ReportedRows(); }
    // The column count as its reader reports it (see each source).
    int ColumnCount() const { return m_columnCount; }
    // The most cells a row read so far holds up to its last value, the cells beyond the
    // count the source was made for included: how wide the sheet really is.
    int ValueColumns() const { return m_valueColumns; }
    // Rows of which a cell or the line was cut so far.
    virtual int CutRows() const { return m_cutRows; }
    // Characters of a text file that could not be read and became U+FFFD (see TextFileReader).
    virtual qint64 ReplacedCount() const { return 0; }

protected:
    int m_columnCount = 0;
    int m_valueColumns = 0;
    int m_cutRows = 0;
};

// Tab-separated lines of a text file. The column count is the field count of the first line.
class TextSheetRows : public SheetRowSource
{
public:
    TextSheetRows(std::unique_ptr<TextFileReader> reader, int maxCells);
    bool NextRow(QList<QStringView>& cells) override;
    int ReportedRows() const override { return m_rows; }
    qint64 EstimatedRows() const override;
    qint64 ReplacedCount() const override { return m_reader->ReplacedCount(); }

private:
    std::unique_ptr<TextFileReader> m_reader;
    int m_maxCells;
    int m_rows = 0;
    QString m_line;
};

// Records of comma-separated text. The column count is the field count of the first record.
class CsvSheetRows : public SheetRowSource
{
public:
    CsvSheetRows(std::unique_ptr<TextFileReader> reader, int maxCells);
    bool NextRow(QList<QStringView>& cells) override;
    int ReportedRows() const override { return m_rows; }
    qint64 EstimatedRows() const override;
    int CutRows() const override { return m_reader->CutCount(); }
    qint64 ReplacedCount() const override { return m_reader->ReplacedCount(); }

private:
    std::unique_ptr<TextFileReader> m_reader;
    int m_maxCells;
    int m_rows = 0;
};

// Lines already in memory (what Excel hands over), tab-separated.
class LinesSheetRows : public SheetRowSource
{
public:
    LinesSheetRows(QStringList lines, int reportedRows, int columnCount, int maxCells);
    bool NextRow(QList<QStringView>& cells) override;
    int ReportedRows() const override { return m_reportedRows; }

private:
    QStringList m_lines;
    qsizetype m_next = 0;
    int m_reportedRows;
    int m_maxCells;
};

// The first sheet of a workbook read by the XLSX reader library, to its last record that
// holds a value. A record whose every value is empty gives no cell; the column count is the
// count of the last record that is not empty, up to its last value. A cell is copied no
// further than the cap, however long the library's text is.
class XlsxSheetRows : public SheetRowSource
{
public:
    // Null when the library is missing, cannot read the file or finds no sheet; loadError
    // gets the library's error of a file it could not read (tabulon::LoadXLSX), else 0.
    static std::unique_ptr<XlsxSheetRows> Open(const QString& fileName, int maxCells, int* loadError = nullptr);
    bool NextRow(QList<QStringView>& cells) override;
    int ReportedRows() const override { return m_records; }
    int SheetCount() const { return m_sheets; }

private:
    XlsxSheetRows() = default;

    std::unique_ptr<tabulon::CWorkBook> m_book;
    const TabulonSheet* m_sheet = nullptr;
    int m_sheets = 0;
    int m_records = 0;
    int m_next = 0;
    int m_maxCells = 0;
};

// Every row of the source as a tab-separated line, until the lines reach the import's total cap.
QStringList ReadLines(SheetRowSource& rows);

// Splits a line at the separator into its cells up to the last one that holds a value, at
// most maxCells of them (all when 0), each cut to the cell cap; true when a cell was cut.
// valueCells gets how many cells the line holds up to its last value, kept or not.
bool SplitCells(QStringView line, QChar separator, int maxCells, QList<QStringView>& cells, int& valueCells);
// One past the record's last value that is not empty (0 for a record of empty values).
int RecordValueCount(const TabulonRecord* record);
// A library text measured no further than the cell cap; cut tells whether it was longer.
QStringView CappedText(const char16_t* text, bool* cut);
// The cells as a tab-separated line, and as texts of their own.
QString JoinCells(const QList<QStringView>& cells);
QStringList CellTexts(const QList<QStringView>& cells);
