// Preparing one send: load the opt-out cache, filter the recipients against it, build the
// send file's JSON and write it encrypted. Run with the cache size and recipient counts that
// a large account meets:  ./send_prepare [--benchmark_filter=...]
#include "Denyutil.h"
#include "Protocolmod.h"
#include "Sendflow.h"
#include "Sendmsgdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCacheSize = 500000;

QString Mobile(int i) { return QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0')); }

QStringList RecipientLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("홍길동%1=%2").arg(i).arg(Mobile(i * 7)));
    return lines;
}

// Every third recipient's number is in the cache.
void WriteCache()
{
    QStringList numbers;
    numbers.reserve(kCacheSize);
    for (int i = 0; i < kCacheSize; ++i)
        numbers.append(Mobile(i * 21));
    DenyUtil(nullptr).SaveFileDenyList(numbers);
}

void PrepareSend(benchmark::State& state)
{
    const QStringList lines = RecipientLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DenyUtil deny;
        deny.LoadFileDenyList();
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
        benchmark::DoNotOptimize(skipped);
        state.counters["sent"] = arrays.RecipientCount();
        state.counters["skipped"] = skipped;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PrepareSend)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication app(argc, argv);
    auto protocol = std::make_unique<TProtocolModule>();
    ProtocolModule = protocol.get();
    WriteCache();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ProtocolModule = nullptr;
    return 0;
}
