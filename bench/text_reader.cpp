// The import's text reader alone on the list the import bench uses (a name and a mobile
// number per row, UTF-8 without a mark): every record of the file read as CSV, and every
// line, beside the same file read and split by std::getline (the floor).
//   ./text_reader [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
#include "recipients/Textfilereader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Set by main to a temporary directory that lives for the whole run. Fixture writes into it, so
// the benchmarks need main to have set it first.
QTemporaryDir* g_files = nullptr;

// Writes each row count's file once and reuses it by path afterwards. The file has a header, then
// rows; row i=123456 is "홍길동123456,010-0012-3456", since 123456/10000 is 12 and the remainder is
// 3456, each padded to four digits.
QString Fixture(int rows)
{
    const QString path = g_files->filePath(QStringLiteral("list%1.csv").arg(rows));
    if (QFile::exists(path))
        return path;
    QByteArray text = QStringLiteral("이름,휴대폰\r\n").toUtf8();
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("홍길동%1,010-%2-%3\r\n")
                    .arg(i)
                    .arg(i / 10000, 4, 10, QLatin1Char('0'))
                    .arg(i % 10000, 4, 10, QLatin1Char('0'))
                    .toUtf8();
    QFile file(path);
    // A file that cannot be opened or fully written gives an empty path, so Open fails and the
    // benchmark skips with an error.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

void ReaderCsv(benchmark::State& state)
{
    const QString path = Fixture(int(state.range(0)));
    for (auto _ : state) {
        TextFileReader reader;
        if (!reader.Open(path)) {
            state.SkipWithError("not opened");
            return;
        }
        QList<QStringView> fields;
        qsizetype chars = 0;
        // Summing the second field's length keeps the parsing observable. Items processed count
        // only the data rows, not the header the reader also reads.
        while (reader.NextCsvRecord(fields, 2))
            chars += fields.size() > 1 ? fields.at(1).size() : 0;
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReaderLines(benchmark::State& state)
{
    const QString path = Fixture(int(state.range(0)));
    for (auto _ : state) {
        TextFileReader reader;
        if (!reader.Open(path)) {
            state.SkipWithError("not opened");
            return;
        }
        QString line;
        qsizetype chars = 0;
        while (reader.NextLine(line))
            chars += line.size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void GetlineFloor(benchmark::State& state)
{
    // encodeName gives the local 8-bit file name that std::ifstream needs.
    const std::string path = QFile::encodeName(Fixture(int(state.range(0)))).toStdString();
    for (auto _ : state) {
        // Binary mode keeps the "\r", and getline splits only at "\n", so each second field still
        // ends with "\r".
        std::ifstream in(path, std::ios::binary);
        std::vector<std::array<std::string, 2>> kept;
        std::string line;
        while (std::getline(in, line)) {
            const size_t comma = line.find(',');
            // A line without a comma goes whole into the first field, with an empty second field.
            kept.push_back({line.substr(0, comma), comma == std::string::npos ? std::string() : line.substr(comma + 1)});
        }
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(ReaderCsv)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderLines)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(GetlineFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir files;
    g_files = &files;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
