// The compound file side of the .xls reader: streams in regular sectors and in the mini
// stream, both sector sizes, the DIFAT of large files, and which stream a name finds.
#include "tests/xls/CompoundFileBuilder.h"

#include "xls/XlsCompoundFile.h"
#include "xls/XlsCompoundFileReader.h"

#include <gtest/gtest.h>

namespace
{

QByteArray Pattern(int size, int seed)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 509 + seed) & 0xFF);
    return data;
}

QByteArray ReadBack(const QByteArray& file, const QString& name)
{
    XlsKit::CompoundFileReader reader;
    QString error;
    QByteArray stream;
    EXPECT_TRUE(reader.Open(file, &error)) << error.toStdString();
    EXPECT_TRUE(reader.ReadStream(name, &stream, &error)) << error.toStdString();
    return stream;
}

// Short streams live in 64-byte mini sectors inside the root's stream; from the cutoff on they
// take regular sectors. A short stream before the workbook moves it off mini sector 0.
TEST(XlsCompoundFileReader, StreamsOnBothSidesOfTheCutoffComeBackWhole)
{
    for (int shift : {9, 12}) {
        for (int size : {1, 63, 64, 65, 1000, 4095, 4096, 4097, 70000}) {
            SCOPED_TRACE("sector shift " + std::to_string(shift) + ", " + std::to_string(size) + " bytes");
            const QByteArray workbook = Pattern(size, shift);
            const QByteArray summary = Pattern(200, 7);
            const TestCompound file = BuildTestCompound(
                {{QStringLiteral("\005SummaryInformation"), summary, {}}, {QStringLiteral("Workbook"), workbook, {}}},
                shift);
            EXPECT_TRUE(ReadBack(file.file, QStringLiteral("Workbook")) == workbook);
            EXPECT_TRUE(ReadBack(file.file, QStringLiteral("\005SummaryInformation")) == summary);
        }
    }
}

// Our writer's files: past 109 FAT sectors (about 7 MB) the FAT is listed in DIFAT sectors.
TEST(XlsCompoundFileReader, WriterFilesWithAndWithoutDifatSectors)
{
    for (int size : {1, 4097, 7200000, 16000000}) {
        SCOPED_TRACE(size);
        const QByteArray stream = Pattern(size, 3);
        QByteArray expected = stream;
        if (expected.size() < 4096)
            expected.append(QByteArray(4096 - expected.size(), '\0'));
        EXPECT_TRUE(ReadBack(XlsKit::BuildCompoundFile(stream), QStringLiteral("Workbook")) == expected);
    }
}

// Only streams of the root storage count: an embedded workbook inside an object's storage is
// not the file's workbook. Names compare without regard to case.
TEST(XlsCompoundFileReader, StreamsAreFoundByNameInTheRootOnly)
{
    const TestCompound file = BuildTestCompound({
        {QStringLiteral("Workbook"), Pattern(300, 1), QStringLiteral("MBD0001A2B3")},
        {QStringLiteral("Book"), Pattern(5000, 2), {}},
        {QStringLiteral("Ole"), Pattern(20, 3), {}},
    });
    XlsKit::CompoundFileReader reader;
    QString error;
    ASSERT_TRUE(reader.Open(file.file, &error)) << error.toStdString();
    EXPECT_FALSE(reader.HasStream(QStringLiteral("Workbook")));
    EXPECT_TRUE(reader.HasStream(QStringLiteral("Book")));
    EXPECT_TRUE(reader.HasStream(QStringLiteral("BOOK")));
    EXPECT_FALSE(reader.HasStream(QStringLiteral("MBD0001A2B3"))) << "a storage is no stream";
    QByteArray stream;
    EXPECT_FALSE(reader.ReadStream(QStringLiteral("Workbook"), &stream, &error));
    EXPECT_EQ(error, QStringLiteral("The file holds no stream \"Workbook\""));
    EXPECT_TRUE(reader.ReadStream(QStringLiteral("book"), &stream, &error));
    EXPECT_TRUE(stream == Pattern(5000, 2));
}

} // namespace
