#include "Excelutil.h"

#include "Addressgridmodel.h"
#include "AnsiCodec.h"
#include "Deployment.h"
#include "Inimodule.h"
#include "Inistore.h"
#include "SheetFixtures.h"
#include "XlsKit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using sheets_test::WriteFile;

namespace {

using Rows = QList<QStringList>; // name, phone of every grid row

Rows GridRows(const AddressGridModel& grid)
{
    Rows rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.append({grid.Cell(r, 0), grid.Cell(r, 1)});
    return rows;
}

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
        CExcelUtil::SetFileChooser({});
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

TEST_F(ImportTest, NoFileChosenOrNoLineEndsSilently)
{
    CExcelUtil::SetFileChooser([](const QString&, const QString&) { return QString(); });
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

} // namespace
