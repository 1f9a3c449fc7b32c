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
        // A record ends with its last value: the empty fields after it are never handed out.
        {"CR only, LF only, empty lines, final break adds no line",
         "a\rb\n\nc,\r\n",
         {"a", "b", "", "c,"},
         {{"a"}, {"b"}, {}, {"c"}}},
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
        {0, {{"1", "2", "3"}, {"4"}, {"5", "6", "7", "8", "9"}, {"q", "r"}, {"10", "11"}, {}, {"12", "13", "14"}}},
        {2, {{"1", "2"}, {"4"}, {"5", "6"}, {"q", "r"}, {"10", "11"}, {}, {"12", "13"}}},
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
            copiedFirst = fields.value(0);
        }
        EXPECT_EQ(read, c.records);
    }
}

// A file that is UTF-8 but for a few bytes reads as UTF-8 with each of them U+FFFD, and tells
// how many; CP949 text, which read as UTF-8 gives far more bad bytes than good sequences,
// stays CP949. The same whatever the parts and whether the check's text is kept.
TEST(TextFileReader, Utf8ButForAFewBytesIsUtf8AndCp949StaysCp949)
{
    const QString bad(1, QChar::ReplacementCharacter);
    QByteArray list = "이름,휴대폰\r\n";
    QString names;
    for (int i = 0; i < 400; ++i)
        list += QStringLiteral("%1%2%3,010-%4\r\n")
                    .arg(QChar(0xAC00 + i * 7 % 11172), QChar(0xB098 + i % 50), QChar(0xC0AC + i % 70))
                    .arg(i, 8, 10, QLatin1Char('0'))
                    .toUtf8();
    QByteArray damaged = list;
    damaged.insert(damaged.indexOf("\r\n") + 5, '\xB7'); // a middle dot of another code page in the first name
    const struct
    {
        const char* name;
        QByteArray bytes;
        AnsiCodec::TextEncoding encoding;
        qint64 replaced;
        QString firstLine; // of the second line, when given
    } cases[] = {
        {"one byte damaged in a long list", damaged, AnsiCodec::TextEncoding::Utf8, 1, {}},
        {"the same list in CP949", AnsiCodec::ToAnsi(QString::fromUtf8(list)), AnsiCodec::TextEncoding::Ansi, 0, {}},
        {"one name in CP949", AnsiCodec::ToAnsi(QStringLiteral("홍길동,010-1234-5678\r\n")),
         AnsiCodec::TextEncoding::Ansi, 0, {}},
        {"four good sequences for every bad byte", QByteArray("가가가가가가가가\xFF\xFF\n"),
         AnsiCodec::TextEncoding::Utf8, 2, QStringLiteral("가가가가가가가가") + bad + bad},
        {"one good sequence short of that", QByteArray("가가가가가가가\xFF\xFF\n"), AnsiCodec::TextEncoding::Ansi, 0, {}},
        {"a character cut by the end of the file", QByteArray("가가가가가가가가\xEA\xB0"),
         AnsiCodec::TextEncoding::Utf8, 2, QStringLiteral("가가가가가가가가") + bad + bad},
    };
    for (const auto& c : cases) {
        for (qsizetype part : {qsizetype(16), TextFileReader::kDefaultPartBytes}) {
            for (qint64 keep : {qint64(0), TextFileReader::kKeepBytes}) {
                SCOPED_TRACE(std::string(c.name) + ", part " + std::to_string(part) + ", keep " + std::to_string(keep));
                TextFileReader reader(ImportLimits::kMaxLineChars, part, keep);
                ASSERT_TRUE(reader.OpenBytes(c.bytes));
                EXPECT_EQ(reader.Encoding(), c.encoding);
                EXPECT_EQ(reader.ReplacedCount(), c.replaced);
                const QStringList lines = Lines(reader);
                if (!c.firstLine.isEmpty())
                    EXPECT_EQ(lines.value(0), c.firstLine);
                if (c.encoding == AnsiCodec::TextEncoding::Utf8 && c.replaced == 1) {
                    EXPECT_EQ(lines.value(0), QStringLiteral("이름,휴대폰"));
                    EXPECT_EQ(lines.value(1).count(bad), 1);
                    EXPECT_EQ(lines.value(2), QString::fromUtf8(list).split(QStringLiteral("\r\n")).value(2));
                }
            }
        }
    }
}

// A record ends with its last field that holds something: the empty fields after it are
// never stored, however many (a title row running on to the sheet's last column), and the
// reader tells how far the values went, kept or not.
TEST(TextFileReader, RecordsEndWithTheirLastValue)
{
    const QByteArray wide = "name,phone" + QByteArray(100000, ',') + "\n1,2\n";
    const struct
    {
        const char* name;
        QByteArray bytes;
        int maxFields;
        QStringList fields;
        int fieldCount;
        int valueFields;
    } cases[] = {
        {"plain", "a,,b,,,\n", 0, {"a", "", "b"}, 6, 3},
        {"plain, two kept", "a,,b,,,\n", 2, {"a"}, 6, 3},
        {"quoted", "\"a\",,\"\",,\"b\",\"\",\n", 0, {"a", "", "", "", "b"}, 7, 5},
        {"quoted, one kept", "\"\",\"x\"\n", 1, {}, 2, 2},
        {"all empty", ",,,\n", 0, {}, 4, 0},
        {"a title row of 100,000 empty columns", wide, 0, {"name", "phone"}, 100002, 2},
    };
    for (const auto& c : cases) {
        for (qsizetype part : kPartSizes) {
            SCOPED_TRACE(std::string(c.name) + ", part " + std::to_string(part));
            TextFileReader reader(ImportLimits::kMaxLineChars, part);
            ASSERT_TRUE(reader.OpenBytes(c.bytes));
            QList<QStringView> fields;
            ASSERT_TRUE(reader.NextCsvRecord(fields, c.maxFields));
            QStringList texts;
            for (QStringView field : fields)
                texts.append(field.toString());
            EXPECT_EQ(texts, c.fields);
            EXPECT_EQ(reader.LastFieldCount(), c.fieldCount);
            EXPECT_EQ(reader.LastValueFieldCount(), c.valueFields);
            EXPECT_LT(fields.capacity(), 64) << "the empty fields were made";
        }
    }
}

// Half of a surrogate pair in a UTF-16 file (one cut in the middle of an emoji) becomes
// U+FFFD and is counted; a whole pair stays, wherever the parts end.
TEST(TextFileReader, HalvesOfSurrogatePairsBecomeReplacementCharacters)
{
    const QString text = QStringLiteral("김") + QChar(0xD83D) + QStringLiteral(",1\r\n\U0001F600") + QChar(0xDE00)
                         + QStringLiteral(",2\r\nend") + QChar(0xD83D);
    const QString bad(1, QChar::ReplacementCharacter);
    const QStringList expected = {QStringLiteral("김") + bad + QStringLiteral(",1"),
                                  QStringLiteral("\U0001F600") + bad + QStringLiteral(",2"), QStringLiteral("end") + bad};
    QByteArray bigEndian;
    for (QChar unit : text)
        bigEndian += char(unit.unicode() >> 8) + QByteArray(1, char(unit.unicode() & 0xFF));
    for (const QByteArray& bytes : {"\xFF\xFE" + Utf16Le(text), "\xFE\xFF" + bigEndian}) {
        for (qsizetype part : kPartSizes) {
            SCOPED_TRACE(part);
            TextFileReader reader(ImportLimits::kMaxLineChars, part);
            ASSERT_TRUE(reader.OpenBytes(bytes));
            EXPECT_EQ(Lines(reader), expected);
            EXPECT_EQ(reader.ReplacedCount(), 3);
        }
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

// A list of a few hundred thousand numbers: the table lies in memory of its own (mapped, in
// huge pages where the system gives them), fills to its densest and grows past what was
// reserved without losing a number; every number once, its second coming a duplicate.
TEST(TakenNumbers, LargeTableKeepsEveryNumberThroughGrowth)
{
    constexpr quint64 kFirst = 101000000000ULL; // "1" and 010-0000-0000
    for (const qsizetype reserved : {qsizetype(0), qsizetype(300000), qsizetype(100000)}) {
        SCOPED_TRACE(reserved);
        TakenNumbers taken;
        taken.Reserve(reserved);
        for (quint64 i = 0; i < 400000; ++i)
            ASSERT_TRUE(taken.InsertInteger(kFirst + i * 7919));
        EXPECT_EQ(taken.Size(), 400000);
        for (quint64 i = 0; i < 400000; i += 997)
            ASSERT_FALSE(taken.InsertInteger(kFirst + i * 7919));
        EXPECT_TRUE(taken.Contains(QStringLiteral("01000000000")));
        EXPECT_FALSE(taken.Contains(QStringLiteral("01000000001")));
        EXPECT_TRUE(taken.InsertInteger(kFirst + 1));
        taken.Clear();
        EXPECT_EQ(taken.Size(), 0);
        EXPECT_TRUE(taken.InsertInteger(kFirst));
    }
}

} // namespace
