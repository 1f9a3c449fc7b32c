// Importing a recipient list into the address grid as the spreadsheet button does, with the
// file dialog answered by the generated file: a CSV (read directly) and an .xlsx (written by
// the XLS kit, read back through libtabulon.so beside this program). Every row holds a name
// and a distinct mobile number under one title row, so every number is accepted.
//   ./import_recipients [--benchmark_filter=...]
#include "Addressgridmodel.h"
#include "Excelutil.h"
#include "XlsKit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* g_files = nullptr;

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
    for (auto _ : state)
    {
        AddressGridModel grid;
        CExcelUtil util;
        util.LoadExcelToAddressGrid(grid, QString(), false);
        if (grid.GetAddressCount() != rows)
            state.SkipWithError("not every row was imported");
        benchmark::DoNotOptimize(grid.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetComplexityN(rows);
}

void ImportCsv(benchmark::State& state) { Import(state, QStringLiteral("csv")); }
void ImportXlsx(benchmark::State& state) { Import(state, QStringLiteral("xlsx")); }

BENCHMARK(ImportCsv)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);
BENCHMARK(ImportXlsx)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_files = nullptr;
    return 0;
}
