// Merge send of CExcelUtil: a workbook loaded into the merge frame's grid with one check box
// per column, the columns' "<title>" tokens in the compose text, and the check of the
// column chosen as the receiver.
#include "Excelutil.h"

#include "CodeSite.h"
#include "Inimodule.h"
#include "Importlimits.h"
#include "Mainwindowaccess.h"
#include "Sheetrowsource.h"
#include "Stringgridmodel.h"
#include "Texttrim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <vector>

const QString CExcelUtil::kMergeLoaded = QStringLiteral(
    "엑셀파일 불러오기를 완료 했습니다.\n\n하단 수신번호 선택하시면\n중복 전화번호 및 잘못된 번호 검사를 실시합니다.");
const QString CExcelUtil::kMergeUnsupported =
    QStringLiteral("지원되지 않는 문서형식입니다. 문서를 확인하신후 이용하여 주십시요.");
const QString CExcelUtil::kMergeBadWorkbook =
    QStringLiteral("올바르지않은 엑셀파일 입니다. 엑셀파일을 확인하신후 다시 이용하여 주십시요.");
const QString CExcelUtil::kMergeCleaned = QStringLiteral("엑셀파일 정리를 완료 했습니다.");
const QString CExcelUtil::kColumnsCutNote =
    QStringLiteral("\n\n※ 값이 있는 열이 %1개로 너무 많아 앞의 %2개 열만 불러왔습니다.");
const char* const CExcelUtil::kColumnNameProperty = "columnName";

namespace {

// The window stays alive during a long load or check without running its events for every
// row: nothing else may change the grid meanwhile, and the rows are written at the end.
class MergePump
{
public:
    void Row()
    {
        if (++m_rows % kRowsPerPump == 0)
            Look();
    }
    void Look() { QCoreApplication::processEvents(); }

private:
    static constexpr int kRowsPerPump = 256;
    int m_rows = 0;
};

// The progress overlay over the main window while a load runs, hidden however it ends.
class LoadProgress
{
public:
    LoadProgress() { MainWindowAccess::Get().ShowProgress(MainWindowAccess::Get().Window()); }
    ~LoadProgress() { MainWindowAccess::Get().HideProgress(); }
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;
};

// The cells of a row as the grid holds them: each trimmed, no more than there are columns,
// and none after the last that holds something (the grid reads the cells a row lacks as
// empty, so a sheet of empty cells costs nothing).
QStringList FittedCells(const QStringList& cells, int count)
{
    qsizetype size = std::min<qsizetype>(cells.size(), count);
    QStringList fitted;
    fitted.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        fitted.append(TrimBlanks(cells.at(i)));
    while (!fitted.isEmpty() && fitted.constLast().isEmpty())
        fitted.removeLast();
    return fitted;
}

QString Token(const QString& columnName) { return QLatin1Char('<') + columnName + QLatin1Char('>'); }

// The value of a merge column line "n=<title>".
QString TokenOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

} // namespace

QPoint CExcelUtil::ColumnBoxPosition(int column)
{
    // Four boxes on the first line; from the fifth on, a second line that grows to the right.
    return column <= 4 ? QPoint(120 * column - 118, 7) : QPoint(120 * column - 598, 27);
}

QCheckBox* CExcelUtil::MakeColumnBox(int column, const QString& name, QWidget* boxArea)
{
    auto* box = new QCheckBox(boxArea);
    box->setObjectName(QStringLiteral("ColumnCheckBox%1").arg(column));
    QString caption = name;
    box->setText(caption.replace(u'&', QStringLiteral("&&"))); // a title shows its "&" as it is
    box->setProperty(kColumnNameProperty, name);
    box->setProperty("Tag", column);
    box->setAttribute(Qt::WA_TranslucentBackground);
    box->move(ColumnBoxPosition(column));
    box->resize(80, box->sizeHint().height());
    QObject::connect(box, &QCheckBox::toggled, box, [this, box] { OnColumnVariableClick(box); });
    box->show();
    return box;
}

int CExcelUtil::OpenExcelForSendMode(QList<QCheckBox*>& columnBoxes, StringGridModel& grid, const QString& fileName,
                                     QComboBox* senderColumns, QComboBox* receiverColumns, QWidget* boxArea)
{
    CodeSiteMethod method("CExcelUtil::OpenExcelForSendMode");
    m_isLibraryLoadMode = false;
    const QString path = fileName.isEmpty() ? OpenFile(true) : fileName;
    if (path.isEmpty())
        return 0;
    OpenExcelFile(path, false);
    if (IniMod)
        IniMod->WritePreference(QStringLiteral("ExcelPath"), QFileInfo(path).absolutePath() + QDir::separator());

    // The merge columns and the compose text keep the tokens of an earlier workbook.
    qDeleteAll(columnBoxes);
    columnBoxes.clear();

    LoadProgress progress;
    try {
        m_sheetCount = m_columnCount = m_rowCount = m_lineCount = 0;
        std::optional<SendModeSheet> sheet = ReadSendModeSheet(path);
        CloseExcelFile();
        if (!sheet)
            return 0;
        FillSendModeGrid(*sheet, columnBoxes, grid, senderColumns, receiverColumns, boxArea);
        return 1;
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("CExcelUtil::OpenExcelForSendMode"), e);
        CloseExcelFile();
        ShowMessage(kMergeBadWorkbook);
        return 0;
    }
}

std::optional<CExcelUtil::SendModeSheet> CExcelUtil::ReadSendModeSheet(const QString& path)
{
    MergePump pump;
    // No more columns than the merge takes are ever read; the source still tells how wide
    // the sheet is.
    const std::unique_ptr<SheetRowSource> rows =
        OpenRows(path, IsXlsName(path), ImportLimits::kMaxMergeColumns, [&pump] { pump.Look(); });
    QList<QStringView> cells;
    if (!rows || !rows->NextRow(cells)) {
        if (rows && !rows->EmptyMessage().isEmpty())
            ShowMessage(rows->EmptyMessage());
        return std::nullopt;
    }
    SendModeSheet sheet;
    sheet.titles = CellTexts(cells);
    // The title row and as many data rows as the balance pays for are kept; the rest is
    // only counted, so that the rows can be held against the count the reader reports. A
    // row that holds nothing is no recipient: it keeps its place without costing a message
    // (a stray value far down must not make the balance look short).
    const qint64 cap = std::max(MainWindowAccess::Get().SendableLimit(), 0);
    qsizetype held = sheet.titles.join(QString()).size();
    int read = 1;
    qint64 recipients = 0;
    while (rows->NextRow(cells)) {
        pump.Row();
        ++read;
        const bool holdsSomething = std::any_of(cells.begin(), cells.end(),
                                                [](QStringView cell) { return !TrimBlanks(cell).isEmpty(); });
        if (sheet.balanceShort || (holdsSomething && recipients == cap)) {
            sheet.balanceShort = true;
            continue;
        }
        recipients += holdsSomething;
        if (held >= ImportLimits::kMaxImportChars) {
            sheet.notes.full = true;
            break;
        }
        sheet.rows.append(CellTexts(cells));
        for (QStringView cell : std::as_const(cells))
            held += cell.size();
    }
    m_rowCount = rows->ReportedRows();
    m_lineCount = read;
    // Cells holding line breaks come out of Excel as extra lines: the rows no longer match.
    if (!sheet.notes.full && read != m_rowCount) {
        ShowMessage(kMergeUnsupported);
        QCoreApplication::processEvents();
        return std::nullopt;
    }
    // Empty rows after the last one that holds something are no recipients.
    while (!sheet.rows.isEmpty() && FittedCells(sheet.rows.constLast(), ImportLimits::kMaxMergeColumns).isEmpty())
        sheet.rows.removeLast();
    // The columns run to the last one that holds a value in any row, titles included, and
    // no further than the merge's cap.
    sheet.notes.valueColumns = rows->ValueColumns();
    m_columnCount = std::min(sheet.notes.valueColumns, ImportLimits::kMaxMergeColumns);
    sheet.notes.cutRows = rows->CutRows();
    sheet.notes.replaced = rows->ReplacedCount();
    return sheet;
}

void CExcelUtil::FillSendModeGrid(const SendModeSheet& sheet, QList<QCheckBox*>& columnBoxes, StringGridModel& grid,
                                  QComboBox* senderColumns, QComboBox* receiverColumns, QWidget* boxArea)
{
    senderColumns->clear();
    receiverColumns->clear();
    const int columns = std::max(m_columnCount, 1);
    const QStringList titles = FittedCells(sheet.titles, columns);
    m_takenPhones.Clear();
    MergePump pump;
    for (int i = 1; i <= columns; ++i) {
        pump.Row();
        const QString name = titles.value(i - 1);
        receiverColumns->addItem(name);
        senderColumns->addItem(name);
        columnBoxes.append(MakeColumnBox(i, name, boxArea));
    }
    // Filling the list selects nothing: the receiver is the user's own choice.
    receiverColumns->setCurrentIndex(-1);
    senderColumns->setCurrentIndex(-1);

    QList<QStringList> rows;
    rows.reserve(sheet.rows.size() + 1);
    rows.append(titles);
    for (const QStringList& row : sheet.rows)
        rows.append(FittedCells(row, columns));
    grid.SetColumnCount(columns);
    grid.SetRows(std::move(rows));
    m_rows.clear();
    if (sheet.balanceShort) {
        // The rows the balance pays for stay in the grid.
        ShowMessage(kBalanceShort);
        MainWindowAccess::Get().RefreshBalance(false);
        return;
    }
    ImportNotes notes = sheet.notes;
    notes.keptColumns = columns;
    ShowMessage(WithNotes(kMergeLoaded, notes));
}

void CExcelUtil::OnColumnVariableClick(QCheckBox* box)
{
    CodeSiteMethod method("CExcelUtil::OnColumnVariableClick");
    const QString name = box->property(kColumnNameProperty).toString();
    if (name.isEmpty()) {
        box->setChecked(false);
        return;
    }
    const QString token = Token(name);
    MainWindowAccess& main = MainWindowAccess::Get();
    main.ClearMemoPlaceholder();
    QStringList columns = main.MergeColumns();
    if (box->isChecked()) {
        // The token goes to the end of the text, wherever the caret is.
        main.SetMemoText(main.MemoText() + token);
        columns.append(QString::number(columns.size()) + QLatin1Char('=') + token);
    } else {
        QString text = main.MemoText();
        text.remove(token, Qt::CaseSensitive);
        main.SetMemoText(text);
        columns.removeIf([&token](const QString& line) { return TokenOf(line) == token; });
    }
    main.SetMergeColumns(columns);
}

void CExcelUtil::CleanReceiverColumn(StringGridModel& grid, const QComboBox& receiverColumns,
                                     const QCheckBox& duplicate)
{
    CodeSiteMethod method("CExcelUtil::CleanReceiverColumn");
    const int column = receiverColumns.currentIndex();
    const int rows = grid.RowCount();
    const bool allowDuplicates = duplicate.isChecked();
    // Only this check's own numbers count as taken.
    m_takenPhones.Clear();
    std::vector<bool> keep(size_t(rows), true);
    int invalid = 0;
    int duplicates = 0;
    MergePump pump;
    for (int r = 1; r < rows; ++r) {
        pump.Row();
        const QString cell = grid.Cell(r, column);
        // A numeric cell's exponent or decimal form reads as its digits; a fraction is no number.
        const std::optional<QString> cleaned = CleanPhone(TrimBlanks(cell));
        QString field = cleaned ? TrimBlanks(*cleaned) : QString();
        QString key = field;
        key.remove(u'-');
        // A number whose leading zero the spreadsheet dropped gets it back, in the cell too.
        if (!key.isEmpty() && key.at(0) >= u'1' && key.at(0) <= u'9') {
            key.prepend(u'0');
            field.prepend(u'0');
        }
        if (!IsNumeric(key) || !IsMobileNumber(field)) {
            keep[size_t(r)] = false;
            ++invalid;
            continue;
        }
        if (field != TrimBlanks(cell))
            grid.SetCell(r, column, field);
        if (!TakePhone(key) && !allowDuplicates) {
            keep[size_t(r)] = false;
            ++duplicates;
        }
    }
    grid.KeepRows(keep);
    m_takenPhones.Clear();
    const int total = rows - 1;
    ShowMessage(kMergeCleaned
                + QString::asprintf("\n\n[전체 : %d건], [정상 : %d건] [중복번호 : %d건] [잘못된 번호 : %d건]", total,
                                    total - invalid - duplicates, duplicates, invalid));
}
