#include "recipients/Excelconverte.h"

#include "platform/AnsiCodec.h"
#include "recipients/Excelautomation.h"
#include "recipients/Tabulonbinding.h"
#include "recipients/Textfilereader.h"
#include "service/Deployment.h"
#include "tests/recipients/HostileArchives.h"
#include "tests/recipients/SheetFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using sheets_test::ReadAll;
using sheets_test::WriteFile;
using sheets_test::WriteScript;

namespace {

// The table of CSV texts and the tab-separated lines they give.
struct CsvCase
{
    const char* name;
    QByteArray bytes;
    QStringList lines;
    int columns;
};

TEST(CsvReading, FieldsByRfc4180AndTextByBomUtf8OrCp949)
{
    const QString hong = QStringLiteral("홍길동");
    const std::vector<CsvCase> cases = {
        {"plain utf8", "이름,전화\n홍길동,01012345678\n", {QStringLiteral("이름\t전화"), hong + QStringLiteral("\t01012345678")}, 2},
        {"utf8 bom crlf", "\xEF\xBB\xBF" "a,b,c\r\n1,2,3\r\n", {QStringLiteral("a\tb\tc"), QStringLiteral("1\t2\t3")}, 3},
        {"cp949", AnsiCodec::ToAnsi(QStringLiteral("홍길동,010\n")), {hong + QStringLiteral("\t010")}, 2},
        {"quoted comma and quote", "\"Kim, Lee\",\"say \"\"hi\"\"\",010\n",
         {QStringLiteral("Kim, Lee\tsay \"hi\"\t010")}, 3},
        {"line break and tab in quotes", "\"two\nlines\",\"a\tb\"\nlast,row", {QStringLiteral("two lines\ta b"), QStringLiteral("last\trow")}, 2},
        // A row ends with its last value: the empty fields after it are never made.
        {"blank line and empty fields", "a,,c\n\n,,\na,,\n", {QStringLiteral("a\t\tc"), QString(), QString(), QStringLiteral("a")}, 3},
        {"empty", "", {}, 0},
    };
    QTemporaryDir dir;
    for (const CsvCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString file = WriteFile(dir.filePath(QStringLiteral("list.CSV")), c.bytes); // any case
        QStringList rows{QStringLiteral("old")};
        int columns = -1;
        EXPECT_EQ(CExcelConverte().LoadXlsx(file, rows, columns), c.lines.size());
        if (!c.lines.isEmpty())
            EXPECT_EQ(rows, c.lines);
        EXPECT_EQ(columns, c.columns);
    }
}

TEST(CsvReading, OtherExtensionsAndMissingFilesLoadNothing)
{
    QTemporaryDir dir;
    QStringList rows{QStringLiteral("kept")};
    int columns = 7;
    EXPECT_EQ(CExcelConverte().LoadXlsx(WriteFile(dir.filePath(QStringLiteral("a.txt")), "a,b"), rows, columns), 0);
    EXPECT_EQ(CExcelConverte().LoadXlsx(dir.filePath(QStringLiteral("gone.csv")), rows, columns), 0);
    EXPECT_EQ(rows, QStringList{QStringLiteral("kept")});
}

// The outside converter replaced by a script, named through the deployment file.
class ConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tools.isValid() && user.isValid());
        config = tools.filePath(QStringLiteral("quillon.conf"));
        qputenv("QUILLON_CONFIG", QFile::encodeName(config));
    }
    void TearDown() override
    {
        qunsetenv("QUILLON_CONFIG");
        Deployment::Reload();
    }
    void UseConverter(const QByteArray& body)
    {
        const QString script = WriteScript(tools.filePath(QStringLiteral("fake-xlsx2csv")), body);
        WriteFile(config, "[converter]\ncommand=" + QFile::encodeName(script) + "\n");
        Deployment::Reload();
    }
    QString UserFile(const QByteArray& bytes, const QString& name = QStringLiteral("명단.xlsx"))
    {
        return WriteFile(user.filePath(name), bytes);
    }
    QStringList UserFolder() const { return QDir(user.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir tools;
    QTemporaryDir user;
    QString config;
};

TEST_F(ConverterTest, ReadsTheFirstSheetsCsvFromAPrivateFolder)
{
    // The converter gets a copy, in a folder that is not the user's, and writes the CSV of
    // each sheet beside it; the first sheet's name comes from the library ("Data").
    UseConverter("case \"$1\" in \"" + QFile::encodeName(user.path()) + "\"/*) exit 3;; esac\n"
                 "[ \"$(pwd)\" = \"$(dirname \"$1\")\" ] || exit 4\n"
                 "printf '이름,전화\\n\"Kim, Lee\",01012345678\\n' > \"$1.Data.csv\"\n"
                 "printf 'x\\n' > \"$1.Other.csv\"");
    const QString file = UserFile(sheets_test::XlsxBytes({{"ignored"}}, "Data"));
    QStringList rows;
    int columns = 0;
    EXPECT_EQ(CExcelConverte().LoadXlsx(file, rows, columns), 2);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("이름\t전화"), QStringLiteral("Kim, Lee\t01012345678")}));
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(UserFolder(), QStringList{QStringLiteral("명단.xlsx")});
}

TEST_F(ConverterTest, UnreadableWorkbookAssumesSheet1)
{
    UseConverter("printf 'a,b\\n' > \"$1.Sheet1.csv\"");
    QStringList rows;
    int columns = 0;
    EXPECT_EQ(CExcelConverte().LoadXlsx(UserFile("not a zip"), rows, columns), 1);
    EXPECT_EQ(rows, QStringList{QStringLiteral("a\tb")});
}

TEST_F(ConverterTest, NoOutputTimeOutOrNoCommandGiveNoRows)
{
    using Outcome = CExcelConverte::Outcome;
    struct Case
    {
        const char* name;
        QByteArray body; // empty: no converter configured
        Outcome outcome;
    };
    for (const Case& c : {Case{"no output", "exit 0", Outcome::Failed}, Case{"time-out", "exec sleep 30", Outcome::TooLong},
                          Case{"fails", "exit 1", Outcome::Failed}, Case{"crashes", "kill -SEGV $$", Outcome::Failed},
                          Case{"no command", "", Outcome::Missing}})
    {
        SCOPED_TRACE(c.name);
        if (c.body.isEmpty())
        {
            WriteFile(config, "[converter]\ncommand=\n");
            Deployment::Reload();
        }
        else
            UseConverter(c.body);
        QStringList rows;
        int columns = 5;
        CExcelConverte converter(300);
        EXPECT_EQ(converter.LoadXlsx(UserFile("not a zip"), rows, columns), 0);
        EXPECT_EQ(converter.LastOutcome(), c.outcome);
        EXPECT_TRUE(rows.isEmpty());
        EXPECT_EQ(columns, 0);
        EXPECT_EQ(UserFolder(), QStringList{QStringLiteral("명단.xlsx")});
    }
}

// Records what the converter asked of Excel.
class SavingExcel : public UnavailableExcel
{
public:
    bool SaveAsCsv(const QString& workbook, const QString& target) override
    {
        opened = workbook;
        saved = target;
        return WriteFile(target, "a,b\n") == target;
    }
    QString opened;
    QString saved;
};

TEST_F(ConverterTest, ConvertToCsvNamesItsResultBesideTheWorkbook)
{
    UseConverter("printf 'a,b\\n' > \"$1.Data.csv\"");
    UnavailableExcel noExcel;
    const QString xlsx = UserFile(sheets_test::XlsxBytes({{"a"}}, "Data"), QStringLiteral("report.XLSX"));
    const QString csv = CExcelConverte().ConvertToCsv(xlsx, noExcel);
    EXPECT_EQ(csv, user.filePath(QStringLiteral("report.XLSX.(변환).csv")));
    QFile out(csv);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("a,b\n"));
    EXPECT_EQ(UserFolder().size(), 2);

    // Excel saves into a private folder; the file is then put beside the workbook.
    SavingExcel excel;
    const QString xls = UserFile("x", QStringLiteral("list.xls"));
    const QString xlsCsv = user.filePath(QStringLiteral("list(변환).csv"));
    EXPECT_EQ(CExcelConverte().ConvertToCsv(xls, excel), xlsCsv);
    EXPECT_EQ(excel.opened, xls);
    EXPECT_FALSE(excel.saved.startsWith(user.path())) << excel.saved.toStdString();
    EXPECT_FALSE(QFileInfo::exists(excel.saved));
    EXPECT_EQ(ReadAll(xlsCsv), QByteArray("a,b\n"));
    // Without Excel a file that is no .xls workbook is not converted; other files are handed
    // back unchanged.
    QFile::remove(xlsCsv);
    EXPECT_EQ(CExcelConverte().ConvertToCsv(xls, noExcel), QString());
    EXPECT_FALSE(QFileInfo::exists(xlsCsv));
    EXPECT_EQ(CExcelConverte().ConvertToCsv(user.filePath(QStringLiteral("a.csv")), noExcel),
              user.filePath(QStringLiteral("a.csv")));
}

TEST_F(ConverterTest, ConvertToCsvWithoutOutputGivesNoPath)
{
    UseConverter("exit 0");
    UnavailableExcel noExcel;
    EXPECT_EQ(CExcelConverte(300).ConvertToCsv(UserFile("not a zip", QStringLiteral("r.xlsx")), noExcel), QString());
    EXPECT_EQ(UserFolder(), QStringList{QStringLiteral("r.xlsx")});
}

TEST_F(ConverterTest, AConverterThatFailsAfterWritingGivesNoRows)
{
    UseConverter("printf 'a,b\\n' > \"$1.Sheet1.csv\"\nexit 2");
    QStringList rows;
    int columns = 0;
    EXPECT_EQ(CExcelConverte().LoadXlsx(UserFile("not a zip"), rows, columns), 0);
    EXPECT_TRUE(rows.isEmpty());
}

// Megabytes on the converter's error channel neither stop it nor stay in memory.
TEST_F(ConverterTest, AConverterThatSaysMuchStillEnds)
{
    UseConverter("head -c 3000000 /dev/zero | tr '\\0' x >&2\nprintf 'a,b\\n' > \"$1.Sheet1.csv\"");
    QStringList rows;
    int columns = 0;
    EXPECT_EQ(CExcelConverte().LoadXlsx(UserFile("not a zip"), rows, columns), 1);
}

// Whatever stands at the converted file's name (an earlier conversion, a symbolic link that
// someone who can write into the workbook's folder planted, a FIFO) is replaced by a new file
// of the user's alone, never written through; a folder there is left as it is.
TEST_F(ConverterTest, TheCsvReplacesWhatStandsAtItsNameAndWritesThroughNothing)
{
    UseConverter("printf 'a,b\\n' > \"$1.Sheet1.csv\"");
    SavingExcel excel;
    const QString victim = WriteFile(tools.filePath(QStringLiteral("victim.txt")), "precious");
    const QString nowhere = tools.filePath(QStringLiteral("made-by-a-link.txt"));
    const struct
    {
        const char* name;
        std::function<bool(const QString& at)> plant;
    } plants[] = {
        {"link to a file of the user's", [&](const QString& at) { return QFile::link(victim, at); }},
        {"dangling link", [&](const QString& at) { return QFile::link(nowhere, at); }},
        {"fifo", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        {"earlier conversion", [](const QString& at) { return !WriteFile(at, "old").isEmpty(); }},
    };
    for (const QString& workbook : {QStringLiteral("명단.xlsx"), QStringLiteral("명단.xls")})
        for (const auto& plant : plants)
        {
            SCOPED_TRACE(workbook.toStdString() + ", " + plant.name);
            const QString file = UserFile(sheets_test::XlsxBytes({{"a"}}), workbook);
            const QString target = user.filePath(workbook.endsWith(QStringLiteral(".xls"))
                                                     ? QStringLiteral("명단(변환).csv")
                                                     : QStringLiteral("명단.xlsx.(변환).csv"));
            ASSERT_TRUE(plant.plant(target));
            CExcelConverte converter;
            EXPECT_EQ(converter.ConvertToCsv(file, excel), target);
            EXPECT_EQ(converter.LastOutcome(), CExcelConverte::Outcome::Converted);
            const QFileInfo written(target);
            EXPECT_TRUE(written.isFile() && !written.isSymLink());
            EXPECT_EQ(written.permissions() & 0x0077, QFileDevice::Permissions());
            EXPECT_EQ(ReadAll(target), QByteArray("a,b\n"));
            EXPECT_EQ(ReadAll(victim), QByteArray("precious"));
            EXPECT_FALSE(QFileInfo::exists(nowhere));
            QStringList expected{QFileInfo(target).fileName(), workbook};
            expected.sort();
            EXPECT_EQ(UserFolder(), expected) << "no working file is left";
            QFile::remove(target);
            QFile::remove(file);
        }

    const QString file = UserFile(sheets_test::XlsxBytes({{"a"}}));
    const QString folder = user.filePath(QStringLiteral("명단.xlsx.(변환).csv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    CExcelConverte converter;
    EXPECT_EQ(converter.ConvertToCsv(file, excel), QString());
    EXPECT_EQ(converter.LastOutcome(), CExcelConverte::Outcome::Failed);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(UserFolder(), QStringList{QStringLiteral("명단.xlsx")});
}

// A workbook that the reader refused for what reading it would take (300 MB of blanks from a
// few hundred kilobytes) reaches no converter; one the reader cannot read for its form does.
TEST_F(ConverterTest, AWorkbookRefusedForItsSizeReachesNoConverter)
{
    const QString ran = tools.filePath(QStringLiteral("ran"));
    UseConverter("touch '" + QFile::encodeName(ran) + "'\nprintf 'a,b\\n' > \"$1.Sheet1.csv\"");
    const QString bomb = UserFile(sheets_test::InflatingXlsxBytes(300u << 20), QStringLiteral("bomb.xlsx"));
    ASSERT_LT(QFileInfo(bomb).size(), 2 << 20);
    int error = 0;
    EXPECT_EQ(tabulon::CWorkBook::Open(bomb, &error), nullptr);
    EXPECT_TRUE(tabulon::IsRefusedForItsSize(error)) << error;

    CExcelConverte converter;
    QStringList rows;
    int columns = 0;
    EXPECT_EQ(converter.LoadXlsx(bomb, rows, columns), 0);
    EXPECT_EQ(converter.LastOutcome(), CExcelConverte::Outcome::Refused);
    UnavailableExcel noExcel;
    EXPECT_EQ(converter.ConvertToCsv(bomb, noExcel), QString());
    EXPECT_EQ(converter.LastOutcome(), CExcelConverte::Outcome::Refused);
    EXPECT_FALSE(QFileInfo::exists(ran));

    EXPECT_EQ(converter.LoadXlsx(UserFile("not a zip"), rows, columns), 1);
    EXPECT_TRUE(QFileInfo::exists(ran));
}

// A workbook that declares members past the reader's caps where a converter would list them
// (its central directory, a directory behind bytes in front or behind a trailing end record, a
// part the reader opens the workbook without) reaches no converter either, through the import's
// fallback as through the CSV button; its honest twins do.
TEST_F(ConverterTest, AWorkbookThatDeclaresPastTheCapsReachesNoConverter)
{
    using Outcome = CExcelConverte::Outcome;
    const QString ran = tools.filePath(QStringLiteral("ran"));
    UseConverter("touch '" + QFile::encodeName(ran) + "'\nprintf 'a,b\\n' > \"$1.Sheet1.csv\"");
    UnavailableExcel noExcel;
    for (const hostile_archives::GateCase& c : hostile_archives::HostileCases())
    {
        SCOPED_TRACE(c.name);
        QFile::remove(ran);
        const QString file = UserFile(QByteArray::fromStdString(c.bytes), QStringLiteral("book.xlsx"));
        const Outcome expected = c.past ? Outcome::Refused : Outcome::Converted;
        QStringList rows;
        int columns = 0;
        CExcelConverte converter;
        EXPECT_EQ(converter.LoadXlsx(file, rows, columns), c.past ? 0 : 1);
        EXPECT_EQ(converter.LastOutcome(), expected);
        const QString csv = converter.ConvertToCsv(file, noExcel);
        EXPECT_EQ(converter.LastOutcome(), expected);
        EXPECT_EQ(csv.isEmpty(), c.past);
        EXPECT_EQ(QFileInfo::exists(ran), !c.past);
        QFile::remove(csv);
    }
}

// The converter runs in a process group of its own, within the bounds it inherits: processor
// time by the workbook's size, writable memory, the size of a file it writes, no core file.
TEST_F(ConverterTest, TheConverterRunsWithinItsBounds)
{
    const QString seen = tools.filePath(QStringLiteral("seen"));
    UseConverter("{ cut -d' ' -f5 /proc/$$/stat; echo $$; cat /proc/$$/limits; } > '" + QFile::encodeName(seen)
                 + "'\nprintf 'a\\n' > \"$1.Sheet1.csv\"");
    const QString file = UserFile(sheets_test::XlsxBytes({{"a"}}));
    QStringList rows;
    int columns = 0;
    ASSERT_EQ(CExcelConverte().LoadXlsx(file, rows, columns), 1);
    const QStringList lines = QString::fromUtf8(ReadAll(seen)).split(u'\n');
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines[0], lines[1]) << "the converter leads a group of its own";
    const auto limit = [&lines](const QString& name) {
        for (const QString& line : lines)
            if (line.startsWith(name))
                return line.mid(name.size()).simplified().section(u' ', 0, 1);
        return QString();
    };
    const qint64 size = QFileInfo(file).size();
    const QString cpu = QString::number(CExcelConverte::CpuSecondsFor(size));
    EXPECT_EQ(limit(QStringLiteral("Max cpu time")),
              cpu + u' ' + QString::number(CExcelConverte::CpuSecondsFor(size) + 2));
    const QString data = QString::number(CExcelConverte::kMaxDataBytes);
    EXPECT_EQ(limit(QStringLiteral("Max data size")), data + u' ' + data);
    const QString output = QString::number(CExcelConverte::OutputBytesFor(size));
    EXPECT_EQ(limit(QStringLiteral("Max file size")), output + u' ' + output);
    EXPECT_EQ(limit(QStringLiteral("Max core file size")), QStringLiteral("0 0"));

    EXPECT_EQ(CExcelConverte::CpuSecondsFor(1000), 7);
    EXPECT_EQ(CExcelConverte::CpuSecondsFor(20 << 20), 45);
    EXPECT_EQ(CExcelConverte::CpuSecondsFor(qint64(1) << 40), CExcelConverte::kDefaultTimeoutMs / 1000);
    EXPECT_EQ(CExcelConverte::OutputBytesFor(1000), CExcelConverte::kOutputFloorBytes);
    EXPECT_EQ(CExcelConverte::OutputBytesFor(20 << 20), qint64(640) << 20);
}

// A converter past its time is stopped with everything it started, and says so: on the clock
// (the program's ceiling) as on the processor (its limit's signal).
TEST_F(ConverterTest, AConverterPastItsTimeIsStoppedWithWhatItStarted)
{
    const QString child = tools.filePath(QStringLiteral("child"));
    UseConverter("sleep 60 &\necho $! > '" + QFile::encodeName(child) + "'\nexec sleep 60");
    QStringList rows;
    int columns = 0;
    CExcelConverte onTheClock(300);
    EXPECT_EQ(onTheClock.LoadXlsx(UserFile("not a zip"), rows, columns), 0);
    EXPECT_EQ(onTheClock.LastOutcome(), CExcelConverte::Outcome::TooLong);
    const QString pid = QString::fromUtf8(ReadAll(child)).trimmed();
    ASSERT_FALSE(pid.isEmpty());
    // Gone, or dead and not yet reaped by its new parent.
    const auto stopped = [&pid] {
        const QByteArray stat = ReadAll(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        return stat.isEmpty() || stat.contains(") Z ");
    };
    QElapsedTimer waited;
    waited.start();
    while (!stopped() && waited.elapsed() < 30000)
        QThread::msleep(10);
    EXPECT_TRUE(stopped());

    UseConverter("ulimit -S -t 1\nwhile :; do :; done");
    CExcelConverte onTheProcessor;
    EXPECT_EQ(onTheProcessor.LoadXlsx(UserFile("not a zip"), rows, columns), 0);
    EXPECT_EQ(onTheProcessor.LastOutcome(), CExcelConverte::Outcome::TooLong);

}

// The command names where the workbook and the CSV file go; every word stays one argument,
// whatever the names hold, since no shell reads it.
TEST(ConverterCommand, PlaceholdersAndQuotingMakeTheArgumentList)
{
    const QString in = QStringLiteral("/tmp/q dir/csvConvert.xlsx");
    const QString out = QStringLiteral("/tmp/q dir/csvConvert.xlsx.a \"b\"; rm -rf ~.csv");
    const struct
    {
        const char* command;
        QStringList words;
    } cases[] = {
        {"xlsx2csv {input} {output}", {"xlsx2csv", in, out}},
        {"xlsxio_xlsx2csv", {"xlsxio_xlsx2csv", in}},
        {"\"/opt/my tools/conv\" -d , --out={output} {input}", {"/opt/my tools/conv", "-d", ",", "--out=" + out, in}},
        {"conv {output}", {"conv", out, in}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(CExcelConverte::CommandLine(QString::fromUtf8(c.command), in, out), c.words);
    }
}

// A sheet name is part of a working file's name; one that holds "/" must not lead out of
// the private folder.
TEST_F(ConverterTest, SheetNamesStayInsideThePrivateFolder)
{
    UseConverter("[ \"$(dirname \"$2\")\" = \"$(dirname \"$1\")\" ] || exit 5\n"
                 "printf 'a,b\\n' > \"$2\"");
    WriteFile(config, "[converter]\ncommand=" + QFile::encodeName(tools.filePath(QStringLiteral("fake-xlsx2csv")))
                          + " {input} {output}\n");
    Deployment::Reload();
    const QString file = UserFile(sheets_test::XlsxBytes({{"a"}}, "../../x/y"));
    QStringList rows;
    int columns = 0;
    EXPECT_EQ(CExcelConverte().LoadXlsx(file, rows, columns), 1);
    EXPECT_EQ(rows, QStringList{QStringLiteral("a\tb")});
}

// The converter as a fresh install has it (Debian's xlsx2csv) and the .xls saved by the XLS
// kit where Excel would save it: the designed names beside the workbook, no working file
// left there, and the cells LibreOffice reads from the same workbook (its own CSV of it lies
// beside the fixtures); the .xls one in CP949, as Korean Excel writes it.
class RealConverterTest : public ConverterTest
{
protected:
    QString Fixture(const QString& name)
    {
        const QString target = user.filePath(name);
        QFile::copy(QStringLiteral(QUILLON_IMPORT_FIXTURES "/") + name, target);
        return target;
    }
    static QList<QStringList> CsvCells(const QString& path)
    {
        TextFileReader reader;
        EXPECT_TRUE(reader.Open(path)) << path.toStdString();
        QList<QStringList> rows;
        QList<QStringView> fields;
        while (reader.NextCsvRecord(fields))
        {
            QStringList cells;
            for (QStringView field : fields)
                cells.append(field.toString());
            rows.append(cells);
        }
        return rows;
    }
};

TEST_F(RealConverterTest, XlsxAndXlsConvertToTheDesignedFilesWithTheCellsLibreOfficeReads)
{
    WriteFile(config, ""); // the build's defaults
    Deployment::Reload();
    ASSERT_FALSE(Deployment::ConverterCommand().isEmpty());
    const QList<QStringList> reference = CsvCells(QStringLiteral(QUILLON_IMPORT_FIXTURES "/libreoffice_convert.reference.csv"));
    ASSERT_EQ(reference.size(), 5);

    UnavailableExcel noExcel;
    const QString xlsx = Fixture(QStringLiteral("libreoffice_convert.xlsx"));
    const QString xlsxCsv = CExcelConverte().ConvertToCsv(xlsx, noExcel);
    EXPECT_EQ(xlsxCsv, user.filePath(QStringLiteral("libreoffice_convert.xlsx.(변환).csv")));
    EXPECT_EQ(CsvCells(xlsxCsv), reference);

    const QString xls = Fixture(QStringLiteral("libreoffice_convert.xls"));
    const QString xlsCsv = CExcelConverte().ConvertToCsv(xls, noExcel);
    EXPECT_EQ(xlsCsv, user.filePath(QStringLiteral("libreoffice_convert(변환).csv")));
    QList<QStringList> inCp949 = reference;
    for (QStringList& row : inCp949)
        for (QString& cell : row)
            cell = AnsiCodec::ThroughAnsi(cell);
    EXPECT_EQ(CsvCells(xlsCsv), inCp949);
    QFile written(xlsCsv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith(AnsiCodec::ToAnsi(QStringLiteral("이름,휴대폰,메모\r\n")))) << bytes.left(40).toHex().toStdString();
    EXPECT_TRUE(bytes.contains(AnsiCodec::ToAnsi(QStringLiteral("\"말 \"\"안녕\"\"\"\r\n"))))
        << "a field with quotation marks is quoted, its marks doubled";

    EXPECT_EQ(UserFolder().size(), 4) << UserFolder().join(u' ').toStdString();
}

// A workbook that Tabulon refuses (parts written with a namespace prefix) is read through the
// converter, as the design falls back to it.
TEST_F(RealConverterTest, WorkbookTheLibraryRefusesIsReadThroughTheConverter)
{
    WriteFile(config, "");
    Deployment::Reload();
    const QString file = Fixture(QStringLiteral("prefixed.xlsx"));
    ASSERT_EQ(tabulon::CWorkBook::Open(file), nullptr) << "the fixture no longer shows the fallback";
    QStringList rows;
    int columns = 0;
    EXPECT_EQ(CExcelConverte().LoadXlsx(file, rows, columns), 4);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("이름\t휴대폰"), QStringLiteral("홍길동\t010-1234-5678"),
                                 QStringLiteral("김철수\t010-9876-5432"), QStringLiteral("이영희\t1055556666")}));
    EXPECT_EQ(UserFolder(), QStringList{QStringLiteral("prefixed.xlsx")});
}

} // namespace
