/*
 * Exercises CExcelUtil's imports and exports against real files in a temporary folder. The fixture
 * points QUILLON_CONFIG at a config with an empty converter command and collects every user
 * message through the message hook. No Excel is present unless a test passes a FakeExcel to
 * ExcelAutomation::SetInstance, and TearDown resets the hook, chooser, Excel instance and
 * environment so each test starts from the defaults. Imports run OpenExcelFile and then
 * PrePareExcel, which returns one tab-joined line per row and fills the count members. Exports go
 * through Excel when an instance exists and through XlsKit otherwise. Some tests also read back
 * the diagnostic log in the Documents folder to check its header, footer, permissions and that no
 * cell text reaches it.
 */
#include "Excelutil.h"
#include "Filechoice.h"

#include "AnsiCodec.h"
#include "Deployment.h"
#include "Excelautomation.h"
#include "Inimodule.h"
#include "Inistore.h"
#include "SheetFixtures.h"
#include "Systemutil.h"
#include "XlsInspector.h"
#include "XlsKit.h"
#include "XlsReader.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <freexl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>

using sheets_test::WriteFile;

namespace {

// An Excel that opens every workbook and hands over fixed cells, or fails to open any.
class FakeExcel : public ExcelAutomation
{
public:
    // Records the requested name so a test can check which file reached Excel; canOpen alone
    // decides whether opening succeeds.
    bool OpenWorkbook(const QString& fileName) override
    {
        opened = fileName;
        return canOpen;
    }
    // Hands over the preset used range as it stands and never fails, so the counts a test reads
    // back come straight from used.
    bool ReadUsedRange(UsedRange& range) override
    {
        range = used;
        return true;
    }
    // Always reports failure, so nothing that depends on SaveAsCsv can succeed with this fake.
    bool SaveAsCsv(const QString&, const QString&) override { return false; }
    // Counts the calls so a test can check that CloseExcelFile reaches Excel exactly once.
    void Close() override { ++closes; }
    // Captures the target file, sheet name and rows instead of writing anything, so a test can
    // compare them and confirm that no file appears on disk.
    bool ExportSheet(const QString& fileName, const QString& sheetName, const QList<QStringList>& rows) override
    {
        exportedTo = fileName;
        exportedSheet = sheetName;
        exportedRows = rows;
        return canExport;
    }

    // Switches for the outcomes of opening and exporting; both succeed unless a test clears them.
    bool canOpen = true;
    bool canExport = true;
    UsedRange used;
    // Values passed in by the code under test, kept for the assertions.
    QString opened;
    int closes = 0;
    QString exportedTo;
    QString exportedSheet;
    QList<QStringList> exportedRows;
};

// Messages shown to the user are collected; no converter is configured; no Excel exists
// unless a test installs its fake.
class ExcelUtilTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // An empty converter command leaves no converter configured, which is why a broken .xlsx
        // below ends in kWrongFormat.
        WriteFile(dir.filePath(QStringLiteral("quillon.conf")), "[converter]\ncommand=\n");
        qputenv("QUILLON_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("quillon.conf"))));
        // Reloads after changing QUILLON_CONFIG so Deployment picks up the file just written;
        // TearDown reloads again after unsetting the variable.
        Deployment::Reload();
        // Messages land in the list instead of reaching the user, so tests can assert exactly
        // which ones were shown and in what order.
        CExcelUtil::SetMessageHook([this](const QString& text) { messages.append(text); });
    }
    void TearDown() override
    {
        // Clears every global hook a test may have set, so the next test starts from the defaults.
        CExcelUtil::SetMessageHook({});
        FileChoice::SetChooser({});
        ExcelAutomation::SetInstance(nullptr);
        qunsetenv("QUILLON_CONFIG");
        Deployment::Reload();
    }
    QString File(const QString& name, const QByteArray& bytes) { return WriteFile(dir.filePath(name), bytes); }
    // Builds a real one-sheet workbook with XlsKit. A write failure is reported with the kit's
    // error text, but the path is still returned, so the caller's later read fails visibly.
    QString XlsFile(const QString& name, const QList<QStringList>& rows)
    {
        XlsKit::Sheet sheet;
        sheet.rows = rows;
        QString error;
        const QString path = dir.filePath(name);
        EXPECT_TRUE(XlsKit::WriteWorkbook(path, sheet, &error)) << error.toStdString();
        return path;
    }
    // Reads the file in library mode, as every import does when Excel cannot be started.
    QStringList Read(const QString& path, CExcelUtil* util = nullptr)
    {
        // Owns a temporary util only when the caller passes none, so a caller that supplies its
        // own can inspect the counters after the read.
        std::unique_ptr<CExcelUtil> own;
        if (!util)
            util = (own = std::make_unique<CExcelUtil>()).get();
        // With no Excel, or with one that cannot open the file, OpenExcelFile must fall back to
        // library mode; the expectation makes sure every Read really exercises the library
        // readers.
        util->OpenExcelFile(path, false);
        EXPECT_TRUE(util->m_isLibraryLoadMode);
        // The second argument tells PrePareExcel whether the name is an .xls name; the cases below
        // show that capital extensions count too.
        return util->PrePareExcel(path, SheetReader::IsXlsName(path));
    }

    QTemporaryDir dir;
    QStringList messages;
};

TEST_F(ExcelUtilTest, EveryReaderGivesTheFirstSheetAsTabSeparatedLines)
{
    // Every format must give the same two lines, with the Korean text intact, and counts of two
    // lines, two rows and two columns.
    const QStringList expected{QStringLiteral("이름\t전화"), QStringLiteral("홍길동\t010-1234-5678")};
    const QList<QStringList> cells{{QStringLiteral("이름"), QStringLiteral("전화")},
                                   {QStringLiteral("홍길동"), QStringLiteral("010-1234-5678")}};
    struct Case
    {
        const char* name;
        QString path;
    };
    // The cases cover the xlsx library reader, xls in lower and upper case, UTF-8 csv,
    // ANSI-encoded csv with CRLF line ends, and a BOM-prefixed tab-separated txt without a final
    // line end. c.XLS and e.Csv show that the extension check ignores case.
    const std::vector<Case> cases = {
        {"xlsx through the library", File(QStringLiteral("a.xlsx"), sheets_test::XlsxBytes({{"이름", "전화"}, {"홍길동", "010-1234-5678"}}))},
        {"xls", XlsFile(QStringLiteral("b.xls"), cells)},
        {"XLS in capitals", XlsFile(QStringLiteral("c.XLS"), cells)},
        {"csv in UTF-8", File(QStringLiteral("d.csv"), "이름,전화\n홍길동,010-1234-5678\n")},
        {"csv in CP949", File(QStringLiteral("e.Csv"), AnsiCodec::ToAnsi(QStringLiteral("이름,전화\r\n홍길동,010-1234-5678\r\n")))},
        {"txt as tab-separated text", File(QStringLiteral("f.txt"), "\xEF\xBB\xBF이름\t전화\n홍길동\t010-1234-5678")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh util per case keeps counters from an earlier case out of the next one.
        CExcelUtil util;
        EXPECT_EQ(Read(c.path, &util), expected);
        EXPECT_EQ(util.m_lineCount, 2);
        EXPECT_EQ(util.m_rowCount, 2);
        EXPECT_EQ(util.m_columnCount, 2);
    }
    // A successful read shows the user nothing.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ExcelUtilTest, XlsxRowsKeepTheirPlaceAndEmptyRowsGiveEmptyLines)
{
    // An inner empty cell keeps its tab (a\t\tc) and a leading empty cell gives a leading tab. A
    // row whose cells are all empty collapses to an empty line, not to a lone tab.
    const QString path = File(QStringLiteral("gaps.xlsx"),
                              sheets_test::XlsxBytes({{"a", "", "c"}, {"", ""}, {"", "b"}}));
    // The second row element is present but empty: an empty line at its place.
    EXPECT_EQ(Read(path), (QStringList{QStringLiteral("a\t\tc"), QString(), QStringLiteral("\tb")}));
}

TEST_F(ExcelUtilTest, UnreadableFilesShowTheirMessage)
{
    struct Case
    {
        const char* name;
        QString path;
        QString message;
    };
    // Each failure must return no lines and show exactly one message. The .xls problems, a missing
    // file included, give kXlsUnreadable; every other case here gives kWrongFormat, the broken
    // xlsx because no converter is configured.
    const std::vector<Case> cases = {
        {"xls that is no workbook", File(QStringLiteral("bad.xls"), "plain text"), CExcelUtil::kXlsUnreadable},
        {"missing xls", dir.filePath(QStringLiteral("gone.xls")), CExcelUtil::kXlsUnreadable},
        {"xlsx that is no workbook, no converter", File(QStringLiteral("bad.xlsx"), "plain text"), CExcelUtil::kWrongFormat},
        {"empty csv", File(QStringLiteral("empty.csv"), ""), CExcelUtil::kWrongFormat},
        {"unknown extension", File(QStringLiteral("x.ods"), "plain"), CExcelUtil::kWrongFormat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, since the fixture's list keeps collecting across the loop.
        messages.clear();
        EXPECT_TRUE(Read(c.path).isEmpty());
        EXPECT_EQ(messages, QStringList{c.message});
    }
}

TEST_F(ExcelUtilTest, ExcelBranchReadsTheUsedRangeAndLogsNoCellContents)
{
    FakeExcel excel;
    // The cell text is distinctive so the log can be searched for it afterwards.
    excel.used.lines = {QStringLiteral("비밀이름\t01099998888")};
    excel.used.sheetCount = 2;
    excel.used.cellCount = 2;
    excel.used.columnCount = 2;
    excel.used.rowCount = 1;
    ExcelAutomation::SetInstance(&excel);
    // Computed from the current time before the util is created, so it names the log file this run
    // writes.
    const QString logPath = GetMyDocumentsPath(FileLogger::FileName(QDateTime::currentDateTime()));
    {
        CExcelUtil util;
        const QString path = File(QStringLiteral("book.xlsx"), "whatever Excel opens");
        util.OpenExcelFile(path, false);
        // An Excel that opens the workbook keeps the util out of library mode.
        EXPECT_FALSE(util.m_isLibraryLoadMode);
        EXPECT_EQ(excel.opened, path);
        EXPECT_EQ(util.PrePareExcel(path, false), excel.used.lines);
        EXPECT_EQ(util.m_sheetCount, 2);
        // m_lineCount reads 2 although only one line comes back, so it is taken from the used
        // range's counts rather than from the returned lines; m_rowCount follows rowCount.
        EXPECT_EQ(util.m_lineCount, 2);
        EXPECT_EQ(util.m_rowCount, 1);
        util.CloseExcelFile();
        EXPECT_EQ(excel.closes, 1);
    }
    // The util has gone out of scope by here, so its log already ends with the footer checked
    // below.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Splitting on newline leaves an empty last element, because the file ends with a line end.
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n');
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines.at(0), QStringLiteral("Za Vide Rividi, version 1.0.5.6"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Log file created"));
    EXPECT_EQ(lines.at(2), QString());
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral("] Pre connect..."))) << lines.at(3).toStdString();
    // Each log entry carries a bracketed stamp of eight date digits, an underscore and hh:mm:ss,
    // preceded by a colon.
    EXPECT_TRUE(lines.at(3).contains(QRegularExpression(QStringLiteral(":\\[\\d{8}_\\d\\d:\\d\\d:\\d\\d\\] "))));
    // The footer: two empty lines and the two counts, then the final line end.
    EXPECT_EQ(lines.mid(lines.size() - 5),
              (QStringList{QString(), QString(), QStringLiteral("0 warnings"), QStringLiteral("0 errors"), QString()}));
    const QString all = lines.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("After ConnectTo get_Item one...")));
    // Only progress text reaches the log; the cell contents from the used range must not appear.
    EXPECT_FALSE(all.contains(QStringLiteral("비밀이름")));
    EXPECT_FALSE(all.contains(QStringLiteral("01099998888")));
}

TEST_F(ExcelUtilTest, DiagnosticLogIsTheUsersAloneNewOrTruncated)
{
    const QString logPath = GetMyDocumentsPath(FileLogger::FileName(QDateTime::currentDateTime()));
    // Returns the log's permission bits, or -1 when the file does not exist.
    const auto mode = [&logPath] {
        struct stat st {};
        return ::stat(QFile::encodeName(logPath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // Removed first so that the first util has to create the file.
    QFile::remove(logPath);
    {
        CExcelUtil util;
        // A newly created log is readable and writable by its owner only.
        EXPECT_EQ(mode(), 0600);
    }
    // This hour's file of an earlier run, readable by all, is narrowed as it is truncated.
    ASSERT_EQ(::chmod(QFile::encodeName(logPath).constData(), 0644), 0);
    {
        CExcelUtil util;
        EXPECT_EQ(mode(), 0600);
    }
}

TEST_F(ExcelUtilTest, ExcelThatCannotOpenSwitchesToLibraryMode)
{
    FakeExcel excel;
    excel.canOpen = false;
    ExcelAutomation::SetInstance(&excel);
    const QString logPath = GetMyDocumentsPath(FileLogger::FileName(QDateTime::currentDateTime()));
    {
        CExcelUtil util;
        // The fake refuses to open, so the util drops into library mode, and the comma-separated
        // line comes back tab-separated.
        EXPECT_EQ(Read(File(QStringLiteral("a.csv"), "x,010\n"), &util), QStringList{QStringLiteral("x\t010")});
    }
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // A failed open by Excel logs both exception messages, while the import itself still succeeds.
    EXPECT_TRUE(text.contains(QStringLiteral("Connect Exception ...")));
    EXPECT_TRUE(text.contains(QStringLiteral("Not install Exception...")));
}

TEST_F(ExcelUtilTest, OpenFileUsesTheSavedFolderAndRefusesMissingFiles)
{
    IniStore store;
    TIniMod ini(&store, dir.filePath(QStringLiteral("Quilpost.ini")));
    store.SetFileName(dir.filePath(QStringLiteral("Quilpost.ini")));
    // OpenFile reads saved folders through the global IniMod, so the test installs one here and
    // clears it at the end.
    IniMod = &ini;
    // Only the folder of this saved path is used; last.xlsx itself never exists.
    ini.WritePreference(QStringLiteral("ExcelPath"), dir.filePath(QStringLiteral("last.xlsx")));
    const QString existing = File(QStringLiteral("list.xlsx"), "x");
    QString answer;
    QString seenFilter, seenFolder;
    // Records the filter and starting folder it was given, and returns whatever answer holds at
    // the time of the call.
    FileChoice::SetChooser([&](const QString& filter, const QString& folder) {
        seenFilter = filter;
        seenFolder = folder;
        return answer;
    });
    CExcelUtil util;
    answer = existing;
    // true asks for spreadsheets, starting in the folder of the saved ExcelPath.
    EXPECT_EQ(util.OpenFile(true), existing);
    EXPECT_EQ(seenFolder, dir.path());
    EXPECT_TRUE(seenFilter.contains(QStringLiteral("*.xlsx")));
    answer = dir.filePath(QStringLiteral("gone.xlsx"));
    // A chosen file that does not exist gives an empty result, not its path.
    EXPECT_EQ(util.OpenFile(true), QString());
    answer.clear();
    // false asks for text files; an empty answer counts as cancelled and gives an empty result.
    EXPECT_EQ(util.OpenFile(false), QString());
    EXPECT_TRUE(seenFilter.contains(QStringLiteral("*.txt")));
    EXPECT_EQ(seenFolder, QString()); // no "TextFilePath" saved yet
    IniMod = nullptr;
}

TEST(XlsNumberText, NumericCellsGiveTheirDigits)
{
    // Integral values print without a decimal point or exponent, even at fourteen digits;
    // fractions keep their digits.
    EXPECT_EQ(XlsKit::NumberText(1012345678.0), QStringLiteral("1012345678"));
    EXPECT_EQ(XlsKit::NumberText(0.0), QStringLiteral("0"));
    EXPECT_EQ(XlsKit::NumberText(-42.0), QStringLiteral("-42"));
    EXPECT_EQ(XlsKit::NumberText(3.25), QStringLiteral("3.25"));
    EXPECT_EQ(XlsKit::NumberText(82101234567890.0), QStringLiteral("82101234567890"));
}

TEST(IsMobileNumber, OnlyTheSevenPrefixesCount)
{
    // Each accepted string starts with 010, 011, 016, 017, 018, 019 or 070, with anything after.
    // Shorter strings, other prefixes, a leading space and +82 are rejected.
    for (const char* yes : {"010", "0101234", "011-1", "016", "017", "018", "019abc", "070.1"})
        EXPECT_TRUE(CExcelUtil::IsMobileNumber(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", "01", "02-123-4567", "+8210", "012", "080", " 010", "10"})
        EXPECT_FALSE(CExcelUtil::IsMobileNumber(QString::fromLatin1(no))) << no;
}

// The cells of the first sheet of an .xls file and the sheet's name, read back with freexl.
QList<QStringList> ReadXlsBack(const QString& path, QString* sheetName)
{
    // Returns an empty list when freexl cannot open the file, and leaves sheetName untouched in
    // that case.
    QList<QStringList> rows;
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK)
        return rows;
    const char* name = nullptr;
    freexl_get_worksheet_name(h, 0, &name);
    *sheetName = QString::fromUtf8(name);
    freexl_select_active_worksheet(h, 0);
    unsigned int r = 0;
    unsigned short c = 0;
    // Every cell inside the sheet's dimensions becomes an entry; cells that are not text come back
    // as empty strings.
    freexl_worksheet_dimensions(h, &r, &c);
    for (unsigned int i = 0; i < r; ++i)
    {
        QStringList row;
        for (unsigned short j = 0; j < c; ++j)
        {
            FreeXL_CellValue v{};
            freexl_get_cell_value(h, i, j, &v);
            row.append(v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT ? QString::fromUtf8(v.value.text_value)
                                                                                 : QString());
        }
        rows.append(row);
    }
    freexl_close(h);
    return rows;
}

// Address rows as handed to the export; kAddressSheet shows that the second element of each row is
// left out and a title row is put first.
const QList<QStringList> kAddressList{
    {QStringLiteral("1"), QStringLiteral("거래처>서울"), QStringLiteral("김철수"), QStringLiteral("01012345678"),
     QStringLiteral("메모"), QString()},
    {QStringLiteral("2"), QStringLiteral("거래처"), QStringLiteral("Lee😀"), QStringLiteral("0101112222"),
     QString(), QStringLiteral("m2")},
};
const QList<QStringList> kAddressSheet{
    {QStringLiteral("순번"), QStringLiteral("이름"), QStringLiteral("전화번호"), QStringLiteral("메모1"), QStringLiteral("메모2")},
    {QStringLiteral("1"), QStringLiteral("김철수"), QStringLiteral("01012345678"), QStringLiteral("메모"), QString()},
    {QStringLiteral("2"), QStringLiteral("Lee😀"), QStringLiteral("0101112222"), QString(), QStringLiteral("m2")},
};
// Opt-out rows as handed to the export; kDenySheet shows they pass through unchanged below a title
// row.
const QList<QStringList> kDenyList{
    {QStringLiteral("1"), QStringLiteral("01055556666"), QStringLiteral("2024-01-02")},
    {QStringLiteral("2"), QStringLiteral("0701234"), QStringLiteral("2024-02-03")},
};
const QList<QStringList> kDenySheet{
    {QStringLiteral("순번"), QStringLiteral("수신거부 번호"), QStringLiteral("등록날짜")},
    {QStringLiteral("1"), QStringLiteral("01055556666"), QStringLiteral("2024-01-02")},
    {QStringLiteral("2"), QStringLiteral("0701234"), QStringLiteral("2024-02-03")},
};

TEST_F(ExcelUtilTest, ExportsGoThroughExcelWithTheirSheetNames)
{
    FakeExcel excel;
    ExcelAutomation::SetInstance(&excel);
    CExcelUtil util;
    // With an Excel instance, the rows and a named sheet go to Excel instead of the kit.
    util.ExportAddressBook(kAddressList, dir.filePath(QStringLiteral("book.xlsx")));
    EXPECT_EQ(excel.exportedSheet, QStringLiteral("주소록 엑셀내보내기"));
    EXPECT_EQ(excel.exportedRows, kAddressSheet);
    util.ExportDenyList(kDenyList, dir.filePath(QStringLiteral("deny.xls")));
    EXPECT_EQ(excel.exportedSheet, QStringLiteral("수신거부 목록"));
    EXPECT_EQ(excel.exportedRows, kDenySheet);
    // The file is absent because the fake Excel never writes; this confirms the kit was not used
    // as well.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("deny.xls")))); // Excel wrote it, not the kit
}

TEST_F(ExcelUtilTest, ExportsWithoutExcelWriteSheet1WithTheKit)
{
    // With no Excel instance, exports are written by XlsKit into a sheet named Sheet1.
    CExcelUtil util;
    QString sheetName;
    util.ExportAddressBook(kAddressList, dir.filePath(QStringLiteral("book.xls")));
    EXPECT_EQ(ReadXlsBack(dir.filePath(QStringLiteral("book.xls")), &sheetName), kAddressSheet);
    EXPECT_EQ(sheetName, QStringLiteral("Sheet1"));
    util.ExportDenyList(kDenyList, dir.filePath(QStringLiteral("deny.xls")));
    EXPECT_EQ(ReadXlsBack(dir.filePath(QStringLiteral("deny.xls")), &sheetName), kDenySheet);

    // Number formats: "@" for every title and address cell; the opt-out list's numbering
    // column "0" below its title, its other columns "@".
    const auto formats = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Parses the raw Workbook stream of the compound file so each cell's number format can be
        // read.
        const BiffWorkbook book = ReadBiff(ReadCompoundFile(file.readAll()).streams.value(QStringLiteral("Workbook")));
        QHash<QPair<int, int>, QString> byCell;
        for (const BiffCell& cell : book.cells)
            byCell.insert({cell.row, cell.column}, book.FormatOf(cell));
        return byCell;
    };
    const auto address = formats(dir.filePath(QStringLiteral("book.xls")));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(address.value({r, c}), QStringLiteral("@")) << r << "," << c;
    const auto deny = formats(dir.filePath(QStringLiteral("deny.xls")));
    // In the opt-out list, only the numbering column below the title row is formatted as a number
    // ("0"); every other cell, titles included, is text ("@").
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(deny.value({r, c}), r > 0 && c == 0 ? QStringLiteral("0") : QStringLiteral("@")) << r << "," << c;

    // An .xlsx name gets a real .xlsx workbook, which the import reads back.
    util.ExportDenyList(kDenyList, dir.filePath(QStringLiteral("deny.xlsx")));
    // The .xlsx export is read back through the normal import as the tab-joined title row and data
    // rows.
    QStringList expected;
    for (const QStringList& row : kDenySheet)
        expected.append(row.join(u'\t'));
    EXPECT_EQ(Read(dir.filePath(QStringLiteral("deny.xlsx"))), expected);
    EXPECT_TRUE(messages.isEmpty());
}

// A failed export tells the user in Korean only; the reason (in English, from the kit) goes
// to the log: a folder that cannot be written, a sheet past the .xls row limit.
TEST_F(ExcelUtilTest, FailedExportShowsAKoreanMessage)
{
    // 65536 data rows plus the title row go past the 65536-row limit of an .xls sheet.
    QList<QStringList> tooMany;
    for (int i = 0; i < 65536; ++i)
        tooMany.append({QString::number(i), QStringLiteral("01012345678"), QString()});
    // Captures the log so the two English failure reasons can be counted.
    sheets_test::LogCapture log;
    CExcelUtil util;
    util.ExportDenyList(kDenyList, dir.filePath(QStringLiteral("no-such-folder/deny.xls")));
    util.ExportDenyList(tooMany, dir.filePath(QStringLiteral("many.xls")));
    // Both failures, the missing folder and the row limit, show the user the same message.
    EXPECT_EQ(messages, (QStringList{CExcelUtil::kExportFailed, CExcelUtil::kExportFailed}));
    EXPECT_EQ(CExcelUtil::kExportFailed, QStringLiteral("엑셀 파일을 저장하지 못했습니다."));
    EXPECT_EQ(log.Count(QStringLiteral("CExcelUtil::Export ")), 2);
    // The failed write leaves no partial file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("many.xls"))));
}

} // namespace
