#pragma once

#include "Eventpump.h"
#include "Importedrows.h"
#include "Importlimits.h"
#include "Importsummary.h"
#include "Takennumbers.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

class AddressGridModel;
class SheetRowSource;

// The recipients of a workbook or a text file imported into the address grid: which of the
// first two fields holds the phone, every number checked and normalised, duplicates dropped,
// no more rows than the balance pays for. The balance (how many messages it pays for) and the
// duplicate rule come in as arguments; nothing here asks the main window.
//
// Rows are taken one at a time from their reader and only the accepted ones are kept; the grid
// receives them in batches, and whether a number is a duplicate is settled a few rows after it
// was read, so that the look-ups of several rows overlap.
class RecipientImport
{
public:
    explicit RecipientImport(AddressGridModel& grid);
    RecipientImport(const RecipientImport&) = delete;
    RecipientImport& operator=(const RecipientImport&) = delete;

    // Keeps the window alive while a reader reads a part of its file (the rows accepted so far
    // go into the grid first); for the reader of the workbook import.
    std::function<void()> PartHook() { return m_pump.LookHook(); }

    // A workbook's rows replace the grid's rows. The first row is taken to be a title row; the
    // rows after it tell which field holds the phone.
    ImportSummary Workbook(SheetRowSource& rows, int cap, bool allowDuplicates);
    // A text file's lines follow the grid's rows, whose numbers count as taken and which share
    // the balance. Its first line tells which field holds the phone.
    ImportSummary TextFile(const QString& path, QChar separator, int cap, bool allowDuplicates);

    // One pair checked and, when it is a mobile number, written into the grid's next row.
    bool AddRowToGrid(QStringView name, const QString& phone, int& duplicates, int& accepted);

private:
    void BeginGridRows(int firstRow, bool allowDuplicates);
    void FlushGridRows();
    // Room in the grid and the taken list for the rows an import expects to accept.
    void ReserveRows(int rows);
    // One row of a workbook import: the two fields in the column order, the phone's number
    // form read, then "?", "-" and "." removed from both.
    void ImportWorkbookRow(const QList<QStringView>& cells, int order, int& duplicates, int& accepted);
    // Takes a checked number (its key as stored, and the key's TakenNumbers::AsInteger or 0).
    // Whether it is a duplicate is settled a few rows later (SettleRows); until then the row
    // counts in accepted and the held characters.
    void AddKeyToGrid(QStringView name, QStringView key, quint64 integer, int& duplicates, int& accepted);
    // Looks up the numbers of the rows taken since the last call, in their order: a
    // duplicate's row goes, and accepted and the held characters no longer count it.
    void SettleRows(int& duplicates, int& accepted);
    // The grid's rows once the import ends, however it ends.
    void EndGridRows(int accepted);
    // Before a row: whether the rows kept reach the import's total cap. Rows not yet settled
    // count in both the held characters and accepted: where the import may stop, what they
    // may lose is settled first. Asked for every row.
    bool ReachedTotalCap(int cap, int& duplicates, int& accepted)
    {
        if (m_heldChars < ImportLimits::kMaxImportChars && accepted < cap)
            return false;
        SettleRows(duplicates, accepted);
        return m_heldChars >= ImportLimits::kMaxImportChars;
    }
    // The ends of an import: stopped where the balance paid for no more, or through.
    ImportSummary StopAtBalance(int accepted);
    ImportSummary Finish(int total, int accepted, int duplicates, const ImportNotes& notes);

    AddressGridModel& m_grid;
    EventPump m_pump;
    TakenNumbers m_takenPhones; // numbers taken during the import
    int m_firstGridRow = 0;     // where the first accepted row goes
    int m_writtenRows = 0;      // accepted rows already in the grid
    qsizetype m_heldChars = 0;  // characters of the accepted rows
    bool m_allowDuplicates = false;
    ImportedRows m_pendingRows; // accepted rows not yet in the grid
    // The last rows of m_pendingRows whose numbers are not yet looked up.
    qsizetype m_unsettledRows = 0;
    // A row's name while it is cleaned, kept from row to row for its room.
    QString m_nameText;
};
