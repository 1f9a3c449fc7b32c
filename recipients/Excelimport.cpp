// Recipient import of CExcelUtil: workbooks and text files into the address grid, the
// clipboard into the paste frame's grid.
#include "Excelutil.h"

#include "Addressgridmodel.h"
#include "CodeSite.h"
#include "Excelautomation.h"
#include "Excelconverte.h"
#include "Inimodule.h"
#include "Mainwindowaccess.h"
#include "Pastegrid.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>

const QString CExcelUtil::kBalanceShort =
    QStringLiteral("잔액이 부족하여 모든 연락처를 불러오지 못했습니다.\n\n충전 후 사용해주세요.");
const QString CExcelUtil::kWorkbookDone = QStringLiteral("엑셀정보 불러오기를 마쳤습니다.");
const QString CExcelUtil::kTextDone = QStringLiteral("텍스트파일 불러오기 완료.");
const QString CExcelUtil::kPasteDone = QStringLiteral("엑셀 붙여넣기 주소록 추가 완료.");

namespace {

CExcelUtil::BalanceCap g_balanceCap;

int CurrentBalanceCap() { return g_balanceCap ? g_balanceCap() : MainWindowAccess::Get().SendableLimit(); }

// Trim as the program always did: every code point at or below U+0020 at either end.
QString TrimLow(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString RemoveAll(QString text, std::initializer_list<QChar> chars)
{
    for (QChar c : chars)
        text.remove(c);
    return text;
}

bool DuplicatesAllowed()
{
    return MainWindowAccess::Get().IsDuplicateSendAllowed();
}

// The progress overlay over the main window while an import runs, hidden however it ends.
class ProgressShown
{
public:
    ProgressShown() { MainWindowAccess::Get().ShowProgress(MainWindowAccess::Get().Window()); }
    ~ProgressShown() { MainWindowAccess::Get().HideProgress(); }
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

// Which field of the lines holds the phone, judged by one line: 1 (name first) when its
// second tab-separated field reads as a number, else 2.
int OrderOfSample(QString sample)
{
    if (!sample.contains(u'\t'))
        return 2;
    QString first, second;
    CExcelUtil::SplitFirstField(sample, first, u'\t');
    CExcelUtil::SplitFirstField(sample, second, u'\t');
    return CExcelUtil::IsNumeric(RemoveAll(second, {u'-', u'.'})) ? 1 : 2;
}

const QString kNameTitle = QStringLiteral("이름");
const QString kPhoneTitle = QStringLiteral("번호");

// The column order of the rows a paste grid already holds, so that a second paste does not
// mix the columns: its title row tells, else its first filled row; 0 when it holds none.
int HeldOrder(const PasteGrid& grid)
{
    int filled = -1;
    for (int row = 1; row < grid.RowCount() && filled < 0; ++row)
        if (!TrimLow(grid.Cell(row, 0)).isEmpty() || !TrimLow(grid.Cell(row, 1)).isEmpty())
            filled = row;
    if (filled < 0)
        return 0;
    const QString left = TrimLow(grid.Cell(0, 0));
    const QString right = TrimLow(grid.Cell(0, 1));
    if (left == kNameTitle && right == kPhoneTitle)
        return 1;
    if (left == kPhoneTitle && right == kNameTitle)
        return 2;
    if (CExcelUtil::IsNumeric(CExcelUtil::NormalizePhone(TrimLow(grid.Cell(filled, 1)))))
        return 1;
    if (CExcelUtil::IsNumeric(CExcelUtil::NormalizePhone(TrimLow(grid.Cell(filled, 0)))))
        return 2;
    return 0;
}

// The clipboard's text as string-list lines: CR LF, CR or LF; a final break adds no line.
QStringList ClipboardLines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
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
        field = TrimLow(line);
        line.clear();
        return;
    }
    field = TrimLow(line.left(p));
    line = line.mid(p + 1);
}

QString CExcelUtil::NormalizePhone(const QString& phone)
{
    return RemoveAll(phone, {u' ', u'-', u'.'});
}

void CExcelUtil::TakePhone(const QString& key)
{
    m_takenPhones.insert(key);
}

bool CExcelUtil::IsTaken(const QString& key) const
{
    return m_takenPhones.contains(key);
}

bool CExcelUtil::BalanceStop(int cap, int accepted) const
{
    if (cap > 0 && accepted < cap)
        return false;
    ShowMessage(kBalanceShort);
    MainWindowAccess::Get().RefreshBalance(false);
    return true;
}

bool CExcelUtil::AddRowToGrid(AddressGridModel& grid, const QString& name, const QString& phone, int& duplicates,
                              int& accepted)
{
    QString number = phone;
    // A number whose leading zero a spreadsheet dropped.
    if (!number.isEmpty() && number.at(0).isDigit() && number.at(0) != u'0')
        number.prepend(u'0');
    if (!IsMobileNumber(number))
        return false;
    // The key is the number exactly as it is stored, so "010-1.2" and "010 12" are one number.
    const QString key = NormalizePhone(number);
    if (!DuplicatesAllowed() && IsTaken(key))
    {
        ++duplicates;
        return false;
    }
    grid.SetExcelRow(m_firstGridRow + accepted, name, key);
    ++accepted;
    TakePhone(key);
    return true;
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
    const QStringList lines = PrePareExcel(path, IsXlsName(path));
    CloseExcelFile();
    if (lines.isEmpty())
        return;
    // The first line is taken to be a title row: the second one tells the order.
    const int order = lines.size() >= 2 ? OrderOfSample(TrimLow(lines.at(1))) : 0;
    const int cap = CurrentBalanceCap();
    m_firstGridRow = 0;
    m_takenPhones.clear(); // only numbers of the same file count as duplicates
    grid.SetRowCount(int(std::min<qsizetype>(lines.size(), std::max(cap, 0))));
    int total = 0, accepted = 0, duplicates = 0;
    for (const QString& text : lines)
    {
        ++total;
        if (BalanceStop(cap, accepted))
        {
            grid.SetRowCount(accepted);
            return;
        }
        QCoreApplication::processEvents();
        QString line = text;
        QString first, second; // each line's fields start empty
        SplitFirstField(line, first, u'\t');
        SplitFirstField(line, second, u'\t');
        first = RemoveAll(first, {u'?', u'-', u'.'});
        second = RemoveAll(second, {u'?', u'-', u'.'});
        if (order == 1)
            AddRowToGrid(grid, first, second, duplicates, accepted);
        else
            AddRowToGrid(grid, second, first, duplicates, accepted);
    }
    grid.SetRowCount(accepted);
    m_rows.clear();
    m_takenPhones.clear();
    ShowMessage(Summary(kWorkbookDone, "\n\n[전체  : %d 건] [정상 : %d 건]\n[잘못된번호 : %d 건] [중복된 번호 : %d 건]", total,
                        accepted, duplicates));
}

void CExcelUtil::LoadTextFile(AddressGridModel& grid, const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::LoadTextFile");
    const QString path = fileName.isEmpty() ? OpenFile(false) : fileName;
    ProgressShown progress;
    if (path.isEmpty())
        return;
    m_rows = CExcelConverte::ReadTextLines(path);
    int order = 1;
    if (!m_rows.isEmpty())
    {
        bool ok = false;
        const int head = m_rows.first().left(3).toInt(&ok);
        order = ok && head != -1 ? 2 : 1;
    }
    const QString mode = IniMod ? IniMod->ReadPreference(QStringLiteral("select_splitmode"), QString()) : QString();
    const QChar separator = mode == QStringLiteral("0") ? u'\t' : u',';

    // The file's rows follow the rows already in the grid; those numbers count as taken, and
    // what the balance pays for is shared with them.
    const int existing = grid.GetAddressCount();
    QStringList held;
    grid.AddPhonesTo(held);
    m_takenPhones.clear();
    for (const QString& phone : held)
        TakePhone(NormalizePhone(phone));
    m_firstGridRow = existing == 0 ? 0 : grid.rowCount();
    const int cap = CurrentBalanceCap() - existing;
    grid.SetRowCount(m_firstGridRow + int(std::min<qsizetype>(m_rows.size(), std::max(cap, 0))));
    int total = 0, accepted = 0, duplicates = 0;
    for (const QString& text : std::as_const(m_rows))
    {
        ++total;
        QCoreApplication::processEvents();
        if (BalanceStop(cap, accepted))
        {
            grid.SetRowCount(m_firstGridRow + accepted);
            return;
        }
        QString line = TrimLow(text);
        if (line.size() < 2)
            continue;
        QString first, second;
        SplitFirstField(line, first, separator);
        SplitFirstField(line, second, separator);
        if (order == 1)
            AddRowToGrid(grid, first, second, duplicates, accepted);
        else
            AddRowToGrid(grid, second, first, duplicates, accepted);
    }
    grid.SetRowCount(m_firstGridRow + accepted);
    m_rows.clear();
    m_takenPhones.clear();
    ShowMessage(Summary(kTextDone, "\n[전체:%d], [정상:%d][잘못된번호:%d] [중복번호:%d]", total, accepted, duplicates));
    if (IniMod)
        IniMod->WritePreference(QStringLiteral("TextFilePath"), QFileInfo(path).absoluteFilePath());
}

int CExcelUtil::PasteFromClipboard(PasteGrid& grid)
{
    CodeSiteMethod method("CExcelUtil::PasteFromClipboard");
    QClipboard* clipboard = QGuiApplication::clipboard();
    m_rows = ClipboardLines(clipboard->text());
    if (m_rows.isEmpty())
        return 0;
    ClipboardCleared cleared(clipboard);
    ProgressShown progress;

    const int lineOrder = OrderOfSample(m_rows.first());
    const int heldOrder = HeldOrder(grid);
    const int order = heldOrder != 0 ? heldOrder : lineOrder;
    const int phoneColumn = order == 1 ? 1 : 0;
    const int nameColumn = 1 - phoneColumn;

    // The numbers the grid already holds count as taken (the title's word never matches).
    m_takenPhones.clear();
    for (int row = 0; row < grid.RowCount(); ++row)
    {
        const QString held = NormalizePhone(TrimLow(grid.Cell(row, phoneColumn)));
        if (!held.isEmpty())
            TakePhone(held);
    }

    // Only as many lines as the balance pays for are examined; the rest are not reported.
    const int examined = int(std::min<qsizetype>(m_rows.size(), std::max(CurrentBalanceCap(), 0)));
    int next = std::max(grid.RowCount(), 1); // the row of the next line; row 0 is the title
    grid.SetRowCount(next + examined);
    grid.SetCell(0, nameColumn, kNameTitle);
    grid.SetCell(0, phoneColumn, kPhoneTitle);
    int accepted = 0, duplicates = 0;
    for (int i = 0; i < examined; ++i)
    {
        QCoreApplication::processEvents();
        QString line = TrimLow(m_rows.at(i));
        if (line.size() < 2)
        {
            ++next; // an invalid line that keeps its (empty) row
            continue;
        }
        QString first, second; // each line's fields start empty
        SplitFirstField(line, first, u'\t');
        SplitFirstField(line, second, u'\t');
        QString phone = lineOrder == 1 ? second : first;
        if (!phone.startsWith(u'0'))
            phone.prepend(u'0');
        // A wrong number or a duplicate takes its row away: the next line goes there.
        if (!IsMobileNumber(phone))
            continue;
        const QString key = NormalizePhone(phone);
        if (IsTaken(key))
        {
            ++duplicates;
            continue;
        }
        grid.SetCell(next, nameColumn, lineOrder == 1 ? first : second);
        grid.SetCell(next, phoneColumn, key);
        ++next;
        ++accepted;
        TakePhone(key);
    }
    grid.SetRowCount(next);
    m_rows.clear();
    m_takenPhones.clear();
    ShowMessage(Summary(kPasteDone, "\n[전체:%d], [정상:%d][잘못된번호:%d] [중복번호:%d]", examined, accepted, duplicates));
    return order;
}

QString CExcelUtil::ConvertExcelToCsv(const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::ConvertExcelToCsv");
    OpenExcelFile(fileName, false);
    ExcelAutomation& excel = m_excel ? *m_excel : ExcelAutomation::Instance();
    return CExcelConverte().ConvertToCsv(fileName, excel);
}
