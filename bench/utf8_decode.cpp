// The UTF-8 decoder beside Qt's on the same bytes in memory: a list of Korean names and
// mobile numbers (short ASCII runs between three-byte sequences), and plain ASCII.
//   ./utf8_decode [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
#include "platform/AnsiCodec.h"

#include <QStringDecoder>

#include <benchmark/benchmark.h>

namespace {

// Text builds at least eight of these 1 MiB parts, and the decoders take the bytes one part at a
// time.
constexpr qsizetype kPart = 1 << 20;

// The loop stops once the size reaches 8 MiB, so the last part runs a little past that size. In
// the Hangul list each name takes nine bytes: three syllables of three bytes each.
QByteArray Text(bool hangul)
{
    QByteArray text;
    for (int i = 0; text.size() < 8 * kPart; ++i)
        text += (hangul ? QStringLiteral("홍길동%1,010-0000-%2\r\n") : QStringLiteral("Hong Gildong %1,010-0000-%2\r\n"))
                    .arg(i)
                    .arg(i % 10000, 4, 10, QLatin1Char('0'))
                    .toUtf8();
    return text;
}

void Ours(benchmark::State& state)
{
    const QByteArray bytes = Text(state.range(0) != 0);
    QString text;
    for (auto _ : state) {
        Utf8Decoder decoder;
        // One decoder spans every part of a pass, so a three-byte sequence cut at a part boundary
        // reaches it across two Decode calls. Finish ends the pass.
        for (qsizetype at = 0; at < bytes.size(); at += kPart) {
            // Emptied before each part, so the output holds one part at a time, like the per-part
            // QString in Qt below.
            text.resize(0);
            decoder.Decode(bytes.constData() + at, std::min(kPart, bytes.size() - at), text);
        }
        benchmark::DoNotOptimize(decoder.Finish(text));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void Qt(benchmark::State& state)
{
    const QByteArray bytes = Text(state.range(0) != 0);
    for (auto _ : state) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        for (qsizetype at = 0; at < bytes.size(); at += kPart) {
            // QStringDecoder keeps a sequence cut at a part boundary across its decode calls. Each
            // call returns a new string.
            const QString text = decoder.decode(QByteArrayView(bytes.constData() + at, std::min(kPart, bytes.size() - at)));
            benchmark::DoNotOptimize(text.size());
        }
        benchmark::DoNotOptimize(decoder.hasError());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void CheckOnly(benchmark::State& state)
{
    const QByteArray bytes = Text(state.range(0) != 0);
    for (auto _ : state) {
        Utf8Decoder checker;
        // Validation alone, over the whole buffer in one call, with no text produced.
        checker.Check(bytes.constData(), bytes.size());
        benchmark::DoNotOptimize(checker.IsValid());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Arg 1 is the Hangul list and Arg 0 the plain ASCII one, the same for all three benchmarks.
BENCHMARK(Ours)->ArgName("hangul")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(Qt)->ArgName("hangul")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckOnly)->ArgName("hangul")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
