// Importing a recipient list into the address grid as the spreadsheet button does, with the
// file dialog answered by the generated file: a CSV (read directly) and an .xlsx (written by
// the XLS kit, read back through libtabulon.so beside this program). Every row holds a name
// and a distinct mobile number under one title row, so every number is accepted.
//
// Beside each import runs its floor: the same file read and split in plain C++ (the CSV by
// std::getline and the commas, the .xlsx by the library's C interface), the first two fields
// of every row kept as strings. At the end the ratio import / floor is printed per size;
// each line of the report also gives the page faults per iteration of its side.
//
// Each side is measured twice: warm, again and again in this process, and cold ("...Cold"),
// as the first import of a fresh process (what a user meets: every page the import touches
// is new to the process), each iteration a child process of its own that times only that
// one import or floor. The ratios are printed for both, with cold / warm and the growth from
// 100,000 to 1,000,000 rows. An import that comes up short is reported as an error of its
// benchmark; the others go on.
//   ./import_recipients [--benchmark_filter=...] [--benchmark_repetitions=9]
#include "bench/Benchprocess.h"
#include "recipients/Addressgridmodel.h"
#include "recipients/Excelutil.h"
#include "recipients/Filechoice.h"
#include "xls/XlsKit.h"
#include "xlsxreader/Tabulon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

QTemporaryDir* g_files = nullptr;

// Minor page faults of the process so far. A fault costs tens of microseconds on some virtual
// machines, so how much fresh memory each side touches is reported beside its time.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The faults per iteration from the count at the start of the loop.
void ReportFaults(benchmark::State& state, long before)
{
    state.counters["faults"] = benchmark::Counter(double(MinorFaults() - before), benchmark::Counter::kAvgIterations);
}

QString Name(int i) { return QStringLiteral("홍길동%1").arg(i); }
QString Mobile(int i) { return QStringLiteral("010-%1-%2").arg(i / 10000, 4, 10, QLatin1Char('0')).arg(i % 10000, 4, 10, QLatin1Char('0')); }

QString WriteCsv(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray text = QStringLiteral("이름,휴대폰\r\n").toUtf8();
    text.reserve(rows * 32);
    for (int i = 0; i < rows; ++i)
        text += (Name(i) + u',' + Mobile(i) + QStringLiteral("\r\n")).toUtf8();
    return file.write(text) == text.size() ? path : QString();
}

QString WriteXlsx(const QString& path, int rows)
{
    QList<QStringList> cells{{QStringLiteral("이름"), QStringLiteral("휴대폰")}};
    cells.reserve(rows + 1);
    for (int i = 0; i < rows; ++i)
        cells.append({Name(i), Mobile(i)});
    return XlsKit::WriteWorkbook(path, QStringLiteral("Sheet1"), cells, nullptr) ? path : QString();
}

// Each file is made once per run, outside the timed part.
QString Fixture(const QString& suffix, int rows)
{
    static QHash<QString, QString> made;
    const QString path = g_files->filePath(QStringLiteral("list%1.%2").arg(rows).arg(suffix));
    if (!made.contains(path))
        made.insert(path, suffix == QStringLiteral("csv") ? WriteCsv(path, rows) : WriteXlsx(path, rows));
    return made.value(path);
}

// One import into a fresh grid as the spreadsheet button does it; the recipients it holds.
int ImportOnce(const QString& path)
{
    FileChoice::SetChooser([path](const QString&, const QString&) { return path; });
    AddressGridModel grid;
    CExcelUtil util;
    util.LoadExcelToAddressGrid(grid, QString(), false);
    return grid.GetAddressCount();
}

// The CSV read line by line with std::getline, each line cut at its commas, the first two
// fields of every row kept; the rows read.
int CsvFloorOnce(const QString& file)
{
    std::ifstream in(QFile::encodeName(file).toStdString(), std::ios::binary);
    std::vector<std::array<std::string, 2>> kept;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::array<std::string, 2> row;
        const size_t comma = line.find(',');
        row[0] = line.substr(0, comma);
        if (comma != std::string::npos)
            row[1] = line.substr(comma + 1, line.find(',', comma + 1) - comma - 1);
        kept.push_back(std::move(row));
    }
    benchmark::DoNotOptimize(kept.data());
    return int(kept.size());
}

// The .xlsx read by the library through its C interface, the first two values of every
// record kept; the records read.
int XlsxFloorOnce(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    TabulonWorkbook* book = LoadXLSX_(file.constData());
    const TabulonSheet* sheet = GetSheetByIndex_(book, 0);
    const int records = GetRecordCount_(sheet);
    std::vector<std::array<std::u16string, 2>> kept;
    kept.reserve(size_t(std::max(records, 0)));
    for (int i = 0; i < records; ++i)
    {
        const TabulonRecord* record = GetRecordByIndex_(sheet, i);
        std::array<std::u16string, 2> row;
        for (int j = 0; j < 2 && j < GetValueCount_(record); ++j)
            if (const char16_t* value = GetValue_(record, j))
                row[size_t(j)] = value;
        kept.push_back(std::move(row));
    }
    UnloadXLSX_(book);
    benchmark::DoNotOptimize(kept.data());
    return int(kept.size());
}

// The sides of the comparison: what each runs once on a file of `rows` rows, and how many of
// whatever it counts a whole run gives (the floors count the title row as well).
struct Side
{
    const char* name;
    const char* suffix;
    int (*once)(const QString& path);
    int extra;
};
const Side kSides[] = {
    {"ImportCsv", "csv", ImportOnce, 0},
    {"CsvFloor", "csv", CsvFloorOnce, 1},
    {"ImportXlsx", "xlsx", ImportOnce, 0},
    {"XlsxFloor", "xlsx", XlsxFloorOnce, 1},
};

// Warm: the side again and again in this process.
void Warm(benchmark::State& state, const Side& side)
{
    const int rows = int(state.range(0));
    const QString path = Fixture(QString::fromLatin1(side.suffix), rows);
    if (path.isEmpty())
    {
        state.SkipWithError("fixture not written");
        return;
    }
    // One run first, untimed: a million rows take one iteration only, which would otherwise
    // be the process's first touch of that memory.
    side.once(path);
    const long faults = MinorFaults();
    for (auto _ : state)
    {
        const int count = side.once(path);
        if (count != rows + side.extra)
        {
            state.SkipWithError(("came up short: " + std::to_string(count) + " of " + std::to_string(rows + side.extra)).c_str());
            break;
        }
    }
    ReportFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * rows);
}

// What a child process of a cold measurement prints: its one run's time, faults and count.
constexpr char kColdArg[] = "--cold-run";

// Cold: every iteration a child process that runs the side once, first thing, and reports
// the time of that run alone (not the process's start).
void Cold(benchmark::State& state, const Side& side)
{
    const int rows = int(state.range(0));
    const QString path = Fixture(QString::fromLatin1(side.suffix), rows);
    if (path.isEmpty())
    {
        state.SkipWithError("fixture not written");
        return;
    }
    double faults = 0;
    for (auto _ : state)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kColdArg), QString::fromLatin1(side.name), path});
        const bool ended = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit;
        const QList<QByteArray> report = child.readAllStandardOutput().trimmed().split(' ');
        if (!ended || child.exitCode() != 0 || report.size() != 3)
        {
            state.SkipWithError("the child process failed");
            break;
        }
        const int count = report[2].toInt();
        if (count != rows + side.extra)
        {
            state.SkipWithError(("came up short: " + std::to_string(count) + " of " + std::to_string(rows + side.extra)).c_str());
            break;
        }
        state.SetIterationTime(report[0].toDouble());
        faults += report[1].toDouble();
    }
    if (state.iterations() > 0)
        state.counters["faults"] = faults / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows);
}

// The child of a cold measurement.
int ColdRun(const QString& sideName, const QString& path)
{
    for (const Side& side : kSides)
    {
        if (sideName != QLatin1String(side.name))
            continue;
        const long faults = MinorFaults();
        QElapsedTimer timer;
        timer.start();
        const int count = side.once(path);
        const qint64 nanoseconds = timer.nsecsElapsed();
        std::printf("%.9f %ld %d\n", double(nanoseconds) / 1e9, MinorFaults() - faults, count);
        return 0;
    }
    return 2;
}

void Register()
{
    for (const Side& side : kSides)
    {
        const bool csv = std::string_view(side.suffix) == "csv";
        for (const bool cold : {false, true})
        {
            const std::string name = std::string(side.name) + (cold ? "Cold" : "");
            benchmark::internal::Benchmark* b =
                cold ? benchmark::RegisterBenchmark(name.c_str(), Cold, side)->UseManualTime()->Iterations(3)
                     : benchmark::RegisterBenchmark(name.c_str(), Warm, side)->UseRealTime();
            b->Arg(10000)->Arg(100000);
            if (csv)
                b->Arg(1000000);
            b->Unit(benchmark::kMillisecond);
        }
    }
}

// The console report, and the shortest real and CPU time of each benchmark (over its
// repetitions, when --benchmark_repetitions asks for several) kept for the ratios at the end.
// On a busy machine the CPU-time ratio is the steadier one.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            // Single runs, and the medians that --benchmark_report_aggregates_only leaves.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred)
                continue;
            const Times times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            // "ImportCsvCold/100000", whatever the run's suffixes ("iterations:3", "real_time", ...).
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const auto [at, added] = m_times.emplace(name, times);
            if (!added)
                at->second = {std::min(at->second.real, times.real), std::min(at->second.cpu, times.cpu)};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        // CPU time means nothing for a cold side (the child does the work): real time only.
        struct Pair
        {
            const char* top;
            const char* bottom;
            bool cpu;
        };
        const Pair pairs[] = {
            {"ImportCsv/", "CsvFloor/", true},          {"ImportXlsx/", "XlsxFloor/", true},
            {"ImportCsvCold/", "CsvFloorCold/", false}, {"ImportXlsxCold/", "XlsxFloorCold/", false},
            {"ImportCsvCold/", "ImportCsv/", false},    {"ImportXlsxCold/", "ImportXlsx/", false},
        };
        for (const Pair& pair : pairs)
            for (const auto& [name, times] : m_times)
            {
                if (name.rfind(pair.top, 0) != 0)
                    continue;
                const std::string other = pair.bottom + name.substr(std::string(pair.top).size());
                const auto found = m_times.find(other);
                if (found == m_times.end() || found->second.real <= 0 || found->second.cpu <= 0)
                    continue;
                std::printf("ratio %s / %s = %.2f real", name.c_str(), other.c_str(), times.real / found->second.real);
                if (pair.cpu)
                    std::printf(", %.2f cpu", times.cpu / found->second.cpu);
                std::printf("\n");
            }
        for (const char* side : {"ImportCsv", "ImportCsvCold", "CsvFloor", "CsvFloorCold"})
        {
            const auto small = m_times.find(std::string(side) + "/100000");
            const auto large = m_times.find(std::string(side) + "/1000000");
            if (small != m_times.end() && large != m_times.end() && small->second.real > 0)
                std::printf("growth %s 100,000 -> 1,000,000 rows = %.1fx real%s\n", side,
                            large->second.real / small->second.real,
                            std::string_view(side).starts_with("Import") ? " (goal: at most 11x)" : "");
        }
    }

private:
    struct Times
    {
        double real;
        double cpu;
    };
    std::map<std::string, Times> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    // A child of a cold measurement runs as the program would: memory as the C library
    // hands it out by default.
    const bool coldRun = argc == 4 && std::string_view(argv[1]) == kColdArg;
    // Freed memory stays with the process instead of going back to the system and being
    // faulted in again: otherwise a warm side's time depends on which benchmark ran before it
    // (the floor alone, its vector growing by doubling, faults thousands of pages each time).
    // Both sides then run on memory already touched, and the faults column stays near zero.
    // Every block comes from the heap: one above the largest mmap threshold (32 MB, as a
    // million rows' grid and floor need) would otherwise come fresh from the system each time.
    if (!coldRun)
    {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    }
    // The diagnostic log goes to a private documents folder; nothing of the user's is touched.
    BenchHome home;
    // Inherited by the children of the cold measurements too (Qt asks for one and warns).
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    QTemporaryDir files;
    g_files = &files;
    // The balance pays for everything; the summary box is not shown.
    CExcelUtil::SetBalanceCap([] { return 10000000; });
    CExcelUtil::SetMessageHook([](const QString&) {});
    if (coldRun)
        return ColdRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    Register();
    // Each import's repetitions run interleaved with its floor's, so that both meet the same
    // machine: run one after the other, a change of the machine's load between them shows as
    // a change of the ratio (1.4x to 2.0x from one run to the next on a shared machine).
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    const auto given = [](const char* arg) { return std::string_view(arg).starts_with("--benchmark_enable_random_interleaving"); };
    if (std::none_of(args.begin(), args.end(), given))
        args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    g_files = nullptr;
    return 0;
}
