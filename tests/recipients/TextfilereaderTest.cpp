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

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A UTF-8 file within the bound is read once: the text its check kept reads exactly as the
// file read again does, wherever the parts end, with the same progress. Bounds from none to
// the default, across the size of the file.
TEST(TextFileReader, TheTextKeptFromTheCheckReadsAsTheFileReadAgain)
{
    const QString hong = QStringLiteral("홍길동");
    // Past the first 64 KiB (read before any part) so that parts of the check are counted.
    QByteArray bytes;
    QStringList lines;
    QList<QStringList> records;
    for (int i = 0; bytes.size() < 80 * 1024; ++i) {
        const QString name = i % 3 == 0 ? hong + QStringLiteral("😀") + QString::number(i) : QStringLiteral("Kim %1").arg(i);
        const QString mobile = QStringLiteral("010-%1").arg(i, 8, 10, QLatin1Char('0'));
        bytes += (i % 5 == 0 ? "\"" + name.toUtf8() + "\r\n2\"," : name.toUtf8() + ",") + mobile.toUtf8() + (i % 2 ? "\r\n" : "\n");
        if (i % 5 == 0) {
            lines.append(QStringLiteral("\"") + name);
            lines.append(QStringLiteral("2\",") + mobile);
        } else {
            lines.append(name + u',' + mobile);
        }
        records.append(QStringList{i % 5 == 0 ? name + QStringLiteral("  2") : name, mobile});
    }
    const qint64 size = bytes.size();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    ASSERT_TRUE(WriteFile(path, bytes));
    for (qsizetype part : {qsizetype(17), qsizetype(4096)}) {
        const qint64 checkParts = (size - 64 * 1024 + part - 1) / part;
        const qint64 readParts = (size + part - 1) / part;
        for (qint64 keep : {qint64(0), size - 1, size, TextFileReader::kKeepBytes}) {
            SCOPED_TRACE("part " + std::to_string(part) + ", keep " + std::to_string(keep));
            const bool kept = keep >= size;
            int parts = 0;
            TextFileReader reader(ImportLimits::kMaxLineChars, part, keep);
            reader.SetPartHook([&] { ++parts; });
            ASSERT_TRUE(reader.Open(path));
            EXPECT_EQ(reader.Encoding(), AnsiCodec::TextEncoding::Utf8);
            EXPECT_EQ(parts, checkParts);
            QString line;
            double progress = 0;
            QStringList read;
            while (reader.NextLine(line)) {
                EXPECT_GE(reader.Progress(), progress);
                progress = reader.Progress();
                read.append(line);
            }
            EXPECT_EQ(read, lines);
            EXPECT_DOUBLE_EQ(reader.Progress(), 1.0);
            EXPECT_EQ(parts, kept ? checkParts : checkParts + readParts);

            TextFileReader csv(ImportLimits::kMaxLineChars, part, keep);
            ASSERT_TRUE(csv.Open(path));
            EXPECT_EQ(Records(csv), records);
        }
    }
}

// A file changed between the check of its encoding and its reading: a kept text is what was
// checked; a file read again that is no longer UTF-8, or cut inside a character, reads with
// U+FFFD for each stray byte, and a shortened one ends early.
TEST(TextFileReader, AFileChangedAfterTheCheckStillReadsSafely)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("changing.csv"));
    const QByteArray checked = QStringLiteral("가,010-1111-2222\n나,010-3333-4444\n").toUtf8();
    const QString bad(2, u'\uFFFD');
    const struct
    {
        const char* name;
        QByteArray now;
        QStringList kept;
        QStringList readAgain;
    } cases[] = {
        {"now cp949 and cut at the end", AnsiCodec::ToAnsi(QStringLiteral("가,1\n")) + "x\xEA\xB0",
         {QStringLiteral("가,010-1111-2222"), QStringLiteral("나,010-3333-4444")},
         {bad + ",1", "x" + bad}},
        {"now shorter", "a,1", {QStringLiteral("가,010-1111-2222"), QStringLiteral("나,010-3333-4444")}, {"a,1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (qint64 keep : {qint64(0), TextFileReader::kKeepBytes}) {
            ASSERT_TRUE(WriteFile(path, checked));
            TextFileReader reader(ImportLimits::kMaxLineChars, 16, keep);
            ASSERT_TRUE(reader.Open(path));
            ASSERT_EQ(reader.Encoding(), AnsiCodec::TextEncoding::Utf8);
            ASSERT_TRUE(WriteFile(path, c.now));
            EXPECT_EQ(Lines(reader), keep == 0 ? c.readAgain : c.kept);
            EXPECT_LE(reader.Progress(), 1.0);
        }
    }
}

// The field list keeps no field of an earlier record, whatever the widths one after the
// other, the fields kept, the records read the long way between, or a list that came in
// holding something; a copy of it that the caller keeps is not written to.
TEST(TextFileReader, EveryRecordFillsTheFieldListAfresh)
{
    const QByteArray csv = "1,2,3\n4\n5,6,7,8,9\n\"q\",r\n10,11\n,\n12,13,14";
    const struct
    {
        int maxFields;
        QList<QStringList> records;
    } cases[] = {
        {0, {{"1", "2", "3"}, {"4"}, {"5", "6", "7", "8", "9"}, {"q", "r"}, {"10", "11"}, {"", ""}, {"12", "13", "14"}}},
        {2, {{"1", "2"}, {"4"}, {"5", "6"}, {"q", "r"}, {"10", "11"}, {"", ""}, {"12", "13"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxFields);
        TextFileReader reader;
        ASSERT_TRUE(reader.OpenBytes(csv));
        const QString stale = QStringLiteral("stale");
        QList<QStringView> fields(4, QStringView(stale));
        QList<QStringList> read;
        QList<QStringView> copy;
        QStringView copiedFirst;
        while (reader.NextCsvRecord(fields, c.maxFields)) {
            if (!copy.isEmpty()) {
                EXPECT_EQ(copy.size(), read.last().size());
                EXPECT_EQ(copy.first().data(), copiedFirst.data());
                EXPECT_EQ(copy.first().size(), copiedFirst.size());
            }
            QStringList texts;
            for (QStringView field : fields)
                texts.append(field.toString());
            read.append(texts);
            copy = fields;
            copiedFirst = fields.first();
        }
        EXPECT_EQ(read, c.records);
    }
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
