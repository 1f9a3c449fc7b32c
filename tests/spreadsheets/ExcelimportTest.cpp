#include "Excelutil.h"
#include "Filechoice.h"

#include "Addressgridmodel.h"
#include "AnsiCodec.h"
#include "Deployment.h"
#include "Importtext.h"
#include "Inimodule.h"
#include "Inistore.h"
#include "SheetFixtures.h"
#include "XlsKit.h"
#include "Importlimits.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using sheets_test::GridRows;
using sheets_test::WriteFile;

namespace {

using Rows = QList<QStringList>; // name, phone of every grid row

QString WorkbookSummary(int total, int accepted, int invalid, int duplicates)
{
    return CExcelUtil::kWorkbookDone
           + QStringLiteral("\n\n[전체  : %1 건] [정상 : %2 건]\n[잘못된번호 : %3 건] [중복된 번호 : %4 건]")
                 .arg(total).arg(accepted).arg(invalid).arg(duplicates);
}

QString TextSummary(int total, int accepted, int invalid, int duplicates)
{
    return CExcelUtil::kTextDone + QStringLiteral("\n[전체:%1], [정상:%2][잘못된번호:%3] [중복번호:%4]")
                                       .arg(total).arg(accepted).arg(invalid).arg(duplicates);
}

// Imports into a grid of its own, with the settings in a private file, a balance set per
// test and the messages collected; no Excel and no converter.
class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteFile(dir.filePath(QStringLiteral("quillon.conf")), "[converter]\ncommand=\n");
        qputenv("QUILLON_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("quillon.conf"))));
        Deployment::Reload();
        store.SetFileName(dir.filePath(QStringLiteral("Quilpost.ini")));
        IniMod = &ini;
        CExcelUtil::SetMessageHook([this](const QString& text) { messages.append(text); });
        CExcelUtil::SetBalanceCap([this] { return cap; });
    }
    void TearDown() override
    {
        IniMod = nullptr;
        CExcelUtil::SetMessageHook({});
        CExcelUtil::SetBalanceCap({});
        FileChoice::SetChooser({});
        qunsetenv("QUILLON_CONFIG");
        Deployment::Reload();
    }
    QString File(const QString& name, const QByteArray& bytes) { return WriteFile(dir.filePath(name), bytes); }
    void ImportWorkbook(const QString& path)
    {
        CExcelUtil util;
        util.LoadExcelToAddressGrid(grid, path, false);
    }
    void ImportText(const QString& path)
    {
        CExcelUtil util;
        util.LoadTextFile(grid, path);
    }

    QTemporaryDir dir;
    IniStore store;
    TIniMod ini{&store, QString()};
    AddressGridModel grid;
    QStringList messages;
    int cap = 1000;
};

TEST_F(ImportTest, WorkbookWithTitleRowNameFirst)
{
    // The title row counts as an invalid line; a dropped leading zero is put back; the same
    // number with dashes and with dots is one number; "?" left by a lossy encoding goes.
    const QString path = File(QStringLiteral("list.xlsx"), sheets_test::XlsxBytes({
        {"이름", "전화번호"},
        {"홍길동", "010-1234-5678"},
        {"김?철수", "1098765432"},
        {"중복", "010.1234.5678"},
        {"유선", "02-123-4567"},
        {"둘", "011 222 3333", "memo"},
    }));
    ImportWorkbook(path);
    EXPECT_EQ(GridRows(grid), (Rows{{QStringLiteral("홍길동"), QStringLiteral("01012345678")},
                                    {QStringLiteral("김철수"), QStringLiteral("01098765432")},
                                    {QStringLiteral("둘"), QStringLiteral("0112223333")}}));
    EXPECT_EQ(grid.Cell(0, 2), QStringLiteral("엑셀입력"));
    EXPECT_EQ(messages, QStringList{WorkbookSummary(6, 3, 2, 1)});
    EXPECT_EQ(ini.ReadPreference(QStringLiteral("ExcelPath"), QString()), dir.path() + QStringLiteral("/"));
}

TEST_F(ImportTest, WorkbookFormatsAndPhoneFirstOrder)
{
    struct Case
    {
        const char* name;
        QString path;
    };
    XlsKit::Sheet sheet;
    sheet.rows = {{QStringLiteral("번호"), QStringLiteral("이름")},
                  {QStringLiteral("01011112222"), QStringLiteral("가")},
                  {QStringLiteral("01033334444"), QStringLiteral("나")}};
    QString error;
    ASSERT_TRUE(XlsKit::WriteWorkbook(dir.filePath(QStringLiteral("p.xls")), sheet, &error));
    const std::vector<Case> cases = {
        {"xls", dir.filePath(QStringLiteral("p.xls"))},
        {"csv in CP949", File(QStringLiteral("p.csv"), AnsiCodec::ToAnsi(QStringLiteral("번호,이름\r\n01011112222,가\r\n01033334444,나\r\n")))},
        {"csv in UTF-8 with a BOM", File(QStringLiteral("q.CSV"), "\xEF\xBB\xBF번호,이름\n01011112222,가\n01033334444,나")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        messages.clear();
        grid.SetRowCount(0);
        ImportWorkbook(c.path);
        EXPECT_EQ(GridRows(grid), (Rows{{QStringLiteral("가"), QStringLiteral("01011112222")},
                                        {QStringLiteral("나"), QStringLiteral("01033334444")}}));
        EXPECT_EQ(messages, QStringList{WorkbookSummary(3, 2, 1, 0)});
    }
}

TEST_F(ImportTest, BalanceStopsTheImportWithoutSummary)
{
    QByteArray csv = "이름,번호\n";
    for (int i = 0; i < 10; ++i)
        csv += "n" + QByteArray::number(i) + ",0101000000" + QByteArray::number(i) + "\n";
    const QString path = File(QStringLiteral("ten.csv"), csv);
    cap = 3;
    ImportWorkbook(path);
    EXPECT_EQ(grid.GetAddressCount(), 3);
    EXPECT_EQ(grid.Cell(2, 1), QStringLiteral("01010000002"));
    EXPECT_EQ(messages, QStringList{CExcelUtil::kBalanceShort});

    messages.clear();
    grid.SetRowCount(0);
    grid.ClearRow(0);
    cap = 0;
    ImportWorkbook(path);
    EXPECT_EQ(grid.GetAddressCount(), 0);
    EXPECT_EQ(messages, QStringList{CExcelUtil::kBalanceShort});
}

// The balance message finds the rows the balance paid for in the grid already, so that the
// balance shown afresh with it counts them.
TEST_F(ImportTest, BalanceMessageComesWithThePaidRowsInTheGrid)
{
    QByteArray lines;
    for (int i = 0; i < 10; ++i)
        lines += "n" + QByteArray::number(i) + ",0101000000" + QByteArray::number(i) + "\n";
    ini.WritePreference(QStringLiteral("select_splitmode"), QStringLiteral("1")); // comma
    int rowsWhenTold = -1;
    CExcelUtil::SetMessageHook([&](const QString& text) {
        messages.append(text);
        rowsWhenTold = grid.GetAddressCount();
    });
    cap = 3;
    for (const QString& name : {QStringLiteral("ten.csv"), QStringLiteral("ten.txt")}) {
        SCOPED_TRACE(name.toStdString());
        messages.clear();
        grid.SetRowCount(0);
        grid.ClearRow(0);
        const QString path = File(name, name.endsWith(QStringLiteral(".csv")) ? "이름,번호\n" + lines : lines);
        if (path.endsWith(QStringLiteral(".csv")))
            ImportWorkbook(path);
        else
            ImportText(path);
        EXPECT_EQ(messages, QStringList{CExcelUtil::kBalanceShort});
        EXPECT_EQ(rowsWhenTold, 3);
    }
}

// Whether a number is a duplicate is settled some rows after it is read: the rows keep their
// order across the grid's batches, the counts are exact, and duplicates never spend the
// balance that later rows need.
TEST_F(ImportTest, DuplicatesSettledLaterKeepOrderCountsAndBalance)
{
    QByteArray csv = "이름,번호\n";
    Rows expected;
    int duplicates = 0;
    const int rows = 5000; // more than one batch of the grid
    for (int i = 0; i < rows; ++i)
    {
        const bool repeat = i % 3 == 2; // the number of the row before
        const QByteArray number = "0101" + QByteArray::number(1000000 + (repeat ? i - 1 : i));
        csv += "n" + QByteArray::number(i) + "," + number + "\n";
        if (repeat)
            ++duplicates;
        else
            expected.append({QStringLiteral("n%1").arg(i), QString::fromLatin1(number)});
    }
    cap = rows;
    ImportWorkbook(File(QStringLiteral("repeats.csv"), csv));
    EXPECT_EQ(GridRows(grid), expected);
    EXPECT_EQ(messages, QStringList{WorkbookSummary(rows + 1, rows - duplicates, 1, duplicates)});

    // Twenty rows of one number, then three more numbers, with a balance for three.
    QByteArray same = "이름,번호\n";
    for (int i = 0; i < 20; ++i)
        same += "a,01011110000\n";
    same += "b,01022220000\nc,01033330000\nd,01044440000\n";
    const Rows three{{"a", "01011110000"}, {"b", "01022220000"}, {"c", "01033330000"}};
    cap = 3;
    messages.clear();
    grid.SetRowCount(0);
    grid.ClearRow(0);
    ImportWorkbook(File(QStringLiteral("same.csv"), same));
    EXPECT_EQ(GridRows(grid), three);
    EXPECT_EQ(messages, QStringList{CExcelUtil::kBalanceShort});

    messages.clear();
    grid.SetRowCount(0);
    grid.ClearRow(0);
    ini.WritePreference(QStringLiteral("select_splitmode"), QStringLiteral("1")); // comma
    ImportText(File(QStringLiteral("same.txt"), same.mid(same.indexOf('\n') + 1)));
    EXPECT_EQ(GridRows(grid), three);
    EXPECT_EQ(messages, QStringList{CExcelUtil::kBalanceShort});
}

// Phones of digits and dashes take a short road to their stored form and the integer the
// duplicate table keeps; longer ones, and every other form, the general one. Both must give
// the same number, so that a number is a duplicate whichever road each of its rows took,
// also at the length where the integer no longer holds it.
TEST_F(ImportTest, BothRoadsOfAPhoneGiveOneNumber)
{
    const struct
    {
        const char* phone;
        const char* stored; // nullptr: a duplicate of an earlier row; "": invalid
    } cases[] = {
        {"010-1234-5678", "01012345678"},
        {"1012345678", nullptr}, // its leading zero put back
        {"010.1234.5678", nullptr},
        {"01012345678", nullptr},
        {"010123456789012345", "010123456789012345"}, // 18 digits: the integer's last length
        {"10-123456789012345", nullptr},              // its leading zero put back
        {"0101234567890123456", "0101234567890123456"}, // 19 digits: kept as text
        {"010-1234567890123456", nullptr},
        {"101234567890123456", nullptr}, // 18 digits, 19 with the zero
        {"-", ""},
        {"02-123-4567", ""},
        {"010 9999 0000", "01099990000"},
        {"010-9999-0000", nullptr},
    };
    QByteArray csv = "이름,번호\n";
    Rows expected;
    int invalid = 1, duplicates = 0; // the title row is an invalid line
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        csv += "n" + QByteArray::number(qsizetype(i)) + "," + cases[i].phone + "\n";
        if (!cases[i].stored)
            ++duplicates;
        else if (!*cases[i].stored)
            ++invalid;
        else
            expected.append({QStringLiteral("n%1").arg(i), QString::fromLatin1(cases[i].stored)});
    }
    ImportWorkbook(File(QStringLiteral("roads.csv"), csv));
    EXPECT_EQ(GridRows(grid), expected);
    const int total = int(std::size(cases)) + 1;
    EXPECT_EQ(messages, QStringList{WorkbookSummary(total, total - invalid - duplicates, invalid, duplicates)});
}

TEST_F(ImportTest, NoFileChosenOrNoLineEndsSilently)
{
    FileChoice::SetChooser([](const QString&, const QString&) { return QString(); });
    grid.AddAddress(QStringLiteral("a"), QStringLiteral("01011112222"), AddressGridModel::kTyped);
    ImportWorkbook(QString());
    ImportText(QString());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(grid.GetAddressCount(), 1);
}

TEST_F(ImportTest, TextFileAppendsAndCountsNumbersAlreadyInTheGrid)
{
    ini.WritePreference(QStringLiteral("select_splitmode"), QStringLiteral("1")); // comma
    grid.AddAddress(QStringLiteral("기존"), QStringLiteral("010-5555-6666"), AddressGridModel::kTyped);
    // Name first (the first line does not start with a number). The fourth line has one
    // field only: it is invalid, not paired with the previous line's number.
    const QString path = File(QStringLiteral("list.txt"),
                              AnsiCodec::ToAnsi(QStringLiteral("가,01011112222\n나,01055556666\nx\n01099990000\n다,010-7777-8888\n")));
    ImportText(path);
    EXPECT_EQ(GridRows(grid), (Rows{{QStringLiteral("기존"), QStringLiteral("010-5555-6666")},
                                    {QStringLiteral("가"), QStringLiteral("01011112222")},
                                    {QStringLiteral("다"), QStringLiteral("01077778888")}}));
    EXPECT_EQ(messages, QStringList{TextSummary(5, 2, 2, 1)});
    EXPECT_EQ(ini.ReadPreference(QStringLiteral("TextFilePath"), QString()), path);
}

TEST_F(ImportTest, TextFilePhoneFirstWithTabsAndSharedBalance)
{
    ini.WritePreference(QStringLiteral("select_splitmode"), QStringLiteral("0")); // tab
    grid.AddAddress(QStringLiteral("기존"), QStringLiteral("01000000000"), AddressGridModel::kTyped);
    cap = 3; // the row already in the grid takes one of the three
    const QString path = File(QStringLiteral("t.txt"), "01011112222\t가\n01022223333\t나\n01033334444\t다\n");
    ImportText(path);
    EXPECT_EQ(GridRows(grid), (Rows{{QStringLiteral("기존"), QStringLiteral("01000000000")},
                                    {QStringLiteral("가"), QStringLiteral("01011112222")},
                                    {QStringLiteral("나"), QStringLiteral("01022223333")}}));
    EXPECT_EQ(messages, QStringList{CExcelUtil::kBalanceShort});
}

TEST(ImportText, SplitFirstFieldAndIsNumeric)
{
    QString line = QStringLiteral(" 홍길동 \t010-1\tx");
    QString field = QStringLiteral("old");
    CExcelUtil::SplitFirstField(line, field, u'\t');
    EXPECT_EQ(field, QStringLiteral("홍길동"));
    EXPECT_EQ(line, QStringLiteral("010-1\tx"));
    CExcelUtil::SplitFirstField(line, field, u'\t');
    CExcelUtil::SplitFirstField(line, field, u'\t');
    EXPECT_EQ(field, QStringLiteral("x"));
    EXPECT_TRUE(line.isEmpty());
    CExcelUtil::SplitFirstField(line, field, u'\t'); // an empty line changes nothing
    EXPECT_EQ(field, QStringLiteral("x"));

    EXPECT_TRUE(CExcelUtil::IsNumeric(QStringLiteral("0101234")));
    for (const char* no : {"", "010-1", " 1", "١٢"})
        EXPECT_FALSE(CExcelUtil::IsNumeric(QString::fromUtf8(no))) << no;
}

// Lists as other programs write them, each imported through the address grid's workbook
// import (the .txt through the text import, tab-separated): the exact rows and summary.
TEST_F(ImportTest, FilesWrittenByOtherProgramsImportExactly)
{
    struct Case
    {
        const char* file;
        Rows rows;
        QString message;
    };
    const QString cutNote = CExcelUtil::kCutNote.arg(1).arg(QStringLiteral("2,000"), QStringLiteral("65,536"));
    const std::vector<Case> cases = {
        // Numbers from numeric cells, no-break and zero-width spaces from web pages, a
        // duplicate that only the clean-up shows, a decimal, a name outside CP949.
        {"openpyxl_web.xlsx",
         {{"홍길동", "01012345678"}, {"김철수", "01022223333"}, {"이영희", "01044445555"},
          {QStringLiteral("Émile 😀"), "01055556666"}},
         WorkbookSummary(7, 4, 2, 1)},
        // Apache POI's spelling of every double; one of them is not integral.
        {"poi_exponent.xlsx", {{"가", "01098765432"}, {"나", "01012345678"}, {"라", "01022223333"}},
         WorkbookSummary(5, 3, 2, 0)},
        // A name of 2,500 characters is cut to 2,000 and said so.
        {"xlsxwriter_long.xlsx",
         {{"박민수", "01077778888"}, {QString(2000, u'긴'), "01033334444"}, {"최지우", "01066667777"}},
         WorkbookSummary(4, 3, 1, 0) + cutNote},
        {"libreoffice.xlsx", {{"홍길동", "01012345678"}, {"김철수", "01098765432"}, {"이영희", "01055556666"}},
         WorkbookSummary(4, 3, 1, 0)},
        {"libreoffice.xls", {{"홍길동", "01012345678"}, {"김철수", "01098765432"}, {"이영희", "01055556666"}},
         WorkbookSummary(4, 3, 1, 0)},
        // CP949 without BOM; "Lee?" is how Excel saved a character CP949 lacks.
        {"excel_cp949.csv", {{"홍길동", "01012345678"}, {"Lee", "01098765432"}, {"김철수", "01033334444"}},
         WorkbookSummary(4, 3, 1, 0)},
        {"python_floats.csv", {{"가", "01012345678"}, {"다", "01098765432"}}, WorkbookSummary(5, 2, 3, 0)},
        {"utf16le_nobom.csv", {{"홍길동", "01011112222"}, {"대한", "01033334444"}}, WorkbookSummary(3, 2, 1, 0)},
        // The first customers have no number yet and words instead of one: the first row
        // that holds a name beside a number tells the order.
        {"odd_first_row.xlsx", {{"이영희", "01011112222"}, {"박민수", "01033334444"}, {"최지우", "01055556666"}},
         WorkbookSummary(6, 3, 3, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        messages.clear();
        grid.SetRowCount(0);
        grid.ClearRow(0);
        ImportWorkbook(QString::fromUtf8(QUILLON_IMPORT_FIXTURES "/") + QString::fromLatin1(c.file));
        EXPECT_EQ(GridRows(grid), c.rows);
        EXPECT_EQ(messages, QStringList{c.message});
    }

    messages.clear();
    grid.SetRowCount(0);
    grid.ClearRow(0);
    ini.WritePreference(QStringLiteral("select_splitmode"), QStringLiteral("0")); // tab
    ImportText(QString::fromUtf8(QUILLON_IMPORT_FIXTURES "/utf16be_nobom.txt"));
    EXPECT_EQ(GridRows(grid), (Rows{{"가나", "01055556666"}, {"대저", "01077778888"}}));
    EXPECT_EQ(messages, QStringList{TextSummary(2, 2, 0, 0)});
}

// The column order comes from the first row in which one of the two cells is a mobile number
// and the other is not, so that an odd first row (no phone yet, words, a title above the
// titles, a NUL) no longer makes every number wrong; where no row tells, the second row
// decides as it always did.
TEST_F(ImportTest, ColumnOrderComesFromTheFirstRowThatTellsIt)
{
    const QString hong = QStringLiteral("홍길동");
    const QString kim = QStringLiteral("김철수");
    const struct
    {
        const char* name;
        QByteArray text;
        Rows rows;
        QString message;
    } cases[] = {
        {"first customer without a phone", "이름,휴대폰\n홍길동,\n김철수,010-1111-2222\n이영희,010-3333-4444\n",
         {{kim, "01011112222"}, {QStringLiteral("이영희"), "01033334444"}}, WorkbookSummary(4, 2, 2, 0)},
        {"words instead of a number", "이름,휴대폰\n홍길동,연락처 없음\n김철수,010-1111-2222\n",
         {{kim, "01011112222"}}, WorkbookSummary(3, 1, 2, 0)},
        {"a title above the titles", "고객 명단\n이름,휴대폰\n홍길동,010-1111-2222\n김철수,1033334444\n",
         {{hong, "01011112222"}, {kim, "01033334444"}}, WorkbookSummary(4, 2, 2, 0)},
        {"a NUL for a phone", QByteArray("이름,휴대폰\n홍길동,\0\n김철수,010-1111-2222\n", 53),
         {{kim, "01011112222"}}, WorkbookSummary(3, 1, 2, 0)},
        {"phone first, the first number without a name", "번호,이름\n010-1111-2222,\n010-3333-4444,김철수\n",
         {{QString(), "01011112222"}, {kim, "01033334444"}}, WorkbookSummary(3, 2, 1, 0)},
        {"two numbers in a row tell nothing", "이름,휴대폰\n01011112222,01033334444\n홍길동,010-5555-6666\n",
         {{"01011112222", "01033334444"}, {hong, "01055556666"}}, WorkbookSummary(3, 2, 1, 0)},
        {"a row number is no phone", "순번,이름\n10,010-1111-2222\n",
         {{"10", "01011112222"}}, WorkbookSummary(2, 1, 1, 0)},
        {"no row tells: the second row decides", "이름,휴대폰\n가,나\n01011112222,다\n",
         {{"다", "01011112222"}}, WorkbookSummary(3, 1, 2, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        messages.clear();
        grid.SetRowCount(0);
        grid.ClearRow(0);
        ImportWorkbook(File(QStringLiteral("list.csv"), c.text));
        EXPECT_EQ(GridRows(grid), c.rows);
        EXPECT_EQ(messages, QStringList{c.message});
    }
}

// What the user is told instead of a misleading message or none: a workbook that needs its
// password, an empty first sheet, and a text file of which some characters could not be read
// (they read U+FFFD and the summary says how many). A workbook the library refuses goes to
// the converter, a fresh install's real one.
TEST_F(ImportTest, PasswordsEmptySheetsBrokenTextAndTheConverterFallback)
{
    const QString bad(1, QChar::ReplacementCharacter);
    const Rows held = {{QStringLiteral("기존"), QStringLiteral("01000000000")}};
    const struct
    {
        const char* file;
        Rows rows;
        QString message;
    } cases[] = {
        {"password.xls", held, CExcelUtil::kPasswordProtected},
        {"password.xlsx", held, CExcelUtil::kPasswordProtected},
        {"empty_first.xls", held, CExcelUtil::kEmptySheet},
        {"empty_first.xlsx", held, CExcelUtil::kEmptySheet},
        {"near_utf8.csv",
         {{"홍길동", "01012345678"}, {QStringLiteral("김") + bad + QStringLiteral("철수"), "01098765432"},
          {"이영희", "01055556666"}, {"박민수", "01077778888"}},
         WorkbookSummary(5, 4, 1, 0) + CExcelUtil::kReplacedNote.arg(1)},
        {"damaged_utf16.csv",
         {{"홍길동", "01012345678"}, {QStringLiteral("김") + bad, "01098765432"}, {"이영희", "01055556666"}},
         WorkbookSummary(4, 3, 1, 0) + CExcelUtil::kReplacedNote.arg(1)},
        {"prefixed.xlsx", {{"홍길동", "01012345678"}, {"김철수", "01098765432"}, {"이영희", "01055556666"}},
         WorkbookSummary(4, 3, 1, 0)},
    };
    WriteFile(dir.filePath(QStringLiteral("quillon.conf")), "[converter]\n"); // the build's converter
    Deployment::Reload();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        messages.clear();
        grid.SetRowCount(0);
        grid.ClearRow(0);
        grid.AddAddress(held[0][0], held[0][1], AddressGridModel::kTyped);
        ImportWorkbook(QString::fromUtf8(QUILLON_IMPORT_FIXTURES "/") + QString::fromLatin1(c.file));
        EXPECT_EQ(GridRows(grid), c.rows);
        EXPECT_EQ(messages, QStringList{c.message});
    }
}

// What CP949 cannot hold goes from a phone by the "?" rule in the text import and the paste
// too, so that the cleaned number is a duplicate of the plain one.
TEST_F(ImportTest, InvisibleCharactersLeavePhonesInTextFiles)
{
    ini.WritePreference(QStringLiteral("select_splitmode"), QStringLiteral("1"));
    const QString path = File(QStringLiteral("web.txt"), QStringLiteral("가,01012345678\u00A0\n나,\u200B010-1234-5678\n다,\uFEFF01098765432\n")
                                                             .toUtf8());
    ImportText(path);
    EXPECT_EQ(GridRows(grid), (Rows{{"가", "01012345678"}, {"다", "01098765432"}}));
    EXPECT_EQ(messages, QStringList{TextSummary(3, 2, 0, 1)});
}

// A phone as a numeric cell writes it: exponent and decimal forms become their integral
// digits before the leading zero returns; a value that is not integral is no phone; a phone
// written with dots stays one.
TEST(CleanPhone, NumberFormsAndCharactersOutsideCp949)
{
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {"1.098765432E9", "1098765432"},
        {"1.0987654321E10", "10987654321"},
        {"1012345678.0", "1012345678"},
        {"1e9", "1000000000"},
        {"1.5E+1", "15"},
        {"1012345678.5", std::nullopt},
        {"1.0987654325E9", std::nullopt},
        {"1.5E-3", std::nullopt},
        {"1E31", std::nullopt},
        {"010.1234.5678", "010.1234.5678"},
        {"010.12345678", "010.12345678"},
        {"010-1234-5678", "010-1234-5678"},
        {"1012345678", "1012345678"},
        {"1.E9", "1.E9"},
        {QStringLiteral("01012345678\u00A0"), "01012345678"},
        {QStringLiteral("\u200B010\u200C1234\u20605678"), "01012345678"},
        {QStringLiteral("010 1234 5678 (집)"), QStringLiteral("010 1234 5678 (집)")},
        {QStringLiteral("😀1.0E9"), "1000000000"},
        {QStringLiteral("010?1234\u00A0"), "010?1234"}, // only what CP949 lacks goes
    };
    for (const auto& [phone, expected] : cases)
        EXPECT_EQ(ImportText::CleanPhone(phone), expected) << phone.toStdString();
}

// A workbook of 17 KB whose one shared string of 10 MB fills 1,000 name cells: every row is
// imported with its name cut to the cell cap, and the summary says so.
TEST_F(ImportTest, HugeSharedStringIsCutNotCopied)
{
    std::string sheet;
    for (int r = 1; r <= 1000; ++r)
    {
        const std::string n = std::to_string(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c><c r=\"B" + n + "\"><v>"
                 + std::to_string(1010000000 + r) + "</v></c></row>";
    }
    tabulon_test::WorkbookBuilder builder;
    builder.AddSheet("Sheet1", tabulon_test::SheetXml(sheet));
    builder.SharedStrings(tabulon_test::PlainStrings({std::string(10 * 1024 * 1024, 'A')}));
    const std::string bytes = builder.Build();
    ASSERT_LT(bytes.size(), 40u * 1024);
    ImportWorkbook(File(QStringLiteral("huge.xlsx"), QByteArray(bytes.data(), qsizetype(bytes.size()))));
    ASSERT_EQ(grid.rowCount(), 1000);
    EXPECT_EQ(grid.Cell(0, 0), QString(2000, u'A'));
    EXPECT_EQ(grid.Cell(999, 1), QStringLiteral("01010001000"));
    EXPECT_EQ(messages, QStringList{WorkbookSummary(1000, 1000, 0, 0)
                                    + CExcelUtil::kCutNote.arg(1000).arg(QStringLiteral("2,000"), QStringLiteral("65,536"))});
}

// A text file that is one line of megabytes: the CSV field and the text line are cut, the
// rest skipped without being kept, and the import ends with its summary.
TEST_F(ImportTest, OneHugeLineEndsWithAMessage)
{
    const QByteArray huge(3 * 1024 * 1024, 'x');
    const QString note = CExcelUtil::kCutNote.arg(1).arg(QStringLiteral("2,000"), QStringLiteral("65,536"));
    ImportWorkbook(File(QStringLiteral("line.csv"), huge));
    EXPECT_EQ(grid.GetAddressCount(), 0);
    EXPECT_EQ(messages, QStringList{WorkbookSummary(1, 0, 1, 0) + note});

    // A number after a huge name is still read; the name is cut.
    messages.clear();
    ImportWorkbook(File(QStringLiteral("name.csv"), "name,phone\n" + huge + ",01012345678\n"));
    EXPECT_EQ(GridRows(grid), (Rows{{QString(2000, u'x'), "01012345678"}}));
    EXPECT_EQ(messages, QStringList{WorkbookSummary(2, 1, 1, 0) + note});

    // A text line is cut at the line cap: the number lay past it. The next line is whole.
    messages.clear();
    ini.WritePreference(QStringLiteral("select_splitmode"), QStringLiteral("1"));
    ImportText(File(QStringLiteral("line.txt"), huge + ",01055556666\n나,01099998888\n"));
    EXPECT_EQ(GridRows(grid), (Rows{{QString(2000, u'x'), "01012345678"}, {"나", "01099998888"}}));
    EXPECT_EQ(messages, QStringList{TextSummary(2, 1, 1, 0) + note});
}

// The rows one import keeps are bounded in all: a list whose every name fills the cell cap
// ends at the total with what was read so far.
TEST_F(ImportTest, ImportStopsAtTheTotalCap)
{
    const int rows = int(ImportLimits::kMaxImportChars / (2000 + 11)) + 100;
    std::string sheet;
    for (int r = 1; r <= rows; ++r)
    {
        const std::string n = std::to_string(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c><c r=\"B" + n + "\"><v>"
                 + std::to_string(1010000000 + r) + "</v></c></row>";
    }
    tabulon_test::WorkbookBuilder builder;
    builder.AddSheet("Sheet1", tabulon_test::SheetXml(sheet));
    builder.SharedStrings(tabulon_test::PlainStrings({std::string(2000, 'N')}));
    const std::string bytes = builder.Build();
    cap = 10000000;
    ImportWorkbook(File(QStringLiteral("full.xlsx"), QByteArray(bytes.data(), qsizetype(bytes.size()))));
    const int kept = int((ImportLimits::kMaxImportChars + 2010) / 2011);
    EXPECT_EQ(grid.rowCount(), kept);
    EXPECT_EQ(messages, QStringList{WorkbookSummary(kept, kept, 0, 0) + CExcelUtil::kFullNote});
}

} // namespace
