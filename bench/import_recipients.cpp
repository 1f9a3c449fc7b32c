// Importing a recipient list into the address grid as the spreadsheet button does, with the
// file dialog answered by the generated file: a CSV (read directly) and an .xlsx (written by
// the XLS kit, read back through libtabulon.so beside this program). Every row holds a name
// and a distinct mobile number under one title row, so every number is accepted.
//
// Beside each import runs its floor: the same file read and split in plain C++ (the CSV by
// std::getline and the commas, the .xlsx by the library's C interface), the first two fields
// of every row kept as strings. At the end the ratio import / floor is printed per size;
// each line of the report also gives the page faults per iteration of its side.
//   ./import_recipients [--benchmark_filter=...] [--benchmark_repetitions=9]
#include "Addressgridmodel.h"
#include "Excelutil.h"
#include "Tabulon.h"
#include "XlsKit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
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

void Import(benchmark::State& state, const QString& suffix)
{
    const int rows = int(state.range(0));
    const QString path = Fixture(suffix, rows);
    if (path.isEmpty())
    {
        state.SkipWithError("fixture not written");
        return;
    }
    CExcelUtil::SetFileChooser([path](const QString&, const QString&) { return path; });
    const long faults = MinorFaults();
    for (auto _ : state)
    {
        AddressGridModel grid;
        CExcelUtil util;
        util.LoadExcelToAddressGrid(grid, QString(), false);
        state.PauseTiming();
        if (grid.GetAddressCount() != rows)
            state.SkipWithError("not every row was imported");
        state.ResumeTiming();
        benchmark::DoNotOptimize(grid.rowCount());
    }
    ReportFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetComplexityN(rows);
}

void ImportCsv(benchmark::State& state) { Import(state, QStringLiteral("csv")); }
void ImportXlsx(benchmark::State& state) { Import(state, QStringLiteral("xlsx")); }

// The CSV read line by line with std::getline, each line cut at its commas, the first two
// fields of every row kept.
void CsvFloor(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::string path = QFile::encodeName(Fixture(QStringLiteral("csv"), rows)).toStdString();
    const long faults = MinorFaults();
    for (auto _ : state)
    {
        std::ifstream in(path, std::ios::binary);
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
        if (int(kept.size()) != rows + 1)
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(kept.data());
    }
    ReportFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The .xlsx read by the library through its C interface, the first two values of every
// record kept.
void XlsxFloor(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QByteArray file = QFile::encodeName(Fixture(QStringLiteral("xlsx"), rows));
    const long faults = MinorFaults();
    for (auto _ : state)
    {
        TabulonWorkbook* book = LoadXLSX_(file.constData());
        const TabulonSheet* sheet = GetSheetByIndex_(book, 0);
        const int records = GetRecordCount_(sheet);
        std::vector<std::array<std::u16string, 2>> kept;
        kept.reserve(size_t(records));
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
        if (records != rows + 1)
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(kept.data());
    }
    ReportFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(ImportCsv)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);
BENCHMARK(CsvFloor)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImportXlsx)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);
BENCHMARK(XlsxFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
            const auto [at, added] = m_times.emplace(run.benchmark_name(), times);
            if (!added)
                at->second = {std::min(at->second.real, times.real), std::min(at->second.cpu, times.cpu)};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        for (const auto& [name, times] : m_times)
        {
            const auto pair = [&](const char* import, const char* floor) {
                if (name.rfind(import, 0) != 0)
                    return;
                const std::string floorName = floor + name.substr(std::string(import).size());
                const auto found = m_times.find(floorName);
                if (found == m_times.end() || found->second.real <= 0 || found->second.cpu <= 0)
                    return;
                std::printf("ratio %s / %s = %.2f real, %.2f cpu\n", name.c_str(), floorName.c_str(),
                            times.real / found->second.real, times.cpu / found->second.cpu);
            };
            pair("ImportCsv/", "CsvFloor/");
            pair("ImportXlsx/", "XlsxFloor/");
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
    // Freed memory stays with the process instead of going back to the system and being
    // faulted in again: otherwise a side's time depends on which benchmark ran before it
    // (the floor alone, its vector growing by doubling, faults thousands of pages each time).
    // Both sides then run on memory already touched, and the faults column stays near zero.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // The diagnostic log goes to a private documents folder; nothing of the user's is touched.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir files;
    g_files = &files;
    // The balance pays for everything; the summary box is not shown.
    CExcelUtil::SetBalanceCap([] { return 10000000; });
    CExcelUtil::SetMessageHook([](const QString&) {});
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
