#include "AnsiCodec.h"
#include "Takennumbers.h"
#include "Textfilereader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

QStringList Lines(TextFileReader& reader)
{
    QStringList lines;
    QString line;
    while (reader.NextLine(line))
        lines.append(line);
    return lines;
}

QList<QStringList> Records(TextFileReader& reader, int maxFields = 0, qsizetype maxFieldChars = 2000)
{
    QList<QStringList> records;
    QList<QStringView> fields;
    while (reader.NextCsvRecord(fields, maxFields, maxFieldChars)) {
        QStringList texts;
        for (QStringView field : fields)
            texts.append(field.toString());
        records.append(texts);
    }
    return records;
}

QByteArray Utf16Le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Part sizes from a few bytes (so that every line break, quote and multi-byte character
// falls on a part boundary somewhere) to the default.
const std::vector<qsizetype> kPartSizes = {16, 17, 23, 64, TextFileReader::kDefaultPartBytes};

struct TextCase
{
    const char* name;
    QByteArray bytes;
    QStringList lines;
    QList<QStringList> records;
};

// Whatever the part size, a text gives the same lines and records, in every encoding.
TEST(TextFileReader, LinesAndRecordsDoNotDependOnThePartSize)
{
    const QString hong = QStringLiteral("홍길동");
    const std::vector<TextCase> cases = {
        {"utf-8, CR LF and a last line without break",
         "name,phone\r\n" + hong.toUtf8() + ",010-1234-5678\r\nlast,row",
         {"name,phone", hong + ",010-1234-5678", "last,row"},
         {{"name", "phone"}, {hong, "010-1234-5678"}, {"last", "row"}}},
        {"CR only, LF only, empty lines, final break adds no line",
         "a\rb\n\nc,\r\n",
         {"a", "b", "", "c,"},
         {{"a"}, {"b"}, {""}, {"c", ""}}},
        {"quotes over line breaks, doubled quotes, tabs",
         "\"Kim, Lee\",\"say \"\"hi\"\"\",\"two\r\nlines\"\nx\ty,\"a\"b\n",
         {"\"Kim, Lee\",\"say \"\"hi\"\"\",\"two", "lines\"", "x\ty,\"a\"b"},
         {{"Kim, Lee", "say \"hi\"", "two  lines"}, {"x y", "ab"}}},
        {"cp949 (not valid utf-8 past the first part)",
         QByteArray(40, 'a') + "\n" + AnsiCodec::ToAnsi(hong + ",01099998888\n"),
         {QString(40, u'a'), hong + ",01099998888"},
         {{QString(40, u'a')}, {hong, "01099998888"}}},
        {"utf-8 with a BOM", "\xEF\xBB\xBF" + hong.toUtf8() + ",1\n", {hong + ",1"}, {{hong, "1"}}},
        {"utf-16le without a BOM",
         Utf16Le(QStringLiteral("이름,휴대폰\r\n대한,010-3333-4444\r\n")),
         {QStringLiteral("이름,휴대폰"), QStringLiteral("대한,010-3333-4444")},
         {{QStringLiteral("이름"), QStringLiteral("휴대폰")}, {QStringLiteral("대한"), "010-3333-4444"}}},
        {"empty", "", {}, {}},
    };
    for (const TextCase& c : cases) {
        for (qsizetype part : kPartSizes) {
            SCOPED_TRACE(std::string(c.name) + ", part " + std::to_string(part));
            TextFileReader lines(ImportLimits::kMaxLineChars, part);
            ASSERT_TRUE(lines.OpenBytes(c.bytes));
            EXPECT_EQ(Lines(lines), c.lines);
            TextFileReader records(ImportLimits::kMaxLineChars, part);
            ASSERT_TRUE(records.OpenBytes(c.bytes));
            EXPECT_EQ(Records(records), c.records);
            EXPECT_EQ(records.CutCount(), 0);
        }
    }
}

// A line over the cap is cut to it and the rest skipped, without holding it; the lines
// after it are whole. The same for records, fields and the fields left out.
TEST(TextFileReader, LongLinesAndFieldsAreCut)
{
    const QByteArray longLine = QByteArray(5000, 'x') + "\nnext\n";
    for (qsizetype part : kPartSizes) {
        SCOPED_TRACE(part);
        TextFileReader reader(100, part);
        ASSERT_TRUE(reader.OpenBytes(longLine));
        EXPECT_EQ(Lines(reader), (QStringList{QString(100, u'x'), "next"}));
        EXPECT_EQ(reader.CutCount(), 1);

        // Fields to 10 characters; a record's kept fields to 100; only 2 fields kept.
        const QByteArray csv = QByteArray(30, 'a') + ",b\n" + "\"" + QByteArray(300, 'q') + "\",c,d\n"
                               + "1,2,3," + QByteArray(400, 'z') + "\n" + "e,f\n";
        TextFileReader records(100, part);
        ASSERT_TRUE(records.OpenBytes(csv));
        EXPECT_EQ(Records(records, 2, 10), (QList<QStringList>{{QString(10, u'a'), "b"},
                                                                  {QString(10, u'q'), "c"},
                                                                  {"1", "2"},
                                                                  {"e", "f"}}));
        EXPECT_EQ(records.CutCount(), 2); // the fourth field of the third record was left out, not cut
        TextFileReader all(100, part);
        ASSERT_TRUE(all.OpenBytes(csv));
        const QList<QStringList> whole = Records(all, 0, 2000);
        ASSERT_EQ(whole.size(), 4);
        EXPECT_EQ(whole.at(1).first().size(), 100); // the record's cap
        EXPECT_EQ(whole.at(2).last().size(), 100 - 3);
        EXPECT_EQ(all.LastFieldCount(), 2);
    }
}

// The encoding is settled over the whole file, and a caller hears of every part read (so a
// window can stay alive through a file of one long line).
TEST(TextFileReader, EncodingOverTheWholeFileAndAHookPerPart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("late.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'a') + "\n" + AnsiCodec::ToAnsi(QStringLiteral("가")) + "\n");
    file.close();
    int parts = 0;
    TextFileReader reader(ImportLimits::kMaxLineChars, 100);
    reader.SetPartHook([&] { ++parts; });
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.Encoding(), AnsiCodec::TextEncoding::Ansi);
    EXPECT_EQ(Lines(reader), (QStringList{QString(1000, u'a'), QStringLiteral("가")}));
    EXPECT_GE(parts, 1003 / 100); // every part of the reading
    EXPECT_DOUBLE_EQ(reader.Progress(), 1.0);
    EXPECT_FALSE(TextFileReader().Open(dir.filePath(QStringLiteral("gone.csv"))));
}

// Numbers taken during an import: a digit string is one number whatever its leading zeros
// say, so "010" and "10" differ; anything else compares as text.
TEST(TakenNumbers, EachNumberOnceAndLeadingZerosCount)
{
    TakenNumbers taken;
    EXPECT_TRUE(taken.Insert(QStringLiteral("01012345678")));
    EXPECT_FALSE(taken.Insert(QStringLiteral("01012345678")));
    EXPECT_TRUE(taken.Insert(QStringLiteral("1012345678")));
    EXPECT_TRUE(taken.Insert(QStringLiteral("010abc")));
    EXPECT_FALSE(taken.Insert(QStringLiteral("010abc")));
    EXPECT_TRUE(taken.Insert(QStringLiteral("0101234567890123456789"))); // longer than a word holds
    EXPECT_FALSE(taken.Insert(QStringLiteral("0101234567890123456789")));
    EXPECT_TRUE(taken.Contains(QStringLiteral("1012345678")));
    EXPECT_FALSE(taken.Contains(QStringLiteral("10123456789")));
    EXPECT_FALSE(taken.Contains(QString()));
    // Growing keeps what was taken.
    taken.Reserve(50000);
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(taken.Insert(QStringLiteral("010%1").arg(i * 7919, 8, 10, QLatin1Char('0'))));
    EXPECT_EQ(taken.Size(), 20004);
    EXPECT_FALSE(taken.Insert(QStringLiteral("01012345678")));
    taken.Clear();
    EXPECT_TRUE(taken.Insert(QStringLiteral("01012345678")));
}

} // namespace
