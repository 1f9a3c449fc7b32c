#pragma once

#include "recipients/Gridwheel.h"
#include "recipients/Importedrows.h"
#include "recipients/Textpool.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rows of the address grid: name, phone, where the row came from and the delete mark.
// The grid always keeps at least one row, so an empty list is one blank row. A row is a
// recipient when its trimmed phone is not empty; every count and list skips the others.
class AddressGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, PhoneColumn = 1, SourceColumn = 2, DeleteColumn = 3, kColumns = 4 };

    static const QString kTyped;       // "직접입력"
    static const QString kImported;    // "엑셀입력"
    static const QString kAddressBook; // "주소록"
    static const QString kDeleteMark;  // "삭제"

    explicit AddressGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Only the name and the phone are selected and edited in place.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Fewer than one row leaves one row (whose cells keep their texts); new rows are blank.
    void SetRowCount(int rows);
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // Empties columns 0 to 3 of the row.
    void ClearRow(int row);
    // The only row is emptied, any other row removed.
    void DeleteRow(int row);
    // Writes into the blank first row of an empty grid, else appends a row.
    void AddAddress(const QString& name, const QString& phone, const QString& source);
    // The rows of an import: name, phone, "엑셀입력" and the delete mark.
    void SetExcelRow(int row, const QString& name, const QString& phone);
    // The same for the first count rows of an import's batch from row first on, the grid grown
    // to hold them; one change is signalled for the whole run.
    void SetExcelRows(int first, const ImportedRows& rows, qsizetype count);
    // Room for that many rows, so that a long import does not move the rows again and again.
    void ReserveRows(int rows);

    int GetAddressCount() const;
    // "name=phone" for every recipient row, in row order; both trimmed.
    QStringList GetAddressList() const;
    void AddPhonesTo(QStringList& target) const;

    // The text of a recipient row as the send flow reads it, or nothing for a row without
    // a phone.
    static std::optional<QString> RecipientLine(const QString& name, const QString& phone);

private:
    // The name and the phone packed (their texts in m_texts), and the source and delete
    // columns as one of a few texts kept once in m_labels: a row of a long import holds no
    // allocation of its own.
    struct Row : PackedAddress
    {
        quint32 source = 0; // index into m_labels; 0 is the empty text
        quint32 mark = 0;
    };
    quint32 Label(const QString& text);
    QString Name(const Row& row) const { return m_texts.View(row.name).toString(); }
    void SetName(Row& row, QStringView name);
    void SetPhone(Row& row, QStringView phone);
    // Copies the texts in use into a fresh pool once most of the pool is garbage.
    void CompactTexts();
    // Room in the pool for `more` characters and, judged by the characters per row so far,
    // for the texts of all the rows the grid has room for.
    void ReserveTexts(qsizetype more, int rowsAfter);

    std::vector<Row> m_rows;
    TextPool m_texts;
    QStringList m_labels;
};

// The page arithmetic of the grid's mouse wheel (pages of 14 rows): where the current row
// and the first visible row go, or nothing when the grid scrolls by itself.
namespace AddressGridWheel {
using Move = GridWheel::Move;
std::optional<Move> Down(int top, int row, int rowCount);
std::optional<Move> Up(int top, int row);
} // namespace AddressGridWheel

// The typing filter of the hand-entry phone box: digits and "-" stay, anything else typed
// is taken back.
QString FilterPhoneTyping(const QString& text);
