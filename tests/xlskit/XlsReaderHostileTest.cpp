// Hostile .xls files: truncations, damaged bytes, sector loops and sizes that lie. Each one is
// refused with a message or read without touching memory outside the file (this suite is also
// built with AddressSanitizer as xlsreader_asan_tests, without the tests of the caps, which
// check limits rather than memory safety).
#include "BiffStreamBuilder.h"
#include "CompoundFileBuilder.h"
#include "XlsReaderTestUtil.h"

#include "FuzzReplay.h"
#include "XlsCompoundFile.h"
#include "XlsCompoundFileReader.h"
#include "XlsFuzzEntries.h"
#include "XlsReadLimits.h"
#include "XlsWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using XlsKit::XlsFirstSheet;
using XlsKit::XlsReader;

namespace
{

// One read's result: whether it succeeded, its message and the sheet it left.
struct Outcome
{
    bool ok = false;
    QString error;
    XlsFirstSheet sheet;
};

Outcome ReadFileBytes(const QByteArray& bytes)
{
    Outcome o;
    // Reads a whole compound file; ReadStreamBytes below reads a bare BIFF workbook stream.
    o.ok = XlsReader::ReadBytes(bytes, &o.sheet, &o.error);
    return o;
}

Outcome ReadStreamBytes(const QByteArray& bytes)
{
    Outcome o;
    o.ok = XlsReader::ReadWorkbookStream(bytes, &o.sheet, &o.error);
    return o;
}

// Besides the failure and a case-insensitive match of the message, a refused read must leave no
// rows held in the sheet.
void ExpectRefused(const Outcome& o, const char* message, const std::string& what)
{
    EXPECT_FALSE(o.ok) << what;
    EXPECT_TRUE(o.error.contains(QLatin1String(message), Qt::CaseInsensitive))
        << what << ": " << o.error.toStdString();
    EXPECT_EQ(o.sheet.HeldRows(), 0) << what;
}

QByteArray SmallWriterFile()
{
    XlsKit::Sheet sheet;
    sheet.rows = {{"이름", "전화번호"}, {"홍길동", "01012345678"}, {"", "010-1234-5678"}};
    return XlsKit::XlsWriter::BuildFile(sheet, nullptr);
}

// BIFF8 files name the stream "Workbook" and BIFF5 files "Book", so both are tried.
QByteArray WorkbookStreamOf(const QByteArray& file)
{
    XlsKit::CompoundFileReader compound;
    QByteArray stream;
    EXPECT_TRUE(compound.Open(file, nullptr));
    EXPECT_TRUE(compound.ReadStream(QStringLiteral("Workbook"), &stream, nullptr)
                || compound.ReadStream(QStringLiteral("Book"), &stream, nullptr));
    return stream;
}

// A cut file either still holds everything the sheet needs and reads the same, or is refused;
// it never reads as fewer or other cells.
void ExpectCutsFailOrReadTheSame(const QByteArray& whole, bool isStream, const char* what, int stride = 1)
{
    // The whole input must read first; then every prefix from 0 bytes up to one short of the full
    // size, in steps of stride, is tried.
    const Outcome full = isStream ? ReadStreamBytes(whole) : ReadFileBytes(whole);
    ASSERT_TRUE(full.ok) << what << ": " << full.error.toStdString();
    int refused = 0;
    for (qsizetype length = 0; length < whole.size(); length += stride) {
        const QByteArray cut = whole.left(length);
        const Outcome o = isStream ? ReadStreamBytes(cut) : ReadFileBytes(cut);
        if (!o.ok) {
            ++refused;
            ASSERT_FALSE(o.error.isEmpty()) << what << " cut at " << length;
            continue;
        }
        // A prefix that reads must give the full grid and sheet name, never a shorter or different
        // sheet.
        ASSERT_TRUE(Grid(o.sheet) == Grid(full.sheet) && o.sheet.name == full.sheet.name)
            << what << " cut at " << length << " reads other cells";
    }
    // At least one cut must be refused; the empty prefix alone should be.
    EXPECT_GT(refused, 0) << what;
}

TEST(XlsReaderHostile, TruncatedFilesAreRefusedOrReadTheSame)
{
    ExpectCutsFailOrReadTheSame(FixtureBytes("sheetjs-mini.xls"), false, "mini stream file");
    ExpectCutsFailOrReadTheSame(FixtureBytes("gnumeric-cp949.xls"), false, "BIFF5 file");
    ExpectCutsFailOrReadTheSame(SmallWriterFile(), false, "writer file");
}

TEST(XlsReaderHostile, TruncatedWorkbookStreamsAreRefusedOrReadTheSame)
{
    ExpectCutsFailOrReadTheSame(WorkbookStreamOf(FixtureBytes("libreoffice-formulas.xls")), true, "formulas");
    ExpectCutsFailOrReadTheSame(WorkbookStreamOf(FixtureBytes("sheetjs-mini.xls")), true, "SheetJS");
    // A stride of 7 keeps the long-text stream's many prefixes to a seventh.
    ExpectCutsFailOrReadTheSame(WorkbookStreamOf(FixtureBytes("libreoffice-long-text.xls")), true, "long texts", 7);
}

// Bytes set to 0x00, to 0xFF and flipped (every byte in the sanitized pass, a fixed sample in
// the normal one), then random damage of several bytes at once: each variant is refused with a
// message and an empty sheet or read into a sheet whose rows fit its counts (the fuzz entries
// trap otherwise), and both happen.
TEST(XlsReaderHostile, DamagedBytesNeverReadOutsideTheFile)
{
    // A fixed seed makes the random damage the same on every run.
    std::mt19937 random(20250114);
    for (const char* name : {"sheetjs-mini.xls", "gnumeric-cp949.xls", "libreoffice-numbers.xls"}) {
        const QByteArray original = FixtureBytes(name);
        ASSERT_FALSE(original.isEmpty()) << name;
        const QByteArray stream = WorkbookStreamOf(original);
        for (const QByteArray* input : {&original, &stream}) {
            const bool isFile = input == &original;
            SCOPED_TRACE(std::string(name) + (isFile ? " file" : " stream"));
            int refused = 0;
            int read = 0;
            // Each variant goes first through the fuzz entry, which traps on a broken invariant,
            // then through the checked reader, whose result picks the counter.
            const auto replay = [&](const QByteArray& damaged) {
                const auto entry = isFile ? xls_fuzz::ReadFile : xls_fuzz::ReadStream;
                entry(reinterpret_cast<const std::uint8_t*>(damaged.constData()), std::size_t(damaged.size()));
                ++((isFile ? ReadFileBytes(damaged) : ReadStreamBytes(damaged)).ok ? read : refused);
            };
            FuzzReplay::DamageSweep(*input, char(0), FuzzReplay::Cut::No, replay);
            std::uniform_int_distribution<qsizetype> position(0, input->size() - 1);
            for (int round = 0; round < 1000; ++round) {
                QByteArray damaged = *input;
                // Round r damages 1 + r % 8 bytes, so 1 to 8 at once.
                for (int n = 1 + round % 8; n > 0; --n)
                    damaged[position(random)] = char(random());
                replay(damaged);
            }
            EXPECT_GT(refused, 0);
            EXPECT_GT(read, 0);
        }
    }
}

// A file with a short stream before a workbook of `workbookSize` bytes.
TestCompound TwoStreams(int workbookSize)
{
    XlsKit::Sheet sheet;
    sheet.rows = {{"a"}};
    QByteArray workbook = XlsKit::XlsWriter::BuildWorkbookStream(sheet, nullptr);
    // Zero padding brings the stream to workbookSize: 10000 bytes lies in regular sectors, 1000
    // bytes under the 4096-byte cutoff goes to the mini stream.
    workbook.append(QByteArray(workbookSize - workbook.size(), '\0'));
    // A short stream comes first so the workbook does not start at the first sector or entry.
    return BuildTestCompound({{QStringLiteral("\005SummaryInformation"), QByteArray(200, 's'), {}},
                              {QStringLiteral("Workbook"), workbook, {}}});
}

TEST(XlsReaderHostile, SectorLoopsAreFound)
{
    {
        TestCompound f = TwoStreams(10000);
        ASSERT_TRUE(ReadFileBytes(f.file).ok);
        // Sector start+5's FAT entry is pointed back to start+2, making the workbook chain loop.
        const quint32 start = f.streamStarts[1];
        f.Put32(f.FatEntryOffset(start + 5), start + 2);
        ExpectRefused(ReadFileBytes(f.file), "stream chain loops", "FAT loop in the workbook");
    }
    {
        TestCompound f = TwoStreams(10000);
        // The directory's first sector is made to name itself as next.
        f.Put32(f.FatEntryOffset(f.directorySector), f.directorySector);
        ExpectRefused(ReadFileBytes(f.file), "directory chain loops", "directory chain");
    }
    {
        TestCompound f = TwoStreams(1000);
        ASSERT_TRUE(ReadFileBytes(f.file).ok);
        const quint32 start = f.streamStarts[1];
        // Mini FAT entries are 4 bytes, so this sets mini sector start+3's next to start+1.
        f.Put32(f.SectorOffset(f.miniFatSector) + 4 * (start + 3), start + 1);
        ExpectRefused(ReadFileBytes(f.file), "mini stream chain loops", "mini FAT loop");
    }
    {
        TestCompound f = TwoStreams(1000);
        // A loop in the regular-sector chain that holds the mini stream itself.
        f.Put32(f.FatEntryOffset(f.miniStreamSector + 1), f.miniStreamSector);
        ExpectRefused(ReadFileBytes(f.file), "mini stream chain loops", "mini stream's own chain");
    }
    {
        TestCompound f = TwoStreams(1000);
        // The mini FAT's own sector names itself as next.
        f.Put32(f.FatEntryOffset(f.miniFatSector), f.miniFatSector);
        ExpectRefused(ReadFileBytes(f.file), "mini FAT chain loops", "mini FAT's chain");
    }
    {
        TestCompound f = BuildTestCompound({{QStringLiteral("A"), QByteArray(10, 'a'), {}},
                                            {QStringLiteral("B"), QByteArray(10, 'b'), {}},
                                            {QStringLiteral("Workbook"), QByteArray(10, 'w'), {}}});
        // Offset 72 of a 128-byte directory entry is its right sibling; entry 2 now links back to
        // entry 1, closing a cycle in the tree.
        f.Put32(f.EntryOffset(2) + 72, 1);
        ExpectRefused(ReadFileBytes(f.file), "directory tree loops", "directory tree");
    }
    {
        // 16 MB need 2 DIFAT sectors; the first one names itself as the next.
        QByteArray file = XlsKit::BuildCompoundFile(QByteArray(16000000, 'x'));
        // Header offset 68 holds the first DIFAT sector; sector n begins at (n + 1) * 512, after
        // the header, and its last 4 bytes, at 508, name the next DIFAT sector.
        const quint32 difat = qFromLittleEndian<quint32>(file.constData() + 68);
        qToLittleEndian<quint32>(difat, file.data() + qsizetype(difat + 1) * 512 + 508);
        ExpectRefused(ReadFileBytes(file), "DIFAT chain loops", "DIFAT loop");
    }
}

TEST(XlsReaderHostile, DeclaredSizesPastTheFileAreRefused)
{
    // Each case builds a file that reads, damages one field, and expects a refusal with the given
    // text; offsets 116, 120 and 124 are an entry's start sector and the low and high halves of
    // its size, and header bytes 30, 44, 48 and 76 are the sector shift, FAT sector count, first
    // directory sector and first DIFAT entry.
    const struct
    {
        const char* what;
        int workbookSize;
        int shift;
        std::function<void(TestCompound&)> damage;
        const char* message;
    } cases[] = {
        {"stream size 0xFFFFFFFF", 10000, 9,
         [](TestCompound& f) { f.Put32(f.EntryOffset(f.streamEntries[1]) + 120, 0xFFFFFFFF); }, "declares 4294967295 bytes"},
        {"64-bit stream size", 10000, 12,
         [](TestCompound& f) { f.Put32(f.EntryOffset(f.streamEntries[1]) + 124, 0x100); }, "declares"},
        {"stream size of two files", 10000, 9,
         [](TestCompound& f) { f.Put32(f.EntryOffset(f.streamEntries[1]) + 120, quint32(f.file.size() - 600)); },
         "ends early"},
        {"mini stream size", 1000, 9, [](TestCompound& f) { f.Put32(f.EntryOffset(0) + 120, 0x7FFFFFFF); },
         "mini stream declares"},
        {"FAT sector count", 1000, 9, [](TestCompound& f) { f.Put32(44, 0xFFFFFFFF); }, "FAT sectors"},
        {"FAT sector past the end", 1000, 9, [](TestCompound& f) { f.Put32(76, 0x00FFFFFF); }, "outside the file"},
        {"directory sector past the end", 1000, 9, [](TestCompound& f) { f.Put32(48, 0xFFFFFFF0); },
         "directory chain leaves the file"},
        {"stream start past the end", 10000, 9,
         [](TestCompound& f) { f.Put32(f.EntryOffset(f.streamEntries[1]) + 116, 0x00FFFFFF); }, "leaves the file"},
        {"mini stream start past its end", 1000, 9,
         [](TestCompound& f) { f.Put32(f.EntryOffset(f.streamEntries[1]) + 116, 0x00FFFFFF); }, "leaves the file"},
        {"directory link past the entries", 1000, 9, [](TestCompound& f) { f.Put32(f.EntryOffset(0) + 76, 1000000); },
         "links to entry 1000000"},
        {"sector size", 1000, 9, [](TestCompound& f) { f.file[30] = 20; }, "Unsupported compound file"},
    };
    for (const auto& c : cases) {
        TestCompound f = TwoStreams(c.workbookSize);
        // Shift 12 rebuilds the file with 4096-byte sectors, where the size's high half is in
        // play.
        if (c.shift == 12) {
            XlsKit::Sheet sheet;
            sheet.rows = {{"a"}};
            QByteArray workbook = XlsKit::XlsWriter::BuildWorkbookStream(sheet, nullptr);
            workbook.append(QByteArray(c.workbookSize - workbook.size(), '\0'));
            f = BuildTestCompound({{QStringLiteral("S"), QByteArray(200, 's'), {}},
                                   {QStringLiteral("Workbook"), workbook, {}}},
                                  12);
        }
        // The undamaged file must read, so the refusal comes from the damage alone.
        ASSERT_TRUE(ReadFileBytes(f.file).ok) << c.what;
        c.damage(f);
        ExpectRefused(ReadFileBytes(f.file), c.message, c.what);
    }
}

// A shared string table that declares four billion strings but holds one is read for what it
// holds; nothing is reserved on the declared count.
TEST(XlsReaderHostile, DeclaredStringCountIsNotTrusted)
{
    BiffStreamBuilder b;
    // The SST payload declares 0xFFFFFFFF references and unique strings, then holds one string:
    // length 2, option byte 0, "ok".
    b.Global(XlsKit::Biff::kSst, XlsKit::BiffPayload().U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(2).U8(0).Chars("ok", false).Bytes());
    // A LABELSST at A1 refers to string 0.
    b.Sheet("S").Record(XlsKit::Biff::kLabelSst, CellAt(0, 0).U32(0).Bytes());
    const Outcome o = ReadStreamBytes(b.Build());
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.sheet.Cell(0, 0), QStringLiteral("ok"));
}

// A 65,000-row workbook of our own writer with one string's option byte flipped: the strings
// after it no longer line up with their records.
TEST(XlsReaderHostile, LargeWorkbookWithAFlippedStringFlag)
{
    XlsKit::Sheet sheet;
    for (int i = 0; i < 65000; ++i)
        sheet.rows.append({QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'))});
    const QByteArray file = XlsKit::XlsWriter::BuildFile(sheet, nullptr);
    QList<qsizetype> flags;
    // Each 11-character "010..." text begins with its length 0x0B as a little-endian 16-bit value
    // and the option byte 0; the option byte's offset is the match plus 2.
    for (qsizetype at = file.indexOf(QByteArray("\x0B\x00\x00" "010", 6)); at >= 0;
         at = file.indexOf(QByteArray("\x0B\x00\x00" "010", 6), at + 1))
        flags.append(at + 2);
    ASSERT_GE(flags.size(), 64999);
    for (int i = 0; i < 12; ++i) {
        QByteArray damaged = file;
        // Setting the option byte to 1 claims UTF-16 for a one-byte string; the 12 samples are
        // 5417 matches apart, spread over the table.
        damaged[flags.at(i * 5417)] = 1;
        const Outcome o = ReadFileBytes(damaged);
        // Whether the read succeeds or is refused with a message, the row count stays within the
        // 65000 written.
        EXPECT_TRUE(o.ok || !o.error.isEmpty());
        EXPECT_LE(o.sheet.rowCount, 65000);
    }
}

#ifndef XLS_SANITIZED_SUBSET
// The caps hold for files that stay within every other bound.
TEST(XlsReaderHostile, CapsOnStringsAndCells)
{
    using namespace XlsKit::ReadLimits;
    {
        BiffStreamBuilder b;
        const QByteArray empty(8223, '\0'); // 2,741 empty strings of three bytes (length, option byte)
        // The first record holds 8214 bytes, 2738 empty strings, so 8223 more bytes fill each
        // CONTINUE.
        b.Global(XlsKit::Biff::kSst, XlsKit::BiffPayload().U32(0).U32(0xFFFFFFFF).Bytes() + empty.left(8214));
        // Each CONTINUE adds 8223 / 3 = 2741 strings, until the total passes kMaxSharedStrings.
        for (quint32 strings = 8214 / 3; strings <= kMaxSharedStrings; strings += 8223 / 3)
            b.Global(XlsKit::Biff::kContinue, empty);
        b.Sheet("S");
        ExpectRefused(ReadStreamBytes(b.Build()), "more than 8388608 strings", "shared strings");
    }
    {
        BiffStreamBuilder b;
        b.Sheet("S");
        // Each row adds one MULRK of 256 cells, until the count passes kMaxCells; 4194304 / 256 =
        // 16384 rows reach it.
        for (quint32 cells = 0, r = 0; cells <= kMaxCells; cells += 256, ++r) {
            XlsKit::BiffPayload mulRk;
            mulRk.U16(quint16(r)).U16(0);
            for (int c = 0; c < 256; ++c)
                mulRk.U16(15).U32((1u << 2) | 2);
            // The record ends with its last column, 255.
            mulRk.U16(255);
            b.Record(XlsKit::Biff::kMulRk, mulRk.Bytes());
        }
        ExpectRefused(ReadStreamBytes(b.Build()), "more than 4194304 cells", "cells");
    }
}
#endif

} // namespace
