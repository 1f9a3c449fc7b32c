/*
 * Checks the compound file the writer builds, byte by byte: the fixed header fields, the directory
 * entries and the start of the workbook stream. It then checks that BuildCompoundFile returns
 * streams of many sizes intact, with or without DIFAT sectors.
 */
#include "tests/xls/TestFiles.h"
#include "tests/xls/XlsInspector.h"

#include "xls/XlsCompoundFile.h"
#include "xls/XlsWriter.h"

#include <QtEndian>

namespace
{

// Reads a little-endian field at a byte offset, the byte order of every compound file and BIFF
// field.
quint16 U16At(const QByteArray& data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 U32At(const QByteArray& data, int at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// The bytes Excel checks before anything else, read straight from the file.
TEST(XlsCompoundFile, HeaderAndDirectoryOfAWorkbook)
{
    XlsKit::Sheet sheet;
    sheet.rows = {{"순번", "이름"}, {"1", "홍길동"}};
    const QByteArray file = XlsKit::XlsWriter::BuildFile(sheet, nullptr);

    ASSERT_GE(file.size(), 512 * 3);
    EXPECT_EQ(file.left(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    EXPECT_EQ(U16At(file, 26), 3) << "version 3";
    EXPECT_EQ(U16At(file, 28), 0xFFFE) << "little-endian mark";
    EXPECT_EQ(U16At(file, 30), 9) << "512-byte sectors";
    EXPECT_EQ(U32At(file, 56), 4096u) << "mini stream cutoff";
    EXPECT_EQ(file.size() % 512, 0);

    const CompoundFileInfo info = ReadCompoundFile(file);
    ASSERT_EQ(info.error, QString());
    EXPECT_EQ(info.entryNames, QStringList({"Root Entry", "Workbook"}));
    const QByteArray stream = info.streams.value("Workbook");
    EXPECT_GE(stream.size(), 4096) << "a shorter stream would have to live in the mini stream";
    EXPECT_EQ(U16At(stream, 0), 0x0809) << "the stream starts with a BOF record";
    EXPECT_EQ(U16At(stream, 4), 0x0600) << "BIFF8";
}

// Past 109 FAT sectors (about 7 MB) the FAT sectors are listed in DIFAT sectors.
TEST(XlsCompoundFile, StreamsOfEverySizeComeBackWhole)
{
    struct Case
    {
        int size;
        quint32 difatSectors;
    };
    // Each FAT sector maps 128 sectors of 512 bytes, 64 KiB in all, and the header lists 109 FAT
    // sectors. So 7,000,000 bytes needs about 107 and fits. 7,200,000 needs about 110 and takes
    // one DIFAT sector of 127 entries. 16,000,000 needs about 245 and takes two.
    const Case cases[] = {
        {1, 0}, {4096, 0}, {4097, 0}, {70000, 0}, {7000000, 0}, {7200000, 1}, {16000000, 2},
    };
    for (const Case& c : cases) {
        QByteArray stream(c.size, '\0');
        for (int i = 0; i < c.size; ++i)
            stream[i] = char((i * 131 + i / 509) & 0xFF);
        const CompoundFileInfo info = ReadCompoundFile(XlsKit::BuildCompoundFile(stream));
        ASSERT_EQ(info.error, QString()) << c.size;
        EXPECT_EQ(info.difatSectors, c.difatSectors) << c.size;
        QByteArray expected = stream;
        // Streams below the 4096-byte cutoff come back zero-padded to 4096 bytes, which keeps them
        // out of the mini stream.
        if (expected.size() < 4096)
            expected.append(QByteArray(4096 - expected.size(), '\0'));
        EXPECT_TRUE(info.streams.value("Workbook") == expected) << c.size;
    }
}

} // namespace
