// The merge tab's load of a list beside the address grid's import of the same list: time and
// peak memory of each, in a process of its own, so that every peak is the load's own.
//   merge: the workbook read into the merge grid as the merge tab does it, then the check of
//          its receiver column (column 2, duplicates not allowed), as the first choice of the
//          receiver runs it
//   grid:  the same file imported into the address grid as its spreadsheet button does it
// The lists: a CSV of 1,000,000 rows of three columns (name, mobile number, amount) under one
// title row, and the same first 65,535 rows as a CSV and as a .xls (the most rows a .xls
// holds), so that a .xls row can be held against a CSV row. Every number is distinct and
// valid, so both sides keep every row.
// The runs of every case go in turns, so that all meet the same machine. It prints every run,
// the medians and the ratios merge / grid (goal: at most 1.5x in time and in peak memory for
// the 1,000,000-row CSV) and .xls / CSV, with the machine's load.
//   ./merge_load [--runs 5] [--rows 1000000]
#include "Addressgridmodel.h"
#include "Benchprocess.h"
#include "Excelutil.h"
#include "Mergecolumns.h"
#include "Mergesheet.h"
#include "Stringgridmodel.h"
#include "XlsKit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int kXlsRows = 65535;

QString Name(int i) { return QStringLiteral("홍길동%1").arg(i); }
QString Mobile(int i)
{
    return QStringLiteral("010-%1-%2").arg(i / 10000, 4, 10, QLatin1Char('0')).arg(i % 10000, 4, 10, QLatin1Char('0'));
}
QString Amount(int i) { return QString::number(1000 + i % 90000); }

QString WriteCsv(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray text = QStringLiteral("이름,휴대폰,금액\r\n").toUtf8();
    text.reserve(qsizetype(rows) * 36);
    for (int i = 0; i < rows; ++i)
        text += (Name(i) + u',' + Mobile(i) + u',' + Amount(i) + QStringLiteral("\r\n")).toUtf8();
    return file.write(text) == text.size() ? path : QString();
}

QString WriteXls(const QString& path, int rows)
{
    QList<QStringList> cells{{QStringLiteral("이름"), QStringLiteral("휴대폰"), QStringLiteral("금액")}};
    for (int i = 0; i < rows; ++i)
        cells.append({Name(i), Mobile(i), Amount(i)});
    return XlsKit::WriteWorkbook(path, QStringLiteral("Sheet1"), cells, nullptr) ? path : QString();
}

// The merge frame's side of a load: the sheet into the grid as the frame keeps it.
class MergeTab : public IMergeSheetTarget
{
public:
    void ClearColumns() override {}
    void ShowSheet(MergeSheet sheet) override
    {
        grid.SetColumnCount(sheet.columnCount);
        grid.SetRows(sheet.TakeGrid());
    }

    StringGridModel grid{3};
};

// Runs one side on the file, first thing in this process; prints
// "<seconds> <peak MB> <MB before the load> <rows> <seconds of the receiver check>".
int RunSide(const QString& side, const QString& path)
{
    CExcelUtil::SetBalanceCap([] { return 10000000; });
    CExcelUtil::SetMessageHook([](const QString&) {});
    const double before = PeakResidentMb();
    QElapsedTimer clock;
    clock.start();
    int rows = 0;
    double check = 0;
    if (side == QStringLiteral("merge")) {
        MergeTab tab;
        CExcelUtil util;
        util.OpenExcelForSendMode(tab, path);
        const qint64 loaded = clock.nsecsElapsed();
        rows = MergeColumns::CleanReceiverColumn(tab.grid, 1, false).Valid();
        check = (clock.nsecsElapsed() - loaded) / 1e9;
    } else {
        AddressGridModel grid;
        CExcelUtil util;
        util.LoadExcelToAddressGrid(grid, path, true);
        rows = grid.GetAddressCount();
    }
    std::printf("%.4f %.1f %.1f %d %.4f\n", clock.nsecsElapsed() / 1e9, PeakResidentMb(), before, rows, check);
    return 0;
}

struct Case
{
    QString name;
    QString side;
    QString file;
    int rows;
};

struct Run
{
    double seconds = 0;
    double peakMb = 0;
    double beforeMb = 0;
    double checkSeconds = 0;
};

bool RunChild(const Case& c, Run& run)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), c.side, c.file});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 5)
        return false;
    run = {fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(), fields[4].toDouble()};
    // A load that comes up short is no measure of a load.
    if (fields[3].toInt() != c.rows) {
        std::printf("%-14s ERROR: %d rows of %d\n", qPrintable(c.name), fields[3].toInt(), c.rows);
        return false;
    }
    return true;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QByteArray Load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

int Option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0)
        return RunSide(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    const int runs = std::max(Option(argc, argv, "--runs", 5), 1);
    const int rows = std::max(Option(argc, argv, "--rows", 1000000), 1);
    QTemporaryDir files;
    const QDir dir(files.path());
    const QString big = WriteCsv(dir.filePath(QStringLiteral("list.csv")), rows);
    const QString smallCsv = WriteCsv(dir.filePath(QStringLiteral("list65k.csv")), kXlsRows);
    const QString smallXls = WriteXls(dir.filePath(QStringLiteral("list65k.xls")), kXlsRows);
    if (big.isEmpty() || smallCsv.isEmpty() || smallXls.isEmpty()) {
        std::fprintf(stderr, "cannot write the lists\n");
        return 1;
    }
    const std::vector<Case> cases = {
        {QStringLiteral("grid-csv"), QStringLiteral("grid"), big, rows},
        {QStringLiteral("merge-csv"), QStringLiteral("merge"), big, rows},
        {QStringLiteral("grid-csv65k"), QStringLiteral("grid"), smallCsv, kXlsRows},
        {QStringLiteral("grid-xls65k"), QStringLiteral("grid"), smallXls, kXlsRows},
        {QStringLiteral("merge-csv65k"), QStringLiteral("merge"), smallCsv, kXlsRows},
        {QStringLiteral("merge-xls65k"), QStringLiteral("merge"), smallXls, kXlsRows},
    };
    std::printf("load before: %s\n", Load().constData());
    std::map<QString, std::vector<Run>> done;
    for (int r = 0; r < runs; ++r) {
        for (const Case& c : cases) {
            Run run;
            if (!RunChild(c, run))
                continue;
            done[c.name].push_back(run);
            std::printf("run %d %-14s %8.3f s %8.1f MB peak", r + 1, qPrintable(c.name), run.seconds, run.peakMb);
            if (c.side == QStringLiteral("merge"))
                std::printf("  (receiver check %.3f s)", run.checkSeconds);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf("load after: %s\n\nmedians of %d runs (rows: %d, and %d in the 65k lists)\n", Load().constData(), runs,
                rows, kXlsRows);
    std::map<QString, Run> median;
    for (const Case& c : cases) {
        std::vector<double> seconds, peaks, befores;
        for (const Run& run : done[c.name]) {
            seconds.push_back(run.seconds);
            peaks.push_back(run.peakMb);
            befores.push_back(run.beforeMb);
        }
        const Run m{Median(seconds), Median(peaks), Median(befores)};
        median[c.name] = m;
        // What the load added to the process's peak, per row.
        std::printf("%-14s %8.3f s %8.1f MB peak (%5.1f MB before)  %6.0f bytes/row\n", qPrintable(c.name),
                    m.seconds, m.peakMb, m.beforeMb, (m.peakMb - m.beforeMb) * 1048576.0 / c.rows);
    }
    auto ratio = [&](const char* label, const char* a, const char* b, const char* goal) {
        const Run& x = median[QString::fromLatin1(a)];
        const Run& y = median[QString::fromLatin1(b)];
        std::printf("%-34s time %5.2fx  peak %5.2fx  %s\n", label, y.seconds > 0 ? x.seconds / y.seconds : 0,
                    y.peakMb > 0 ? x.peakMb / y.peakMb : 0, goal);
    };
    std::printf("\n");
    ratio("merge / grid, CSV", "merge-csv", "grid-csv", "(goal: at most 1.5x each)");
    ratio("merge / grid, 65k CSV", "merge-csv65k", "grid-csv65k", "");
    ratio("grid: .xls / CSV, 65k rows", "grid-xls65k", "grid-csv65k", "");
    ratio("merge: .xls / CSV, 65k rows", "merge-xls65k", "merge-csv65k", "");
    return 0;
}
