// Recipient import of CExcelUtil: workbooks and text files into the address grid.
#include "Excelutil.h"

#include "Addressgridmodel.h"
#include "CodeSite.h"
#include "Excelautomation.h"
#include "Excelconverte.h"
#include "Inimodule.h"
#include "Mainwindowaccess.h"
#include "Quilpostmain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

const QString CExcelUtil::kBalanceShort =
    QStringLiteral("잔액이 부족하여 모든 연락처를 불러오지 못했습니다.\n\n충전 후 사용해주세요.");
const QString CExcelUtil::kWorkbookDone = QStringLiteral("엑셀정보 불러오기를 마쳤습니다.");
const QString CExcelUtil::kTextDone = QStringLiteral("텍스트파일 불러오기 완료.");

namespace {

CExcelUtil::BalanceCap g_balanceCap;

int CurrentBalanceCap() { return g_balanceCap ? g_balanceCap() : MainWindowAccess::SendableLimit(); }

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
    return Frm_Main && Frm_Main->chkDupSend && Frm_Main->chkDupSend->isChecked();
}

// The progress overlay over the main window while an import runs, hidden however it ends.
class ProgressShown
{
public:
    ProgressShown()
    {
        if (Frm_Main)
            Frm_Main->m_frameDockManager.ShowProgress(Frm_Main);
    }
    ~ProgressShown()
    {
        if (Frm_Main)
            Frm_Main->m_frameDockManager.HideProgress();
    }
};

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
    MainWindowAccess::RefreshBalance(false);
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
    int order = 0;
    if (lines.size() >= 2)
    {
        QString sample = TrimLow(lines.at(1));
        order = 2;
        if (sample.contains(u'\t'))
        {
            QString first, second;
            SplitFirstField(sample, first, u'\t');
            SplitFirstField(sample, second, u'\t');
            order = IsNumeric(RemoveAll(second, {u'-', u'.'})) ? 1 : 2;
        }
    }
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

QString CExcelUtil::ConvertExcelToCsv(const QString& fileName)
{
    CodeSiteMethod method("CExcelUtil::ConvertExcelToCsv");
    OpenExcelFile(fileName, false);
    ExcelAutomation& excel = m_excel ? *m_excel : ExcelAutomation::Instance();
    return CExcelConverte().ConvertToCsv(fileName, excel);
}
