// Preparing one send: load the opt-out cache, filter the recipients against it, build the
// send file's JSON and write it encrypted, as a large account meets it (a 500,000-number
// cache). The load is the fixed part; filtering and the send file grow with the recipients.
// Everything runs on the calling thread.  ./send_prepare [--benchmark_filter=...]
#include "app/Sendflow.h"
#include "bench/Benchprocess.h"
#include "recipients/Denyutil.h"
#include "service/Protocolmod.h"
#include "service/Responsegetdenylist.h"
#include "service/Sendmsgdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kCacheSize = 500000;

QString Mobile(int i) { return QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0')); }

constexpr int kMostRecipients = 1000000;

// Every list spreads over the same numbers, whatever its length, as real lists do: a short
// list of only the smallest numbers would search a small corner of the cache, which stays
// in the processor's cache, and make the longer lists look slower than they are.
QStringList RecipientLines(int count)
{
    const int step = 7 * (kMostRecipients / count);
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("홍길동%1=%2").arg(i).arg(Mobile(i * step)));
    return lines;
}

// Every third recipient's number is in the cache (steps of 7 times a power of ten against
// multiples of 21).
void WriteCache()
{
    QStringList numbers;
    numbers.reserve(kCacheSize);
    for (int i = 0; i < kCacheSize; ++i)
        numbers.append(Mobile(i * 21));
    DenyUtil(nullptr).SaveFileDenyList(numbers);
}

// Filters the lines against the loaded cache and writes the send file: the part of a send
// that grows with its recipients.
void FilterAndWrite(benchmark::State& state, const DenyUtil& deny, const QStringList& lines)
{
    SendMsgData job;
    job.msgcontent = QStringLiteral("[광고] 봄맞이 할인 안내\n무료거부 080-000-0000");
    job.sendernum = QStringLiteral("0212345678");
    job.msgtype = QStringLiteral("2");
    SendRecipientArrays arrays;
    SendFlowRules::RecipientPass pass;
    pass.isDenied = [&deny](const QString& phone) { return deny.IsDenyNumber(phone); };
    const int skipped = SendFlowRules::FillRecipients(arrays, lines, {}, pass);
    const bool written = SendFile::Write(job, arrays, "0123456789abcdef", "fedcba9876543210");
    SendFile::Remove(job);
    if (!written || skipped == 0)
        state.SkipWithError("send file not written or nothing filtered");
    state.counters["sent"] = arrays.RecipientCount();
    state.counters["skipped"] = skipped;
}

// Other programs share the machine: each figure is the median of several runs.
void Repeated(benchmark::internal::Benchmark* b)
{
    b->Repetitions(7)->ReportAggregatesOnly(true);
}

// The fixed part: the cache read into memory (the constructor loads it, once).
void LoadCache(benchmark::State& state)
{
    for (auto _ : state) {
        DenyUtil deny;
        if (ProtocolModule->denyList->phones.size() != kCacheSize)
            state.SkipWithError("cache not loaded whole");
    }
}
BENCHMARK(LoadCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(Repeated);

// The growing share, against a cache loaded beforehand.
void FilterAndWriteSendFile(benchmark::State& state)
{
    const QStringList lines = RecipientLines(static_cast<int>(state.range(0)));
    DenyUtil deny;
    for (auto _ : state)
        FilterAndWrite(state, deny, lines);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FilterAndWriteSendFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(Repeated);

// The whole preparation as a filtered send does it: load, filter, write.
void PrepareSend(benchmark::State& state)
{
    const QStringList lines = RecipientLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DenyUtil deny;
        FilterAndWrite(state, deny, lines);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PrepareSend)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(Repeated);

// The console report, and the figures the goals are stated in (medians): the whole
// preparation for 100,000 recipients, and how filtering and the send file grow from 100,000 to
// 1,000,000.
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_seconds[run.run_name.function_name
                          + (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime() / 1000.0;
    }
    void PrintGoals() const
    {
        const auto at = [this](const char* name) {
            const auto it = m_seconds.find(name);
            return it == m_seconds.end() ? -1.0 : it->second;
        };
        const double load = at("LoadCache");
        const double whole = at("PrepareSend/100000");
        const double small = at("FilterAndWriteSendFile/100000");
        const double large = at("FilterAndWriteSendFile/1000000");
        if (load >= 0)
            std::printf("\ncache load (500,000 numbers): %.3f s\n", load);
        if (whole >= 0)
            std::printf("whole preparation, 100,000 recipients: %.3f s (goal: 0.5 s)\n", whole);
        if (small > 0 && large >= 0)
            std::printf("growing share, 1,000,000 / 100,000 recipients: %.3f s / %.3f s = %.1fx (goal: at most 10x)\n",
                        large, small, large / small);
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    auto protocol = std::make_unique<TProtocolModule>();
    ProtocolModule = protocol.get();
    WriteCache();
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintGoals();
    ProtocolModule = nullptr;
    return 0;
}
