// Recipient import of CExcelUtil: workbooks and text files into the address grid, the
// clipboard into the paste frame's grid. Rows are taken one at a time from their reader and
// only the accepted ones are kept; the grid receives them in batches.
#include "Excelutil.h"

#include "Addressgridmodel.h"
#include "AnsiCodec.h"
#include "CodeSite.h"
#include "Excelautomation.h"
#include "Excelconverte.h"
#include "Importlimits.h"
#include "Inimodule.h"
#include "LoneSurrogates.h"
#include "Mainwindowaccess.h"
#include "Pastegrid.h"
#include "Sheetrowsource.h"
#include "Textfilereader.h"
#include "Texttrim.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <array>

const QString CExcelUtil::kBalanceShort =
    QStringLiteral("잔액이 부족하여 모든 연락처를 불러오지 못했습니다.\n\n충전 후 사용해주세요.");
const QString CExcelUtil::kWorkbookDone = QStringLiteral("엑셀정보 불러오기를 마쳤습니다.");
const QString CExcelUtil::kTextDone = QStringLiteral("텍스트파일 불러오기 완료.");
const QString CExcelUtil::kPasteDone = QStringLiteral("엑셀 붙여넣기 주소록 추가 완료.");
const QString CExcelUtil::kCutNote =
    QStringLiteral("\n\n※ 너무 긴 내용이 있는 %1건은 앞부분만 읽었습니다.\n(한 칸 최대 %2자, 한 줄 최대 %3자)");
const QString CExcelUtil::kFullNote = QStringLiteral("\n\n※ 한 번에 불러올 수 있는 양을 넘어 여기까지만 불러왔습니다.");
const QString CExcelUtil::kReplacedNote =
    QStringLiteral("\n\n※ 파일에서 읽을 수 없는 글자 %1개는 '\uFFFD'로 바꾸어 읽었습니다.");

namespace {

CExcelUtil::BalanceCap g_balanceCap;

int CurrentBalanceCap() { return g_balanceCap ? g_balanceCap() : MainWindowAccess::Get().SendableLimit(); }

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

int ExpectedRows(int accepted, int examined, qint64 estimatedTotal, int cap)
{
    const double share = examined > 0 ? double(accepted) / examined : 1.0;
    return int(std::min<double>(cap, share * double(estimatedTotal) * 1.02));
}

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

// The text without any of the three characters, in one pass: the view itself when it holds
// none, else a copy in kept (which keeps its room from call to call).
QStringView RemoveAll(QStringView text, QChar a, QChar b, QChar c, QString& kept)
{
    const auto removed = [&](QChar x) { return x == a || x == b || x == c; };
    const auto first = std::find_if(text.begin(), text.end(), removed);
    if (first == text.end())
        return text;
    kept.resize(text.size());
    QChar* out = std::copy(text.begin(), first, kept.data());
    for (auto at = first; at != text.end(); ++at)
        if (!removed(*at))
            *out++ = *at;
    kept.resize(out - kept.data());
    return kept;
}

// The same as a text of its own: shared when it holds none.
QString RemoveAll(const QString& text, QChar a, QChar b, QChar c)
{
    QString kept;
    return RemoveAll(QStringView(text), a, b, c, kept).size() == text.size() ? text : kept;
}

// "?", "-" and "." removed, as a workbook import does to both fields.
QString WithoutMarks(const QString& text)
{
    return RemoveAll(text, u'?', u'-', u'.');
}

QStringView WithoutMarks(QStringView text, QString& kept)
{
    return RemoveAll(text, u'?', u'-', u'.', kept);
}

bool IsAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// "#,##0" whatever the locale.
QString Grouped(qsizetype n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

// The progress overlay over the main window while an import runs, hidden however it ends.
class ProgressShown
{
public:
    ProgressShown() { MainWindowAccess::Get().ShowProgress(MainWindowAccess::Get().Window()); }
    ~ProgressShown() { MainWindowAccess::Get().HideProgress(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;
};

// The clipboard is emptied when a paste that held lines ends, however it ends.
class ClipboardCleared
{
public:
    explicit ClipboardCleared(QClipboard* clipboard) : m_clipboard(clipboard) {}
    ~ClipboardCleared() { m_clipboard->clear(); }
    ClipboardCleared(const ClipboardCleared&) = delete;
    ClipboardCleared& operator=(const ClipboardCleared&) = delete;

private:
    QClipboard* m_clipboard;
};

// Keeps the window alive during a long import: the event queue runs when some time has
// passed since it last ran, looked at every few hundred rows and after every part of a text
// file that is read, never once per row. What must be consistent while events run (the
// rows written into the grid) is settled first.
class ImportPump
{
public:
    explicit ImportPump(std::function<void()> beforeEvents) : m_beforeEvents(std::move(beforeEvents))
    {
        m_clock.start();
    }
    void Row()
    {
        if (++m_rows % kRowsPerLook == 0)
            Look();
    }
    void Look()
    {
        if (m_clock.elapsed() < kIntervalMs)
            return;
        m_beforeEvents();
        QCoreApplication::processEvents();
        m_clock.restart();
    }

private:
    static constexpr int kRowsPerLook = 256;
    static constexpr qint64 kIntervalMs = 40;
    std::function<void()> m_beforeEvents;
    QElapsedTimer m_clock;
    int m_rows = 0;
};

// Which field of the lines holds the phone, judged by one line: 1 (name first) when its
// second tab-separated field reads as a number once cleaned like a phone (a no-break space
// from a web page gone, a numeric cell's exponent or decimal form read), else 2.
int OrderOfSample(QString sample)
{
    if (!sample.contains(u'\t'))
        return 2;
    QString first, second;
    CExcelUtil::SplitFirstField(sample, first, u'\t');
    CExcelUtil::SplitFirstField(sample, second, u'\t');
    if (const std::optional<QString> cleaned = CExcelUtil::CleanPhone(second))
        second = *cleaned;
    return CExcelUtil::IsNumeric(RemoveAll(second, u'-', u'.', u'-')) ? 1 : 2;
}

// Whether a cell reads as a whole mobile number once cleaned as the import cleans a phone:
// digits only, a dropped leading zero put back, a mobile prefix and 10 or 11 digits (so that a
// row number such as 10 is no number here).
bool ReadsAsMobileNumber(QStringView cell)
{
    const std::optional<QString> cleaned = CExcelUtil::CleanPhone(TrimBlanks(cell).toString());
    if (!cleaned)
        return false;
    QString digits = CExcelUtil::NormalizePhone(RemoveAll(*cleaned, u'?', u'-', u'.'));
    if (!CExcelUtil::IsNumeric(digits))
        return false;
    if (digits.at(0) != u'0')
        digits.prepend(u'0');
    return digits.size() >= 10 && digits.size() <= 11 && CExcelUtil::IsMobileNumber(digits);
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

// Rows read ahead, after the title row, to find one that tells the column order. A list whose
// first thousand rows hold no name beside a number has no order to find: the first of them
// decides as it always did.
constexpr qsizetype kOrderLookahead = 1000;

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
    if (CExcelUtil::IsNumeric(CExcelUtil::NormalizePhone(TrimBlanks(grid.Cell(filled, 1)))))
        return 1;
    if (CExcelUtil::IsNumeric(CExcelUtil::NormalizePhone(TrimBlanks(grid.Cell(filled, 0)))))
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

// A line of the clipboard or of a text file cut in two fields at the separator, each cut
// to the cell cap; true when anything was cut.
bool TwoFields(QString line, QChar separator, QString& first, QString& second)
{
    first.clear();
    second.clear();
    CExcelUtil::SplitFirstField(line, first, separator);
    CExcelUtil::SplitFirstField(line, second, separator);
    const bool cutFirst = ImportLimits::CutToCell(first);
    const bool cutSecond = ImportLimits::CutToCell(second);
    return cutFirst || cutSecond;
}

QString Summary(const QString& head, const char* format, int total, int accepted, int duplicates)
{
    return head + QString::asprintf(format, total, accepted, total - accepted - duplicates, duplicates);
}

} // namespace

void CExcelUtil::SetBalanceCap(BalanceCap cap) { g_balanceCap = std::move(cap); }

bool CExcelUtil::IsNumeric(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void CExcelUtil::SplitFirstField(QString& line, QString& field, QChar separator)
{
    if (line.isEmpty())
        return;
    const qsizetype p = line.indexOf(separator);
    if (p < 0)
    {
        field = TrimBlanks(line);
        line.clear();
        return;
    }
    field = TrimBlanks(line.left(p));
    line = line.mid(p + 1);
}

QString CExcelUtil::NormalizePhone(const QString& phone)
{
    return RemoveAll(phone, u' ', u'-', u'.');
}

std::optional<QString> CExcelUtil::NumberCellDigits(QStringView text)
{
    // digits ["." digits] ["E" [sign] digits], the integral part without a leading zero
    // (a phone written "010.1234" keeps its dots), and a "." or an exponent present.
    const auto digitsAt = [&](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
            ++end;
        return end;
    };
    const qsizetype intEnd = digitsAt(0);
    if (intEnd == 0 || (text.at(0) == u'0' && intEnd > 1))
        return std::nullopt;
    qsizetype at = intEnd;
    QStringView fraction;
    if (at < text.size() && text.at(at) == u'.') {
        const qsizetype end = digitsAt(at + 1);
        if (end == at + 1)
            return std::nullopt;
        fraction = text.mid(at + 1, end - at - 1);
        at = end;
    }
    int exponent = 0;
    const bool hasExponent = at < text.size() && (text.at(at) == u'E' || text.at(at) == u'e');
    if (hasExponent) {
        ++at;
        const bool negative = at < text.size() && text.at(at) == u'-';
        if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
            ++at;
        const qsizetype end = digitsAt(at);
        if (end == at || end - at > 3)
            return std::nullopt;
        exponent = text.mid(at, end - at).toInt() * (negative ? -1 : 1);
        at = end;
    }
    if (at != text.size() || (fraction.isEmpty() && !hasExponent))
        return std::nullopt;
    // The point moves by the exponent; what lies after it must be zeros.
    const QString digits = text.left(intEnd).toString() + fraction.toString();
    const qsizetype point = intEnd + exponent;
    constexpr qsizetype kLongestNumber = 30; // no phone number comes near
    if (point > kLongestNumber)
        return QString();
    for (qsizetype i = std::max<qsizetype>(point, 0); i < digits.size(); ++i)
        if (digits.at(i) != u'0')
            return QString();
    QString integral = point <= 0 ? QString() : digits.left(point);
    if (point > digits.size())
        integral += QString(point - digits.size(), u'0');
    while (integral.size() > 1 && integral.at(0) == u'0')
        integral.remove(0, 1);
    return integral.isEmpty() ? QStringLiteral("0") : integral;
}

std::optional<QString> CExcelUtil::CleanPhone(const QString& phone)
{
    QString text = phone;
    if (!IsAscii(text)) {
        // A no-break or zero-width space copied from a web page has no CP949 form: it
        // reads "?" there, and that "?" goes. A "?" of the text itself stays.
        QString kept;
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(at, length);
            if (character.at(0).unicode() < 0x80 || AnsiCodec::ToAnsi(character) != "?")
                kept += character;
            at += length;
        }
        text = kept;
    }
    if (const std::optional<QString> digits = NumberCellDigits(text)) {
        if (digits->isEmpty())
            return std::nullopt;
        return *digits;
    }
    return text;
}

bool CExcelUtil::TakePhone(const QString& key)
{
    return m_takenPhones.Insert(key);
}

bool CExcelUtil::BalanceStop(int cap, int accepted) const
{
    if (cap > 0 && accepted < cap)
        return false;
    ShowMessage(kBalanceShort);
    MainWindowAccess::Get().RefreshBalance(false);
    return true;
}

void CExcelUtil::BeginGridRows(int firstRow)
{
    m_firstGridRow = firstRow;
    m_writtenRows = 0;
    m_heldChars = 0;
    m_pendingRows.Clear();
    m_pendingRows.rows.reserve(kFlushRows); // kept from batch to batch
    m_unsettledRows = 0;
    m_allowDuplicates = MainWindowAccess::Get().IsDuplicateSendAllowed();
}

void CExcelUtil::ReserveRows(AddressGridModel& grid, int rows)
{
    grid.ReserveRows(m_firstGridRow + rows);
    m_takenPhones.Reserve(m_takenPhones.Size() + rows);
}

void CExcelUtil::FlushGridRows(AddressGridModel& grid)
{
    // Rows not yet settled stay behind: they may be duplicates.
    const qsizetype rows = qsizetype(m_pendingRows.rows.size()) - m_unsettledRows;
    if (rows == 0)
        return;
    grid.SetExcelRows(m_firstGridRow + m_writtenRows, m_pendingRows, rows);
    m_pendingRows.KeepFrom(size_t(rows));
    m_writtenRows += int(rows);
}

void CExcelUtil::SettleRows(int& duplicates, int& accepted)
{
    std::vector<PackedAddress>& rows = m_pendingRows.rows;
    TextPool& texts = m_pendingRows.texts;
    const qsizetype end = qsizetype(rows.size());
    const qsizetype first = end - m_unsettledRows;
    qsizetype kept = first;
    for (qsizetype at = first; at < end; ++at)
    {
        const PackedAddress& row = rows[size_t(at)];
        const bool taken = row.digits != 0 ? m_takenPhones.InsertInteger(row.digits) : TakePhone(row.Phone(texts));
        if (!taken && !m_allowDuplicates)
        {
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

QString CExcelUtil::WithNotes(const QString& summary, const ImportNotes& notes)
{
    QString text = summary;
    if (notes.cutRows > 0)
        text += kCutNote.arg(notes.cutRows).arg(Grouped(ImportLimits::kMaxCellChars), Grouped(ImportLimits::kMaxLineChars));
    if (notes.full)
        text += kFullNote;
    if (notes.replaced > 0)
        text += kReplacedNote.arg(Grouped(notes.replaced));
    if (notes.valueColumns > notes.keptColumns)
        text += kColumnsCutNote.arg(Grouped(notes.valueColumns), Grouped(notes.keptColumns));
    return text;
}

bool CExcelUtil::AddRowToGrid(AddressGridModel& grid, QStringView name, const QString& phone, int& duplicates,
                              int& accepted)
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
    AddKeyToGrid(grid, name, key, TakenNumbers::AsInteger(key).value_or(0), duplicates, accepted);
    return true;
}

void CExcelUtil::AddKeyToGrid(AddressGridModel& grid, QStringView name, QStringView key, quint64 integer,
                              int& duplicates, int& accepted)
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
        FlushGridRows(grid);
}

void CExcelUtil::LoadExcelToAddressGrid(AddressGridModel& grid, const QString& fileName, bool skipOpen)
{
    CodeSiteMethod method("CExcelUtil::LoadExcelToAddressGrid");
    m_isLibraryLoadMode = false;
    QString path = fileName;
    if (!skipOpen)
    {
        if (path.isEmpty())
            path = OpenFile(true);
        if (path.isEmpty())
            return;
        OpenExcelFile(path, false);
        if (IniMod)
            IniMod->WritePreference(QStringLiteral("ExcelPath"), QFileInfo(path).absolutePath() + QDir::separator());
    }
    ProgressShown progress;
    m_sheetCount = m_columnCount = m_rowCount = m_lineCount = 0;
    ImportPump pump([&] { FlushGridRows(grid); });
    // Only the first two cells of a row are ever used.
    const std::unique_ptr<SheetRowSource> rows = OpenRows(path, IsXlsName(path), 2, [&] { pump.Look(); });
    CloseExcelFile();
    QList<QStringView> cells;
    if (!rows || !rows->NextRow(cells))
    {
        if (rows && !rows->EmptyMessage().isEmpty())
            ShowMessage(rows->EmptyMessage());
        return;
    }
    // The first row is taken to be a title row; the rows after it are read until one tells
    // the order, kept as copies (a source's views last until its next row).
    QList<QStringList> ahead{CellTexts(cells)};
    int order = 0;
    while (order == 0 && ahead.size() <= kOrderLookahead && rows->NextRow(cells))
    {
        ahead.append(CellTexts(cells));
        order = OrderOfRow(cells);
    }
    if (order == 0 && ahead.size() > 1)
        order = OrderOfSample(TrimBlanks(ahead.at(1).join(u'\t')));
    const int cap = CurrentBalanceCap();
    BeginGridRows(0);
    m_takenPhones.Clear(); // only numbers of the same file count as duplicates
    int total = 0, accepted = 0, duplicates = 0;
    bool full = false;
    QList<QStringView> held;
    // The rows read ahead, then the rest one at a time.
    for (qsizetype index = 0;; ++index)
    {
        if (index < ahead.size())
            held = QList<QStringView>(ahead.at(index).begin(), ahead.at(index).end());
        else if (!rows->NextRow(cells))
            break;
        // Rows not yet settled count in both; what they may lose is settled before a stop.
        if (m_heldChars >= ImportLimits::kMaxImportChars || accepted >= cap)
            SettleRows(duplicates, accepted);
        if (m_heldChars >= ImportLimits::kMaxImportChars)
        {
            full = true;
            break;
        }
        ++total;
        if (BalanceStop(cap, accepted))
        {
            FlushGridRows(grid);
            grid.SetRowCount(accepted);
            return;
        }
        pump.Row();
        ImportWorkbookRow(grid, index < ahead.size() ? held : cells, order, duplicates, accepted);
        if (accepted == kRowsBeforeReserve)
            ReserveRows(grid, ExpectedRows(accepted, total, rows->EstimatedRows(), cap));
    }
    SettleRows(duplicates, accepted);
    FlushGridRows(grid);
    grid.SetRowCount(accepted);
    m_lineCount = total;
    m_rows.clear();
    m_takenPhones.Clear();
    ShowMessage(WithNotes(Summary(kWorkbookDone, "\n\n[전체  : %d 건] [정상 : %d 건]\n[잘못된번호 : %d 건] [중복된 번호 : %d 건]",
                                  total, accepted, duplicates),
                          {rows->CutRows(), full, rows->ReplacedCount()}));
}

void CExcelUtil::ImportWorkbookRow(AddressGridModel& grid, const QList<QStringView>& cells, int order,
                                   int& duplicates, int& accepted)
{
    const QStringView first = TrimBlanks(cells.value(0));
    const QStringView second = TrimBlanks(cells.value(1));
    const QStringView name = order == 1 ? first : second;
    const QStringView phone = order == 1 ? second : first;
    if (PlainKey key; PlainPhoneKey(phone, key))
    {
        if (!IsMobileNumber(key.View()))
            return;
        AddKeyToGrid(grid, WithoutMarks(name, m_nameText), key.View(), key.integer, duplicates, accepted);
        return;
    }
    // A numeric cell's exponent or decimal form is read before its "." goes.
    const std::optional<QString> cleaned = CleanPhone(phone.toString());
    if (!cleaned)
        return; // a number that is not integral: an invalid line
    AddRowToGrid(grid, WithoutMarks(name, m_nameText), WithoutMarks(*cleaned), duplicates, accepted);
}

void CExcelUtil::LoadTextFile(AddressGridModel& grid, const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::LoadTextFile");
    const QString path = fileName.isEmpty() ? OpenFile(false) : fileName;
    ProgressShown progress;
    if (path.isEmpty())
        return;
    ImportPump pump([&] { FlushGridRows(grid); });
    TextFileReader reader;
    reader.SetPartHook([&] { pump.Look(); });
    QString line;
    const bool any = reader.Open(path) && reader.NextLine(line);
    int order = 1;
    if (any)
    {
        bool ok = false;
        const int head = line.left(3).toInt(&ok);
        order = ok && head != -1 ? 2 : 1;
    }
    const QString mode = IniMod ? IniMod->ReadPreference(QStringLiteral("select_splitmode"), QString()) : QString();
    const QChar separator = mode == QStringLiteral("0") ? u'\t' : u',';

    // The file's rows follow the rows already in the grid; those numbers count as taken, and
    // what the balance pays for is shared with them.
    const int existing = grid.GetAddressCount();
    QStringList held;
    grid.AddPhonesTo(held);
    m_takenPhones.Clear();
    for (const QString& phone : std::as_const(held))
        TakePhone(NormalizePhone(phone));
    BeginGridRows(existing == 0 ? 0 : grid.rowCount());
    const int cap = CurrentBalanceCap() - existing;
    int total = 0, accepted = 0, duplicates = 0, cutRows = 0, cutLines = 0;
    bool full = false;
    for (bool more = any; more; more = reader.NextLine(line))
    {
        const bool cutLine = reader.CutCount() > cutLines;
        cutLines = reader.CutCount();
        if (m_heldChars >= ImportLimits::kMaxImportChars || accepted >= cap)
            SettleRows(duplicates, accepted);
        if (m_heldChars >= ImportLimits::kMaxImportChars)
        {
            full = true;
            break;
        }
        ++total;
        pump.Row();
        if (BalanceStop(cap, accepted))
        {
            FlushGridRows(grid);
            grid.SetRowCount(m_firstGridRow + accepted);
            return;
        }
        line = TrimBlanks(line);
        if (line.size() < 2)
            continue;
        QString first, second;
        cutRows += TwoFields(line, separator, first, second) || cutLine;
        if (order == 1)
            AddRowToGrid(grid, first, second, duplicates, accepted);
        else
            AddRowToGrid(grid, second, first, duplicates, accepted);
        if (accepted == kRowsBeforeReserve && reader.Progress() > 0)
            ReserveRows(grid, ExpectedRows(accepted, total, qint64(total / reader.Progress()), cap));
    }
    SettleRows(duplicates, accepted);
    FlushGridRows(grid);
    grid.SetRowCount(m_firstGridRow + accepted);
    m_rows.clear();
    m_takenPhones.Clear();
    ShowMessage(WithNotes(Summary(kTextDone, "\n[전체:%d], [정상:%d][잘못된번호:%d] [중복번호:%d]", total, accepted, duplicates),
                          {cutRows, full, reader.ReplacedCount()}));
    if (IniMod)
        IniMod->WritePreference(QStringLiteral("TextFilePath"), QFileInfo(path).absoluteFilePath());
}

int CExcelUtil::PasteFromClipboard(PasteGrid& grid)
{
    CodeSiteMethod method("CExcelUtil::PasteFromClipboard");
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString text = clipboard->text();
    ReplaceLoneSurrogates(text);
    LineViews lines(text);
    QStringView view;
    if (!lines.Next(view))
        return 0;
    ClipboardCleared cleared(clipboard);
    ProgressShown progress;

    const int lineOrder = OrderOfSample(view.left(ImportLimits::kMaxLineChars).toString());
    const int heldOrder = HeldOrder(grid);
    const int order = heldOrder != 0 ? heldOrder : lineOrder;
    const int phoneColumn = order == 1 ? 1 : 0;
    const int nameColumn = 1 - phoneColumn;

    // The numbers the grid already holds count as taken (the title's word never matches).
    m_takenPhones.Clear();
    for (int row = 0; row < grid.RowCount(); ++row)
    {
        const QString held = NormalizePhone(TrimBlanks(grid.Cell(row, phoneColumn)));
        if (!held.isEmpty())
            TakePhone(held);
    }

    // Only as many lines as the balance pays for are examined; the rest are not reported.
    const int examined = std::min(CountLines(text), std::max(CurrentBalanceCap(), 0));
    int next = std::max(grid.RowCount(), 1); // the row of the next line; row 0 is the title
    grid.SetRowCount(next + examined);
    grid.SetCell(0, nameColumn, kNameTitle);
    grid.SetCell(0, phoneColumn, kPhoneTitle);
    ImportPump pump([] {});
    int accepted = 0, duplicates = 0, cutRows = 0;
    for (int i = 0; i < examined; ++i)
    {
        if (i > 0)
            lines.Next(view);
        pump.Row();
        const QString line = TrimBlanks(view.left(ImportLimits::kMaxLineChars)).toString();
        const bool cutLine = view.size() > ImportLimits::kMaxLineChars;
        if (line.size() < 2)
        {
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
        if (!TakePhone(key))
        {
            ++duplicates;
            continue;
        }
        grid.SetCell(next, nameColumn, lineOrder == 1 ? first : second);
        grid.SetCell(next, phoneColumn, key);
        ++next;
        ++accepted;
    }
    grid.SetRowCount(next);
    m_rows.clear();
    m_takenPhones.Clear();
    ShowMessage(WithNotes(Summary(kPasteDone, "\n[전체:%d], [정상:%d][잘못된번호:%d] [중복번호:%d]", examined, accepted, duplicates),
                          {cutRows}));
    return order;
}

QString CExcelUtil::ConvertExcelToCsv(const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::ConvertExcelToCsv");
    OpenExcelFile(fileName, false);
    ExcelAutomation& excel = m_excel ? *m_excel : ExcelAutomation::Instance();
    return CExcelConverte().ConvertToCsv(fileName, excel);
}
