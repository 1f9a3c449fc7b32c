// The import of hostile lists, measured: time and the peak memory of the process while a
// list that claims far more than it holds goes through the address grid's import or the
// merge tab's load.
//   huge-string:  a workbook of some 17 KB whose one shared string of 10 MB fills 1,000 cells
//   long-line:    a CSV of 100 MB that is one line
//   plain-100k:   an ordinary list of 100,000 rows, for comparison
//   merge-wide-header, merge-iv65536, merge-xfd1: the merge tab's fixtures of the tests
//                 (tests/recipients/fixtures): a CSV of 1 MB whose title row goes on with
//                 1,000,000 empty columns, a .xls with a stray value at IV65536, an .xlsx with
//                 one at XFD1, each loaded into the merge grid (a column box counted per column)
// Each case runs in a process of its own (so that its peak is its own) and prints one line:
//   case=<name> file_kb=<n> seconds=<s> peak_rss_mb=<mb> before_mb=<mb> rows=<n> [boxes=<n>] message=<text>
// (rows: the address grid's recipients, or the merge grid's rows; boxes: the merge tab's
// columns, one column box each)
//   ./import_bounds [case]
#include "Addressgridmodel.h"
#include "Benchprocess.h"
#include "Excelutil.h"
#include "Mergesheet.h"
#include "Stringgridmodel.h"
#include "WorkbookFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString MakeHugeString(const QDir& dir)
{
    std::string sheet;
    for (int r = 1; r <= 1000; ++r)
    {
        const std::string n = std::to_string(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c></row>";
    }
    tabulon_test::WorkbookBuilder builder;
    builder.AddSheet("Sheet1", tabulon_test::SheetXml(sheet));
    builder.SharedStrings(tabulon_test::PlainStrings({std::string(10 * 1024 * 1024, 'A')}));
    const std::string bytes = builder.Build();
    const QString path = dir.filePath(QStringLiteral("huge-string.xlsx"));
    return Write(path, QByteArray(bytes.data(), qsizetype(bytes.size()))) ? path : QString();
}

QString MakeLongLine(const QDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("long-line.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const QByteArray block(1024 * 1024, 'x');
    for (int i = 0; i < 100; ++i)
        file.write(block);
    return path;
}

QString MakePlain(const QDir& dir)
{
    QByteArray text = "이름,휴대폰\r\n";
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("홍길동%1,010-%2-%3\r\n").arg(i).arg(i / 10000, 4, 10, QLatin1Char('0')).arg(i % 10000, 4, 10, QLatin1Char('0')).toUtf8();
    const QString path = dir.filePath(QStringLiteral("plain-100k.csv"));
    return Write(path, text) ? path : QString();
}

QString Fixture(const QDir&, const char* name)
{
    return QStringLiteral(QUILLON_MERGE_FIXTURES "/") + QString::fromLatin1(name);
}

QString MergeWideHeader(const QDir& dir) { return Fixture(dir, "wide_header.csv"); }
QString MergeIv65536(const QDir& dir) { return Fixture(dir, "value_at_iv65536.xls"); }
QString MergeXfd1(const QDir& dir) { return Fixture(dir, "value_at_xfd1.xlsx"); }

struct Outcome
{
    int rows = 0;
    int boxes = -1; // none: no merge
};

Outcome ImportIntoAddressGrid(const QString& path)
{
    AddressGridModel grid;
    CExcelUtil util;
    util.LoadExcelToAddressGrid(grid, path, true);
    return {grid.GetAddressCount()};
}

// The merge frame's side of a load: the sheet into a grid as the frame keeps it, one check box
// counted per column.
class MergeTab : public IMergeSheetTarget
{
public:
    void ClearColumns() override { boxes = 0; }
    void ShowSheet(MergeSheet sheet) override
    {
        boxes = sheet.columnCount;
        grid.SetColumnCount(sheet.columnCount);
        grid.SetRows(sheet.TakeGrid());
    }

    StringGridModel grid{3};
    int boxes = 0;
};

Outcome LoadIntoMergeTab(const QString& path)
{
    MergeTab tab;
    CExcelUtil util;
    util.OpenExcelForSendMode(tab, path);
    return {tab.grid.RowCount(), tab.boxes};
}

int RunCase(const QString& name, const QString& path)
{
    QString message;
    CExcelUtil::SetBalanceCap([] { return 10000000; });
    CExcelUtil::SetMessageHook([&](const QString& text) { message = text; });
    const double before = PeakResidentMb();
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = name.startsWith(QStringLiteral("merge-")) ? LoadIntoMergeTab(path) : ImportIntoAddressGrid(path);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const QString boxes = outcome.boxes < 0 ? QString() : QStringLiteral(" boxes=%1").arg(outcome.boxes);
    std::printf("case=%s file_kb=%lld seconds=%.3f peak_rss_mb=%.1f before_mb=%.1f rows=%d%s message=%s\n",
                qPrintable(name), QFileInfo(path).size() / 1024, seconds, PeakResidentMb(), before, outcome.rows,
                qPrintable(boxes), qPrintable(QString(message).replace(u'\n', u' ')));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    // A child: import the file given and report.
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0)
        return RunCase(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QTemporaryDir files;
    const QDir dir(files.path());
    const QList<std::pair<QString, QString (*)(const QDir&)>> cases = {
        {QStringLiteral("huge-string"), MakeHugeString},
        {QStringLiteral("long-line"), MakeLongLine},
        {QStringLiteral("plain-100k"), MakePlain},
        {QStringLiteral("merge-wide-header"), MergeWideHeader},
        {QStringLiteral("merge-iv65536"), MergeIv65536},
        {QStringLiteral("merge-xfd1"), MergeXfd1},
    };
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const auto& [name, make] : cases)
    {
        if (!only.isEmpty() && only != name)
            continue;
        const QString path = make(dir);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), name, path});
        child.waitForFinished(-1);
    }
    return 0;
}
