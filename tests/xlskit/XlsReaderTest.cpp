// The .xls reader on files made by other programs, on what our own writer writes, and on
// workbook streams built record by record for the cell kinds and string splits that the
// fixtures do not pin down exactly.
#include "BiffStreamBuilder.h"
#include "CompoundFileBuilder.h"
#include "TestFiles.h"
#include "XlsReaderTestUtil.h"

#include "XlsBiffReader.h"
#include "XlsBiffRecords.h"
#include "XlsCompoundFileReader.h"
#include "XlsWriter.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace XlsKit::Biff;
using XlsKit::BiffPayload;
using XlsKit::XlsFirstSheet;
using XlsKit::XlsReader;

namespace
{

// Only a nonfatal expectation guards the read, so on failure the reader's error text is printed
// and the sheet is still returned; the caller's cell checks then run against it and report their
// own differences.
XlsFirstSheet ReadStreamOrFail(const QByteArray& stream)
{
    XlsFirstSheet sheet;
    QString error;
    EXPECT_TRUE(XlsReader::ReadWorkbookStream(stream, &sheet, &error)) << error.toStdString();
    return sheet;
}

QString LongAscii()
{
    // Each piece is a five-digit zero-padded index, a colon, ten letters and a semicolon, 17
    // characters in all (i = 7 gives "00007:abcdefghij;"). So 1250 pieces make 21,250 characters,
    // which is too long for one record.
    QString text;
    for (int i = 0; i < 1250; ++i)
        text += QStringLiteral("%1:abcdefghij;").arg(i, 5, 10, QLatin1Char('0'));
    return text;
}

QString LongHangul()
{
    // Steps by 7 through the 11,172 precomposed Hangul syllables from U+AC00: i = 0 gives U+AC00
    // and i = 1 gives U+AC07. The modulo keeps every character inside the block. 12,000 characters
    // take 24,000 bytes in UTF-16.
    QString text;
    for (int i = 0; i < 12000; ++i)
        text.append(QChar(0xAC00 + (i * 7) % 11172));
    return text;
}

// One fixture: its file name under XLS_FIXTURES_DIR, the first sheet's name, and its grid as text,
// with empty strings for empty cells.
struct FixtureCase
{
    const char* file;
    QString sheetName;
    QList<QStringList> rows;
};

// The cells each fixture's script put in, as the import must see them.
QList<FixtureCase> FixtureCases()
{
    // Every row of a case has the same width, because the test compares columnCount with the first
    // row. Numeric cells appear as the digits the import gives, such as "1e+20" or
    // "3.14159265358979". Error results appear as their error text.
    return {
        {"sheetjs-mini.xls", "명단",
         {{"이름", "전화번호", "메모"},
          {"홍길동", "010-1234-5678", "first"},
          {"김철수", "1012345678", ""},
          {"Lee Young", "01098765432", "TRUE"},
          {"", "3.25", "-42"}}},
        {"libreoffice-formulas.xls", "명단",
         {{"이름", "번호", "서식", "앞자리", "더하기", "비교", "오류", "빈칸"},
          {"홍길동", "1012345678", "010-1234-5678", "01012345678", "1012345679", "TRUE", "#DIV/0!", ""},
          {"김영희", "1098765432", "010-9876-5432", "01098765432", "1098765433", "TRUE", "#DIV/0!", ""},
          {"Lee", "1055556666", "010-5555-6666", "01055556666", "1055556667", "FALSE", "#N/A", ""}}},
        {"libreoffice-numbers.xls", "숫자",
         {{"1", "2", "3", "4", "5"},
          {"12.34", "0.5", "-42", "1012345678", "3.14159265358979"},
          {"1e+20", "82101234567890", "-0.25", "100000000", "0"},
          {"7", "", "", "", ""}}},
        {"libreoffice-long-text.xls", "긴글",
         {{"시작", "다음"}, {LongAscii(), ""}, {LongHangul(), ""}, {"끝", ""}}},
        {"gnumeric-cp949.xls", "명단.csv",
         {{"이름", "전화번호", "메모"},
          {"홍길동", "010-1234-5678", "서울"},
          {"김철수", "1012345678", ""},
          {"박영희", "1098765432", "부산 해운대"}}},
        {"gnumeric-cp1252.xls", "Kunden.csv",
         {{"Name", "Telefon"}, {"Café Müller", "010-1234-5678"}, {"José Ñúñez", "1012345678"}}},
    };
}

// The ASSERT inside the loop ends the whole test at the first fixture that cannot be read. The
// trace names that file in each failure.
TEST(XlsReaderFixtures, FilesMadeByOtherProgramsReadCellForCell)
{
    for (const FixtureCase& c : FixtureCases()) {
        SCOPED_TRACE(c.file);
        XlsFirstSheet sheet;
        QString error;
        ASSERT_TRUE(XlsReader::ReadFile(QStringLiteral(XLS_FIXTURES_DIR "/") + QLatin1String(c.file), &sheet, &error))
            << error.toStdString();
        EXPECT_EQ(sheet.name, c.sheetName);
        EXPECT_EQ(sheet.rowCount, c.rows.size());
        // The expected width comes from the first row, which holds because every expected row is
        // padded to the same width.
        EXPECT_EQ(sheet.columnCount, c.rows.first().size());
        EXPECT_TRUE(Grid(sheet) == c.rows) << Show(Grid(sheet));
    }
}

// The record types in a fixture's workbook stream, and the stream's size.
QHash<quint16, int> RecordKinds(const QString& file, qsizetype* streamSize = nullptr)
{
    XlsKit::CompoundFileReader compound;
    const QByteArray bytes = FixtureBytes(file);
    QByteArray stream;
    EXPECT_TRUE(compound.Open(bytes, nullptr));
    // The BIFF8 fixtures name their stream "Workbook" and the BIFF5 ones name it "Book". The
    // second name is tried only when the first is not found.
    EXPECT_TRUE(compound.ReadStream(QStringLiteral("Workbook"), &stream, nullptr)
                || compound.ReadStream(QStringLiteral("Book"), &stream, nullptr));
    if (streamSize)
        *streamSize = stream.size();
    QHash<quint16, int> kinds;
    // Each record is a 4-byte header, a little-endian type and then a little-endian payload
    // length, followed by that many bytes. A trailing piece shorter than a header is not counted.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        ++kinds[qFromLittleEndian<quint16>(stream.constData() + at)];
        // Skips the header and the payload: a header declaring 10 bytes moves `at` forward by 14.
        at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
    }
    return kinds;
}

// Each fixture holds what it was made for, so the test above covers those records.
TEST(XlsReaderFixtures, EachFixtureHoldsTheRecordsItStandsFor)
{
    qsizetype size = 0;
    QHash<quint16, int> kinds = RecordKinds(QStringLiteral("sheetjs-mini.xls"), &size);
    // A compound file keeps streams smaller than 4096 bytes in its mini stream, so this fixture is
    // the one that covers reading through it.
    EXPECT_LT(size, 4096) << "the workbook stream must live in the mini stream";
    EXPECT_GT(kinds.value(kLabel), 0);
    EXPECT_GT(kinds.value(kBoolErr), 0);

    kinds = RecordKinds(QStringLiteral("libreoffice-formulas.xls"));
    EXPECT_GE(kinds.value(kFormula), 18);
    EXPECT_EQ(kinds.value(kString), 6) << "two text formulas in each of three rows";

    kinds = RecordKinds(QStringLiteral("libreoffice-numbers.xls"));
    EXPECT_GT(kinds.value(kRk), 0);
    EXPECT_GT(kinds.value(kMulRk), 0);
    EXPECT_GT(kinds.value(kNumber), 0);

    kinds = RecordKinds(QStringLiteral("libreoffice-long-text.xls"));
    // The long texts sit in a single SST and flow on through CONTINUE records, not through further
    // SST records.
    EXPECT_EQ(kinds.value(kSst), 1);
    EXPECT_GE(kinds.value(kContinue), 4) << "20,000 + 24,000 bytes of text over records of 8,224";

    // Both Gnumeric files store their texts inline in LABEL records, read in the workbook's code
    // page.
    for (const char* file : {"gnumeric-cp949.xls", "gnumeric-cp1252.xls"}) {
        kinds = RecordKinds(QString::fromLatin1(file));
        EXPECT_GT(kinds.value(kLabel), 0) << file;
        EXPECT_EQ(kinds.value(kSst), 0) << file << ": BIFF5 has no shared strings";
    }
}

// What the program's own writer writes reads back exactly, whatever the texts and splits.
TEST(XlsReaderRoundTrip, SheetsOfOurWriterReadBackExactly)
{
    // The rows have uneven widths ("4" alone) and include a row of only empty strings, so the
    // reader must pad to the widest row and keep empty rows. The texts mix Hangul, accents, CJK
    // and an emoji outside the BMP.
    XlsKit::Sheet optOut;
    optOut.name = QStringLiteral("수신거부 목록");
    optOut.rows = {{"순번", "수신거부 번호", "등록날짜"},
                   {"1", "01012345678", "2024-01-02"},
                   {"2", "", "café naïve"},
                   {"3", "010-1234-5678", "한글 English 混合 😀"},
                   {"4"},
                   {"", "", ""}};

    XlsKit::Sheet manyStrings; // splits of every kind over many CONTINUE records
    const QStringList texts = VariedTexts(3000);
    // Takes the texts two per row together with the index, which relies on an even count: 3000
    // texts give 1500 rows.
    for (int i = 0; i < texts.size(); i += 2)
        manyStrings.rows.append({texts.at(i), texts.at(i + 1), QString::number(i)});

    XlsKit::Sheet longCells; // one cell over three records, in both storages
    QString emoji;
    for (int i = 0; i < 5000; ++i)
        emoji += QStringLiteral("😀");
    // 20,000 ASCII characters and 12,000 copies of U+D55C (24,000 bytes in UTF-16) each need three
    // records of at most 8,224 bytes. The 5,000 emoji are 10,000 UTF-16 units as surrogate pairs.
    longCells.rows = {{QString(20000, QChar('x')), QString(12000, QChar(0xD55C))}, {emoji}};

    XlsKit::Sheet fullHeight;
    // 65,536 rows is the full row count of a BIFF8 sheet. Column B is "010" followed by the
    // zero-padded index, so i = 7 gives "01000000007".
    for (int i = 0; i < 65536; ++i)
        fullHeight.rows.append({QString::number(i), QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'))});

    for (const XlsKit::Sheet* sheet : {&optOut, &manyStrings, &longCells, &fullHeight}) {
        SCOPED_TRACE(sheet->name.toStdString() + ", " + std::to_string(sheet->rows.size()) + " rows");
        QString error;
        const QByteArray file = XlsKit::XlsWriter::BuildFile(*sheet, &error);
        ASSERT_FALSE(file.isEmpty()) << error.toStdString();
        XlsFirstSheet read;
        ASSERT_TRUE(XlsReader::ReadBytes(file, &read, &error)) << error.toStdString();
        // The widest input row sets the expected width. OnGrid pads each row to it, and
        // FirstDifference returns an empty string when the grids match.
        int columns = 0;
        for (const QStringList& row : sheet->rows)
            columns = std::max(columns, int(row.size()));
        EXPECT_EQ(read.name, sheet->name);
        EXPECT_EQ(read.rowCount, sheet->rows.size());
        EXPECT_EQ(read.columnCount, columns);
        EXPECT_EQ(FirstDifference(Grid(read), OnGrid(sheet->rows, columns)), "");
    }
}

TEST(XlsReaderRoundTrip, ReadsFromDiskReadOnly)
{
    // The file is written, then only owner read permission is left on it, so ReadFile must open it
    // without asking for write access.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xls"));
    XlsKit::Sheet sheet;
    sheet.rows = {{"이름", "번호"}, {"홍길동", "01012345678"}};
    ASSERT_TRUE(XlsKit::XlsWriter::Write(path, sheet, nullptr));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    XlsFirstSheet read;
    QString error;
    ASSERT_TRUE(XlsReader::ReadFile(path, &read, &error)) << error.toStdString();
    // Line joins the cells of a row with tabs.
    EXPECT_EQ(read.Line(1), QStringLiteral("홍길동\t01012345678"));
}

TEST(XlsReaderNumbers, NumericCellsGiveTheImportsDigits)
{
    // The cases pin NumberText's output: -0.0 prints as "0", integers up to 999999999999999 stay
    // plain digits, 1e15 and above switch to exponent form, 0.1 + 0.2 keeps 17 significant digits,
    // and infinity prints as "inf".
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {1012345678.0, "1012345678"},
        {0.0, "0"},
        {-0.0, "0"},
        {-42.0, "-42"},
        {3.25, "3.25"},
        {12.34, "12.34"},
        {82101234567890.0, "82101234567890"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1e+15"},
        {1e20, "1e+20"},
        {0.1 + 0.2, "0.30000000000000004"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XlsKit::NumberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(XlsReaderNumbers, RkValuesDecodeAllFourWays)
{
    // Keeps only the high 32 bits of the double, as an RK number does. The values chosen have an
    // all-zero low word, so nothing is lost: 1.5 gives 0x3FF80000, and 2^40 is exact too.
    const auto doubleRk = [](double value) {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return quint32(bits >> 32);
    };
    // In an RK value, bit 1 marks a 30-bit signed integer held in bits 2 to 31, and bit 0 divides
    // the result by 100. So (1234 << 2) | 3 reads 1234 / 100 = 12.34, and doubleRk(1.5) | 1 reads
    // 0.015. 536870911 is the largest positive 30-bit value.
    const struct
    {
        quint32 rk;
        const char* text;
    } cases[] = {
        {(1u << 2) | 2, "1"},
        {quint32(-42 * 4) | 2, "-42"},
        {(536870911u << 2) | 2, "536870911"},
        {(1234u << 2) | 3, "12.34"},
        {quint32(-5 * 4) | 3, "-0.05"},
        {doubleRk(1.5), "1.5"},
        {doubleRk(1.5) | 1, "0.015"},
        {doubleRk(1099511627776.0), "1099511627776"},
        {doubleRk(-0.125) | 1, "-0.00125"},
    };
    BiffStreamBuilder b;
    b.Sheet("S");
    // Each case becomes one RK record in column 0 of its own row, so the row index matches the
    // case index.
    int row = 0;
    for (const auto& c : cases)
        b.Record(kRk, CellAt(row++, 0).U32(c.rk).Bytes());
    const XlsFirstSheet sheet = ReadStreamOrFail(b.Build());
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(sheet.Cell(i, 0), QString::fromLatin1(cases[i].text)) << i;
}

QByteArray SimpleSst(const QStringList& strings)
{
    // Total and unique counts are both the list size. Each string is a 16-bit count of UTF-16
    // units, option byte 1 (uncompressed UTF-16), and then the units.
    BiffPayload p;
    p.U32(quint32(strings.size())).U32(quint32(strings.size()));
    for (const QString& s : strings)
        p.U16(quint16(s.size())).U8(1).Chars(s, true);
    return p.Bytes();
}

QByteArray FormulaResult(quint8 kind, quint8 value)
{
    // The 8-byte result field of a FORMULA record: the first byte selects the kind and the third
    // holds the value, and 0xFFFF in the last two bytes marks it as not a double. In this test,
    // kind 0 is text taken from the following STRING record, 1 is a boolean, 2 is an error code,
    // and 3 is empty.
    BiffPayload p;
    p.U8(kind).U8(0).U8(value).U8(0).U8(0).U8(0).U16(0xFFFF);
    return p.Bytes();
}

QByteArray Formula(int row, int column, const QByteArray& result)
{
    // After the cell header and the result come the option flags, four more bytes and a
    // parsed-expression length of 0, so the record carries no formula tokens.
    return CellAt(row, column).Bytes() + result + BiffPayload().U16(0).U32(0).U16(0).Bytes();
}

QByteArray DoubleBytes(double value)
{
    // The raw IEEE bits in little-endian order, as NUMBER records and numeric formula results
    // store them.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char raw[8];
    qToLittleEndian(bits, raw);
    return QByteArray(raw, 8);
}

// Every cell kind in one sheet, with their placement, replacements, a formula's text result
// split over a CONTINUE record, and an embedded chart whose records are not the sheet's.
TEST(XlsReaderCells, EveryCellKindReadsAsTheImportExpects)
{
    BiffStreamBuilder b;
    // A shared string table holding only "abc" comes first among the globals, and the LABELSST at
    // A1 refers to index 0 in it.
    b.Global(kSst, SimpleSst({"abc"})).Sheet("Cells");
    // Row 0: texts and single numbers.
    b.Record(kLabelSst, CellAt(0, 0).U32(0).Bytes());
    b.Record(kLabel, CellAt(0, 1).Bytes() + UnicodeText("plain", false));
    b.Record(kLabel, CellAt(0, 2).Bytes() + UnicodeText("전화", true));
    b.Record(kNumber, CellAt(0, 3).Bytes() + DoubleBytes(1012345678.0));
    // -42 * 4 puts -42 into bits 2 to 31 as a signed integer. The MULRK that follows holds row 1
    // from column 0 to column 2, with three (XF 15, RK) pairs; 0x3FF80000 is the high word of 1.5.
    b.Record(kRk, CellAt(0, 4).U32(quint32(-42 * 4) | 2).Bytes());
    // Row 1: three numbers in one MULRK.
    b.Record(kMulRk, BiffPayload().U16(1).U16(0).U16(15).U32((1u << 2) | 2).U16(15).U32((1234u << 2) | 3)
                         .U16(15).U32(0x3FF80000).U16(2).Bytes());
    // Row 2: booleans and errors.
    b.Record(kBoolErr, CellAt(2, 0).U8(1).U8(0).Bytes());
    // A BOOLERR holds a value byte and a flag. Flag 0 makes the value a boolean, so (2,0) reads
    // TRUE and (2,1) reads FALSE.
    b.Record(kBoolErr, CellAt(2, 1).U8(0).U8(0).Bytes());
    // Flag 1 makes the value an error code: 0x07 reads "#DIV/0!" and 0x2A reads "#N/A".
    b.Record(kBoolErr, CellAt(2, 2).U8(0x07).U8(1).Bytes());
    b.Record(kBoolErr, CellAt(2, 3).U8(0x2A).U8(1).Bytes());
    // Row 3: formula results, the text one after a shared formula record and split in two.
    b.Record(kFormula, Formula(3, 0, DoubleBytes(3.5)));
    b.Record(kFormula, Formula(3, 1, FormulaResult(1, 1)));
    // A formula with an error result reads like an error cell: 0x17 gives "#REF!". The kind-3
    // formula after it gives an empty cell.
    b.Record(kFormula, Formula(3, 2, FormulaResult(2, 0x17)));
    b.Record(kFormula, Formula(3, 3, FormulaResult(3, 0)));
    b.Record(kFormula, Formula(3, 4, FormulaResult(0, 0)));
    // The record of type 0x04BC between the text formula and its STRING must be passed over while
    // the formula still waits for its text.
    b.Record(0x04BC, QByteArray(10, '\0'));
    // The STRING declares 6 characters in the compressed form but holds only 3. The CONTINUE
    // brings the other 3 behind a fresh option byte of 1 that switches to UTF-16, so (3,4) reads
    // "abc한글자".
    b.Record(kString, BiffPayload().U16(6).U8(0).Chars("abc", false).Bytes());
    b.Record(kContinue, BiffPayload().U8(1).Chars("한글자", true).Bytes());
    // Row 4: a text formula whose STRING never comes; a STRING that belongs to no formula.
    b.Record(kFormula, Formula(4, 0, FormulaResult(0, 0)));
    // A NUMBER arrives while the formula at (4,0) waits for its STRING, so the formula cell stays
    // empty. The STRING "stray" that follows then belongs to no formula and is dropped.
    b.Record(kNumber, CellAt(4, 1).Bytes() + DoubleBytes(99));
    b.Record(kString, UnicodeText("stray", false));
    // Row 5: out of order, and a later record replacing an earlier one.
    b.Record(kRk, CellAt(5, 3).U32((7u << 2) | 2).Bytes());
    // (5,3) comes before (5,0) in the stream and is still placed by its column. At (5,1), the
    // LABEL after the NUMBER replaces it.
    b.Record(kLabel, CellAt(5, 0).Bytes() + UnicodeText("first", false));
    b.Record(kNumber, CellAt(5, 1).Bytes() + DoubleBytes(1));
    b.Record(kLabel, CellAt(5, 1).Bytes() + UnicodeText("replaced", false));
    // An embedded chart's substream, then blank cells that widen the sheet to row 7, column 6.
    b.Record(kBof, b.Bof(0x0020));
    // Everything between the chart's BOF (substream type 0x0020) and its EOF belongs to the chart.
    // The label at (9,9) must neither appear nor widen the sheet.
    b.Record(kLabel, CellAt(9, 9).Bytes() + UnicodeText("chart", false));
    b.Record(kEof, {});
    // Row 7, columns 0 through 6, with seven XF entries and 6 as the last column. The blanks widen
    // the sheet to 8 rows and 7 columns while holding no text.
    b.Record(kMulBlank, BiffPayload().U16(7).U16(0).U16(15).U16(15).U16(15).U16(15).U16(15).U16(15).U16(15).U16(6).Bytes());
    // A BLANK that repeats a cell already made blank changes nothing.
    b.Record(kBlank, CellAt(7, 2).Bytes());

    const XlsFirstSheet sheet = ReadStreamOrFail(b.Build());
    const QList<QStringList> expected = {
        {"abc", "plain", "전화", "1012345678", "-42", "", ""},
        {"1", "12.34", "1.5", "", "", "", ""},
        {"TRUE", "FALSE", "#DIV/0!", "#N/A", "", "", ""},
        {"3.5", "TRUE", "#REF!", "", "abc한글자", "", ""},
        {"", "99", "", "", "", "", ""},
        {"first", "replaced", "", "7", "", "", ""},
        {"", "", "", "", "", "", ""},
        {"", "", "", "", "", "", ""},
    };
    EXPECT_EQ(sheet.name, QStringLiteral("Cells"));
    EXPECT_TRUE(Grid(sheet) == expected) << Show(Grid(sheet));
    EXPECT_EQ(sheet.Line(0), QStringLiteral("abc\tplain\t전화\t1012345678\t-42\t\t"));
    EXPECT_EQ(sheet.Line(6), QStringLiteral("\t\t\t\t\t\t"));
    // Past rowCount, Line still gives columnCount empty fields joined by tabs.
    EXPECT_EQ(sheet.Line(8), QStringLiteral("\t\t\t\t\t\t")) << "outside the sheet: empty cells";
    EXPECT_EQ(sheet.HeldCells(6), 0) << "an empty row holds no cells";
    // Without the blank cells that widen it: to row 5 ("first", "replaced", "", "7") and
    // column 4.
    EXPECT_EQ(sheet.ValueRowCount(), 6);
    EXPECT_EQ(sheet.ValueColumnCount(), 5);
    EXPECT_EQ(sheet.RowValueCount(5), 4);
    EXPECT_EQ(sheet.RowValueCount(6), 0);
}

// Half of a surrogate pair in a UTF-16 text (a workbook written wrongly, a text cut in the
// middle of an emoji) reads as U+FFFD; a pair stays whole, also when a CONTINUE record
// splits it.
TEST(XlsReaderCells, HalfASurrogatePairReadsAsReplacementCharacter)
{
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    BiffStreamBuilder b;
    // The first string holds a lone high surrogate between "a" and "b". The second declares 5
    // units but holds only "x" and a high surrogate before the record ends.
    b.Global(kSst, BiffPayload().U32(2).U32(2)
                       .U16(3).U8(1).Chars(QStringLiteral("a") + high + QStringLiteral("b"), true)
                       .U16(5).U8(1).Chars(QStringLiteral("x") + high, true).Bytes());
    // The CONTINUE supplies the last 3 units. Its first low surrogate completes the pair begun in
    // the SST, giving U+1F600. The second low surrogate has no partner and becomes U+FFFD.
    b.Global(kContinue, BiffPayload().U8(1).Chars(low + low + QStringLiteral("y"), true).Bytes());
    b.Sheet("S");
    b.Record(kLabelSst, CellAt(0, 0).U32(0).Bytes());
    b.Record(kLabelSst, CellAt(0, 1).U32(1).Bytes());
    // A lone low surrogate at the start and a lone high surrogate at the end of a LABEL each read
    // as U+FFFD.
    b.Record(kLabel, CellAt(0, 2).Bytes() + UnicodeText(low + QStringLiteral("끝") + high, true));
    const XlsFirstSheet sheet = ReadStreamOrFail(b.Build());
    const QString bad(1, QChar::ReplacementCharacter);
    EXPECT_EQ(Grid(sheet).value(0), QStringList({QStringLiteral("a") + bad + QStringLiteral("b"),
                                                QStringLiteral("x\U0001F600") + bad + QStringLiteral("y"),
                                                bad + QStringLiteral("끝") + bad}));
}

// A workbook that opens only with its password is told from a damaged one, so that the user
// hears which it is: a FILEPASS record among the globals, or an Office Open XML package
// encrypted into a compound file. Anything else, damaged files included, is no such workbook.
TEST(XlsReaderPassword, WorkbooksThatOpenOnlyWithTheirPassword)
{
    // A readable one-sheet stream, and the same kind of stream with a FILEPASS record among its
    // globals.
    const QByteArray plain = BiffStreamBuilder().Sheet("S").Record(kLabel, CellAt(0, 0).Bytes() + UnicodeText("a", false)).Build();
    const QByteArray filePass = BiffStreamBuilder().Global(kFilePass, QByteArray(54, '\1')).Sheet("S").Build();
    const QByteArray encrypted = BuildTestCompound({{"EncryptionInfo", QByteArray(200, '\4')},
                                                    {"EncryptedPackage", QByteArray(5000, '\x5A')}}).file;
    QByteArray cut = BuildTestCompound({{"Workbook", filePass}}).file;
    // Half a compound file that did hold a FILEPASS stream must still read as not protected, since
    // it cannot be parsed.
    cut.truncate(cut.size() / 2);
    const struct
    {
        const char* name;
        QByteArray file;
        bool password;
    } cases[] = {
        {"FILEPASS", BuildTestCompound({{"Workbook", filePass}}).file, true},
        {"FILEPASS in a BIFF5 book", BuildTestCompound({{"Book", filePass}}, 12).file, true},
        {"encrypted package", encrypted, true},
        {"a package without its encryption info",
         BuildTestCompound({{"EncryptedPackage", QByteArray(5000, 'x')}}).file, false},
        {"plain workbook", BuildTestCompound({{"Workbook", plain}}).file, false},
        {"cut short", cut, false},
        {"a zip", QByteArray("PK\3\4") + QByteArray(100, '\0'), false},
        {"nothing", QByteArray(), false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte form and the path form must agree. Each case overwrites the same file before
        // the path form is checked.
        EXPECT_EQ(XlsReader::IsPasswordProtectedBytes(c.file), c.password);
        const QString path = dir.filePath(QStringLiteral("book.xls"));
        ASSERT_TRUE(WriteAll(path, c.file));
        EXPECT_EQ(XlsReader::IsPasswordProtected(path), c.password);
    }
    // A file that does not exist gives false rather than an error.
    EXPECT_FALSE(XlsReader::IsPasswordProtected(dir.filePath(QStringLiteral("missing.xls"))));
}

// Shared strings split the ways BIFF8 allows: characters continued with a fresh option byte
// (which may change the storage), formatting runs and phonetic data running across a record
// boundary, and a string over three records.
TEST(XlsReaderCells, SharedStringsSplitAcrossContinueRecords)
{
    BiffStreamBuilder b;
    // The table declares 5 strings in total and 4 unique ones. The second string declares 7
    // characters but only "Hel" fits in this record.
    b.Global(kSst, BiffPayload().U32(5).U32(4)
                       .U16(3).U8(0).Chars("abc", false)
                       .U16(7).U8(0).Chars("Hel", false).Bytes());
    // Each CONTINUE that goes on inside a string's characters starts with its own option byte; 0
    // keeps the compressed form for "lo".
    b.Global(kContinue, BiffPayload().U8(0).Chars("lo", false).Bytes());
    // Option byte 1 switches the last two characters to UTF-16, completing "Hello세계". "rich" then
    // sets flags 0x0C (formatting runs and phonetic data), with 2 runs of 4 bytes and 5 phonetic
    // bytes; only its first run fits here.
    b.Global(kContinue, BiffPayload().U8(1).Chars("세계", true)
                            .U16(4).U8(0x0C).U16(2).U32(5).Chars("rich", false).U32(0x00010002).Bytes());
    // The second run and the 5 phonetic bytes continue without an option byte, because they are
    // not characters. Only the next string "끝" begins with one.
    b.Global(kContinue, BiffPayload().U32(0x00030004).U8(1).U8(2).U8(3).U8(4).U8(5)
                            .U16(1).U8(1).Chars("끝", true).Bytes());
    // An EXTSST after the table must not disturb the strings already read.
    b.Global(kExtSst, BiffPayload().U16(8).Bytes());
    b.Sheet("S");
    for (int i = 0; i < 4; ++i)
        b.Record(kLabelSst, CellAt(0, i).U32(quint32(i)).Bytes());
    const XlsFirstSheet sheet = ReadStreamOrFail(b.Build());
    EXPECT_EQ(Grid(sheet).value(0), QStringList({"abc", "Hello세계", "rich", "끝"}));
}

// The first worksheet is the first one the workbook lists (not a chart sheet), found through
// its offset wherever its substream lies.
TEST(XlsReaderCells, FirstListedWorksheetIsReadThroughItsOffset)
{
    BiffStreamBuilder b;
    // Kind 2 lists a chart sheet first, which the reader must pass over even though it holds a
    // label.
    b.Sheet("Chart1", 2).Record(kLabel, CellAt(0, 0).Bytes() + UnicodeText("chart", false));
    b.Sheet("Data").Record(kLabel, CellAt(0, 0).Bytes() + UnicodeText("first worksheet", false));
    b.Sheet("Later").Record(kLabel, CellAt(0, 0).Bytes() + UnicodeText("second worksheet", false));
    // The substreams are stored in reverse order, so "Later" comes before "Data" in the stream.
    // Only the BOUNDSHEET offsets lead to the right one.
    b.ReverseSubstreams();
    const XlsFirstSheet sheet = ReadStreamOrFail(b.Build());
    EXPECT_EQ(sheet.name, QStringLiteral("Data"));
    EXPECT_EQ(Grid(sheet), QList<QStringList>({{"first worksheet"}}));
}

// Excel 5 to 95 workbooks store 8-bit texts in the code page their CODEPAGE record names.
TEST(XlsReaderCells, Biff5TextsFollowTheWorkbookCodePage)
{
    const struct
    {
        int codePage; // -1: no CODEPAGE record
        QByteArray bytes;
        QString text;
    } cases[] = {
        {949, QByteArray("\xC8\xAB\xB1\xE6\xB5\xBF"), QStringLiteral("홍길동")},
        {949, QByteArray("\xFE\xFE\x80\x41"), QStringLiteral("\uFFFD\uFFFD\uFFFDA")},
        {1252, QByteArray("Caf\xE9 \x80"), QStringLiteral("Café €")},
        {-1, QByteArray("\xE9t\xE9"), QStringLiteral("été")},
        {32768, QByteArray("\x8E"), QStringLiteral("é")},
        {9999, QByteArray("\xE9\xFF"), QStringLiteral("éÿ")},
        {1200, QByteArray("\xE9"), QStringLiteral("é")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        BiffStreamBuilder b(false);
        if (c.codePage >= 0)
            b.Global(kCodePage, BiffPayload().U16(quint16(c.codePage)).Bytes());
        // The sheet name, a LABEL and a text formula's STRING all carry the same bytes, so the
        // code page has to apply to all three.
        b.Sheet({}, kWorksheetKind, c.bytes);
        b.Record(kLabel, CellAt(0, 0).Bytes() + ByteText(c.bytes));
        b.Record(kFormula, Formula(0, 1, FormulaResult(0, 0)));
        b.Record(kString, ByteText(c.bytes));
        const XlsFirstSheet sheet = ReadStreamOrFail(b.Build());
        EXPECT_EQ(sheet.name, c.text);
        EXPECT_EQ(Grid(sheet).value(0), QStringList({c.text, c.text}));
    }
}

struct BadStream
{
    // Only part of the error message is given; the test matches it without regard to case.
    const char* what;
    QByteArray stream;
    const char* message; // a part of the error
};

QList<BadStream> BadStreams()
{
    // A workbook that is valid apart from the record passed in: an SST with one string and one
    // sheet holding that single record.
    auto withCell = [](quint16 type, const QByteArray& payload) {
        BiffStreamBuilder b;
        b.Global(kSst, SimpleSst({"only"})).Sheet("S").Record(type, payload);
        return b.Build();
    };
    QList<BadStream> cases;
    cases.append({"empty stream", QByteArray(), "BOF"});
    // Bytes 4 and 5 are the first BOF's version field. Setting them to 0x0400 declares BIFF4,
    // which the reader refuses.
    cases.append({"BIFF4", BiffStreamBuilder().Build().replace(4, 2, QByteArray("\x00\x04", 2)), "version"});
    {
        QByteArray s = BiffStreamBuilder().Sheet("S").Build();
        // Byte 6 is the low byte of the BOF's substream type; 0x10 makes the stream open with a
        // worksheet instead of the globals.
        s[6] = 0x10; // the first BOF says worksheet
        cases.append({"no globals", s, "globals"});
    }
    cases.append({"password", BiffStreamBuilder().Global(kFilePass, QByteArray(54, '\1')).Sheet("S").Build(), "password"});
    cases.append({"chart only", BiffStreamBuilder().Sheet("C", 2).Build(), "no worksheet"});
    // Index 1 in a table of one string lies past its end. The message counts strings, so it reads
    // "1 of 1".
    cases.append({"string index", withCell(kLabelSst, CellAt(0, 0).U32(1).Bytes()), "shared string 1 of 1"});
    // Columns run from 0 to 255. The message counts from 1, so column index 256 is reported as
    // "column 257".
    cases.append({"column 256", withCell(kRk, CellAt(0, 256).U32(6).Bytes()), "column 257"});
    // Starting at column 255, the second value would land in column 256, and the last-column field
    // says so as well.
    cases.append({"MULRK past column 255",
                  withCell(kMulRk, BiffPayload().U16(0).U16(255).U16(15).U32(6).U16(15).U32(6).U16(256).Bytes()),
                  "column 257"});
    // CellAt's header plus 4 bytes makes a NUMBER of only 10 bytes, too short to hold its 8-byte
    // double.
    cases.append({"short NUMBER", withCell(kNumber, CellAt(0, 0).U32(0).Bytes()), "holds only 10 bytes"});
    // The LABEL declares 0xFFFF compressed characters but holds only "ab".
    cases.append({"LABEL past its record", withCell(kLabel, CellAt(0, 0).Bytes() + QByteArray("\xFF\xFF\x00" "ab", 5)),
                  "runs past"});
    {
        QByteArray s = BiffStreamBuilder().Sheet("S").Build();
        // Removes the last record, the sheet's 4-byte EOF, so the stream ends inside the sheet.
        s.chop(4); // the sheet's EOF
        cases.append({"sheet without EOF", s, "without an EOF"});
        QByteArray globalsOnly = BiffStreamBuilder().Build();
        globalsOnly.chop(4);
        cases.append({"globals without EOF", globalsOnly, "without an EOF"});
    }
    {
        QByteArray s = BiffStreamBuilder().Sheet("S").Build();
        // Finds the BOUNDSHEET by its type bytes 0x85 0x00. The four bytes after its header are
        // the stream offset of the sheet's BOF.
        const qsizetype boundSheet = s.indexOf(QByteArray("\x85\x00", 2));
        qToLittleEndian(quint32(0x7FFFFFF0), s.data() + boundSheet + 4);
        cases.append({"sheet offset past the stream", s, "past the workbook stream"});
        // Offset 0 points at the globals' own BOF, which begins no worksheet.
        qToLittleEndian(quint32(0), s.data() + boundSheet + 4);
        cases.append({"sheet offset at the globals", s, "No worksheet begins"});
    }
    {
        QByteArray past = BiffStreamBuilder().Sheet("S").Build();
        // Inserted before the final EOF: a LABEL header declaring 0x40 = 64 bytes. Only 2 bytes
        // and the EOF follow, so the record runs past the stream's end.
        past.insert(past.size() - 4, QByteArray("\x04\x02\x40\x00xx", 6)); // LABEL of 64 bytes, 2 there
        cases.append({"record past the stream", past, "past the end of the stream"});
    }
    {
        BiffPayload sst;
        // 0xFFFF formatting runs of 4 bytes each and 0xFFFFFFFF phonetic bytes declared after a
        // two-character string, far more than the records hold.
        sst.U32(1).U32(1).U16(2).U8(0x0C).U16(0xFFFF).U32(0xFFFFFFFF).Chars("ab", false);
        cases.append({"huge rich and phonetic data", BiffStreamBuilder().Global(kSst, sst.Bytes()).Sheet("S").Build(),
                      "extra data"});
        BiffPayload longString;
        // 0xFFFF UTF-16 characters declared, with only 2 present.
        longString.U32(1).U32(1).U16(0xFFFF).U8(1).Chars("ab", true);
        cases.append({"string longer than the table", BiffStreamBuilder().Global(kSst, longString.Bytes()).Sheet("S").Build(),
                      "runs past"});
    }
    return cases;
}

TEST(XlsReaderErrors, DamagedWorkbookStreamsGiveAMessageAndNoCells)
{
    for (const BadStream& c : BadStreams()) {
        SCOPED_TRACE(c.what);
        XlsFirstSheet sheet;
        // The sheet starts with a cell and a row, so the test also shows that a failed read leaves
        // no earlier content behind.
        sheet.SetCell(0, 0, u"left over");
        sheet.rowCount = 1;
        QString error;
        EXPECT_FALSE(XlsReader::ReadWorkbookStream(c.stream, &sheet, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message), Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_EQ(sheet.rowCount, 0);
        EXPECT_EQ(sheet.HeldRows(), 0);
    }
}

TEST(XlsReaderErrors, FilesThatAreNoWorkbook)
{
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge.xls"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing without writing makes a file one byte over 256 MiB (268,435,456 bytes), which
        // the size check refuses before reading anything.
        ASSERT_TRUE(file.resize((256ll << 20) + 1)); // sparse: nothing is written
    }
    const QString text = dir.filePath(QStringLiteral("text.xls"));
    ASSERT_TRUE(WriteAll(text, "이름\t번호\n홍길동\t01012345678\n"));
    const QString noWorkbook = dir.filePath(QStringLiteral("other.xls"));
    // A compound file holding neither "Workbook" nor "Book". The error names "Book", the second
    // stream name that was looked for.
    ASSERT_TRUE(WriteAll(noWorkbook, BuildTestCompound({{"Other", QByteArray(100, 'x'), {}}}).file));

    const struct
    {
        QString path;
        const char* message;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.xls")), "Cannot open"},
        {dir.path(), "Cannot"},
        {huge, "larger than 268435456 bytes"},
        {text, "no OLE2 compound file"},
        {noWorkbook, "no stream \"Book\""},
    };
    for (const auto& c : cases) {
        XlsFirstSheet sheet;
        QString error;
        EXPECT_FALSE(XlsReader::ReadFile(c.path, &sheet, &error)) << c.message;
        EXPECT_TRUE(error.contains(QLatin1String(c.message), Qt::CaseInsensitive)) << error.toStdString();
    }
}

} // namespace
