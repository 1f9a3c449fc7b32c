#include "recipients/Tabulonbinding.h"

#include "tests/recipients/SheetFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using sheets_test::LogCapture;

namespace {

// Every test starts unbound and points the binding at a file of its own (a fresh path, so
// the dynamic loader never hands back a library loaded under the same name before).
class BindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        tabulon::ResetXlsxReaderForTests();
        path = dir.filePath(QStringLiteral("libtabulon.so"));
        tabulon::SetXlsxReaderPathForTests(path);
    }
    void TearDown() override
    {
        tabulon::ResetXlsxReaderForTests();
        tabulon::SetXlsxReaderPathForTests(QString());
    }
    static void Install(const char* library, const QString& target)
    {
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(library), target));
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(BindingTest, MissingLibraryLogsAndAnswersNullOnEveryAttempt)
{
    LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(tabulon::CWorkBook::Open(QStringLiteral("/any.xlsx")), nullptr);
        EXPECT_EQ(tabulon::GetSheetCount(nullptr), 0);
        EXPECT_EQ(tabulon::GetValue(nullptr, 0), nullptr);
    }
    // Three wrapper calls per attempt, each retrying the load with two error lines.
    EXPECT_EQ(log.Count(QStringLiteral("Failed load libray ")), 6);
    EXPECT_FALSE(tabulon::IsXlsxReaderBound());
}

TEST_F(BindingTest, LibraryLackingOneExportIsRefused)
{
    Install(STUB_PARTIAL_PATH, path);
    LogCapture log;
    EXPECT_FALSE(tabulon::IsXlsxReaderBound());
    EXPECT_EQ(tabulon::CWorkBook::Open(QStringLiteral("/any.xlsx")), nullptr);
    EXPECT_EQ(tabulon::GetSheetName(nullptr), nullptr);
    // It loaded, so nothing is logged as a failed load.
    EXPECT_EQ(log.Count(QStringLiteral("Failed load libray ")), 0);
}

TEST_F(BindingTest, RetriesUntilBoundThenStaysBound)
{
    EXPECT_FALSE(tabulon::IsXlsxReaderBound());
    Install(STUB_FULL_PATH, path);
    auto book = tabulon::CWorkBook::Open(QStringLiteral("/any.xlsx"));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(tabulon::GetSheetCount(book->Handle()), 1);
    const TabulonSheet* sheet = tabulon::GetSheetByIndex(book->Handle(), 0);
    EXPECT_EQ(tabulon::ToQString(tabulon::GetSheetName(sheet)), QStringLiteral("StubSheet"));
    ASSERT_EQ(tabulon::GetRecordCount(sheet), 1);
    const TabulonRecord* record = tabulon::GetRecordByIndex(sheet, 0);
    EXPECT_EQ(tabulon::GetValueCount(record), 1);
    EXPECT_EQ(tabulon::ToQString(tabulon::GetValue(record, 0)), QStringLiteral("stub"));

    // Once bound, the file is never looked at again: gone or replaced, the calls still work.
    QFile::remove(path);
    LogCapture log;
    EXPECT_TRUE(tabulon::IsXlsxReaderBound());
    EXPECT_EQ(tabulon::GetSheetCount(book->Handle()), 1);
    EXPECT_EQ(log.Count(QStringLiteral("Failed load libray ")), 0);
}

TEST_F(BindingTest, RealLibraryReadsAWorkbook)
{
    tabulon::SetXlsxReaderPathForTests(QString()); // the library beside the executable
    const QString file = sheets_test::WriteFile(dir.filePath(QStringLiteral("book.xlsx")),
                                                sheets_test::XlsxBytes({{"이름", "전화"}, {"홍길동", "010-1234-5678"}}, "Data"));
    auto book = tabulon::CWorkBook::Open(file);
    ASSERT_NE(book, nullptr);
    const TabulonSheet* sheet = tabulon::GetSheetByIndex(book->Handle(), 0);
    EXPECT_EQ(tabulon::ToQString(tabulon::GetSheetName(sheet)), QStringLiteral("Data"));
    ASSERT_EQ(tabulon::GetRecordCount(sheet), 2);
    const TabulonRecord* row = tabulon::GetRecordByIndex(sheet, 1);
    EXPECT_EQ(tabulon::ToQString(tabulon::GetValue(row, 0)), QStringLiteral("홍길동"));
    EXPECT_EQ(tabulon::ToQString(tabulon::GetValue(row, 1)), QStringLiteral("010-1234-5678"));

    EXPECT_EQ(tabulon::CWorkBook::Open(sheets_test::WriteFile(dir.filePath(QStringLiteral("no.xlsx")), "not a zip")),
              nullptr);
}

} // namespace
