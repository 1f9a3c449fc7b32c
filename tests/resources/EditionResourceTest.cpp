#include "ExpectedPictures.h"
#include "PeResourceReader.h"

#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

QImage picture(const PeResourceReader& reader, const QString& name)
{
    QByteArray png;
    if (!reader.FindRcData(name, &png))
        return QImage();
    return QImage::fromData(png, "PNG");
}

class EditionLibrary : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(reader.Open(BuiltLibrary(GetParam()))) << qPrintable(reader.ErrorString());
    }
    PeResourceReader reader;
};

TEST_P(EditionLibrary, IsAResourceOnlyPe32PlusDll)
{
    const QByteArray file = readFile(BuiltLibrary(GetParam()));
    const quint32 pe = u32(file, 0x3C);
    ASSERT_EQ(file.mid(pe, 4), QByteArray("PE\0\0", 4));
    const quint16 characteristics = quint16(u32(file, pe + 4 + 18) & 0xFFFF);
    EXPECT_TRUE(characteristics & 0x2000) << "not marked as a DLL";
    EXPECT_EQ(u32(file, pe + 24) & 0xFFFF, 0x20Bu) << "not PE32+";
    EXPECT_EQ(u32(file, pe + 24 + 16), 0u) << "has an entry point";
}

TEST_P(EditionLibrary, HoldsEveryPictureAsADecodablePng)
{
    const QStringList expected = ExpectedPictureNames();
    ASSERT_EQ(expected.size(), 102);
    const QStringList names = reader.RcDataNames();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), QSet<QString>(expected.begin(), expected.end()));
    EXPECT_EQ(names.size(), expected.size()) << "duplicate names";
    for (const QString& name : expected) {
        const QImage image = picture(reader, name);
        EXPECT_FALSE(image.isNull()) << qPrintable(name);
    }
    EXPECT_EQ(picture(reader, "BG_UPDATE_FORM").size(), QSize(300, 387));
    EXPECT_EQ(picture(reader, "BG_MAIN_TOP_MAIN").width(), 920);
}

TEST_P(EditionLibrary, PressedPicturesMatchInSizeAndLookDifferent)
{
    for (const auto& [normal, pressed] : ExpectedPicturePairs()) {
        const QImage a = picture(reader, normal);
        const QImage b = picture(reader, pressed);
        ASSERT_FALSE(a.isNull() || b.isNull()) << qPrintable(normal);
        EXPECT_EQ(a.size(), b.size()) << qPrintable(normal);
        EXPECT_NE(a, b) << qPrintable(pressed) << " is not visibly pressed";
    }
}

TEST_P(EditionLibrary, LooksNamesUpInAnyCase)
{
    QByteArray upper, lower, mixed;
    ASSERT_TRUE(reader.FindRcData("BTN_CLOSE_NOR", &upper));
    ASSERT_TRUE(reader.FindRcData("btn_close_nor", &lower));
    ASSERT_TRUE(reader.FindRcData("Btn_Close_Nor", &mixed));
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(upper, mixed);
    // The attachment button keeps its two spellings; the "corrected" names do not exist.
    EXPECT_TRUE(reader.HasRcData("bTN_ADD_IMGAE_NOR"));
    EXPECT_TRUE(reader.HasRcData("btn_add_image_prs"));
    EXPECT_FALSE(reader.HasRcData("BTN_ADD_IMAGE_NOR"));
    EXPECT_FALSE(reader.HasRcData("BTN_ADD_IMGAE_PRS"));
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionLibrary, ::testing::ValuesIn(EditionLibraries()),
                         [](const auto& info) { return info.param.chopped(4).toStdString(); });

TEST(EditionLibraries, EachEditionHasItsOwnColours)
{
    QSet<QRgb> barColours;
    for (const QString& library : EditionLibraries()) {
        PeResourceReader reader;
        ASSERT_TRUE(reader.Open(BuiltLibrary(library)));
        const QImage bar = picture(reader, "BG_MAIN_TOP_MAIN");
        ASSERT_FALSE(bar.isNull());
        barColours.insert(bar.pixel(bar.width() / 2, bar.height() / 2));
    }
    EXPECT_EQ(barColours.size(), EditionLibraries().size());
}

// A damaged copy of a real library is refused or read correctly, never misread.
TEST(EditionLibraries, DamagedCopiesAreRefusedCleanly)
{
    const QByteArray full = readFile(BuiltLibrary("QuillonRes.dll"));
    ASSERT_GT(full.size(), 4096);
    PeResourceReader intact;
    ASSERT_TRUE(intact.OpenData(full));
    QByteArray closeBytes;
    ASSERT_TRUE(intact.FindRcData("BTN_CLOSE_NOR", &closeBytes));

    const qsizetype cuts[] = {0, 2, 63, 64, 0x80, 0x180, 0x400, full.size() / 2, full.size() - 1};
    for (qsizetype cut : cuts) {
        PeResourceReader reader;
        if (!reader.OpenData(full.left(cut)))
            continue;
        QByteArray bytes;
        if (reader.FindRcData("BTN_CLOSE_NOR", &bytes))
            EXPECT_EQ(bytes, closeBytes) << "cut at " << cut;
        EXPECT_LE(reader.RcDataNames().size(), 102);
    }
    for (qsizetype at = 0; at < 0x400; at += 7) {
        QByteArray damaged = full;
        damaged[at] = char(~damaged[at]);
        PeResourceReader reader;
        if (reader.OpenData(damaged))
            reader.RcDataNames();
    }
}

} // namespace
