/*
 * Checks each built edition resource library through PeResourceReader, one parameterised suite
 * instance per library. The raw bytes must form a PE32+ DLL with no entry point, and the RCDATA
 * names must match the 102 expected pictures, each decoding as a PNG. Further checks cover pressed
 * pictures, case-insensitive lookups, the login title's margins and whether see-through buttons
 * can be seen on their backgrounds. Two plain tests compare title-bar colours across editions and
 * feed truncated or byte-flipped copies of one library to the reader.
 */
#include "platform/PeResourceReader.h"
#include "tests/resources/ExpectedPictures.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    // Little-endian read of four bytes; at + 3 must lie inside b.
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

QImage picture(const PeResourceReader& reader, const QString& name)
{
    QByteArray png;
    // A missing name gives a null QImage, which the tests check with isNull, as they do for bytes
    // that do not decode as PNG.
    if (!reader.FindRcData(name, &png))
        return QImage();
    return QImage::fromData(png, "PNG");
}

class EditionLibrary : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        // Every test of the suite starts from a reader opened on its parameter's library; a
        // failing ASSERT here skips the test body.
        ASSERT_TRUE(reader.Open(BuiltLibrary(GetParam()))) << qPrintable(reader.ErrorString());
    }
    PeResourceReader reader;
};

TEST_P(EditionLibrary, IsAResourceOnlyPe32PlusDll)
{
    const QByteArray file = readFile(BuiltLibrary(GetParam()));
    // Offset 0x3C of the DOS header holds the file offset of the "PE\0\0" signature.
    const quint32 pe = u32(file, 0x3C);
    ASSERT_EQ(file.mid(pe, 4), QByteArray("PE\0\0", 4));
    // The COFF file header follows the 4-byte signature, and its Characteristics field sits 18
    // bytes into it; 0x2000 is the DLL flag.
    const quint16 characteristics = quint16(u32(file, pe + 4 + 18) & 0xFFFF);
    EXPECT_TRUE(characteristics & 0x2000) << "not marked as a DLL";
    // The optional header starts 24 bytes after the signature; its magic 0x20B means PE32+, and
    // AddressOfEntryPoint lies 16 bytes into it.
    EXPECT_EQ(u32(file, pe + 24) & 0xFFFF, 0x20Bu) << "not PE32+";
    EXPECT_EQ(u32(file, pe + 24 + 16), 0u) << "has an entry point";
}

TEST_P(EditionLibrary, HoldsEveryPictureAsADecodablePng)
{
    const QStringList expected = ExpectedPictureNames();
    ASSERT_EQ(expected.size(), 102);
    const QStringList names = reader.RcDataNames();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), QSet<QString>(expected.begin(), expected.end()));
    // The set comparison hides repeated names, so the list's size is compared as well.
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
        // QImage equality compares pixels, so a pressed picture that copies its normal one fails.
        EXPECT_NE(a, b) << qPrintable(pressed) << " is not visibly pressed";
    }
}

TEST_P(EditionLibrary, LooksNamesUpInAnyCase)
{
    QByteArray upper, lower, mixed;
    // All three spellings must find the resource, and they must give identical bytes.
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

// The title's two lines lie inside the picture with room to spare: a line the picture's edge
// cut would leave ink on that edge.
TEST_P(EditionLibrary, LoginTitleIsDrawnWholeInsideItsPicture)
{
    const QImage title = picture(reader, "BG_LOGIN_TITLE");
    ASSERT_EQ(title.size(), QSize(420, 90));
    // A null QRect grows with each pixel of nonzero alpha into the bounding box of all the ink.
    QRect ink;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            if (qAlpha(title.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // For the 420 by 90 picture this leaves x 2 to 417 and y 2 to 87; ink in the outer two-pixel
    // frame fails.
    EXPECT_TRUE(title.rect().adjusted(2, 2, -2, -2).contains(ink))
        << "ink from (" << ink.left() << ", " << ink.top() << ") to (" << ink.right() << ", " << ink.bottom() << ")";
}

// WCAG contrast ratio of two colours.
double Contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        // Turns an sRGB component from 0 to 1 into linear light before weighting the three
        // channels into relative luminance.
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Ranges from 1 for equal colours to 21; white against black gives 1.05 / 0.05.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of a picture drawn over its background that stand out plainly from that
// background (contrast 2:1 or more; white on white is 1:1, white on the lightest edition
// bar about 2.4:1).
int PixelsStandingOut(const QImage& picture, const QImage& background)
{
    // The premultiplied copy lets drawImage blend the picture over the background; fully
    // transparent pixels leave the copy unchanged, give a ratio of 1 and are not counted.
    QImage drawn = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter(&drawn).drawImage(0, 0, picture);
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            count += Contrast(drawn.pixelColor(x, y), background.pixelColor(x, y)) >= 2.0;
    return count;
}

// Every picture that lets its background show through, on each background the windows lay
// it on, in every edition: its glyph or label must be seen there.
TEST_P(EditionLibrary, SeeThroughPicturesStandOutOnTheirBackgrounds)
{
    struct Place
    {
        const char* picture;
        const char* background;  // a picture of the library; nullptr: a plain colour
        QColor colour;
        QPoint at;  // where the picture lies on the background picture
        const char* where;
    };
    const QColor white(Qt::white), panelGrey(235, 235, 235);
    const Place places[] = {
        {"BTN_CLOSE", nullptr, white, {}, "special-character picker, hand-entry window"},
        {"BTN_CLOSE", "BG_MAIN_TOP_MAIN", {}, {884, 7}, "main window's title bar"},
        {"BTN_CLOSE", "BG_MAIN_TOP", {}, {732, 6}, "login window's title bar"},
        {"BTN_MINI", "BG_MAIN_TOP_MAIN", {}, {852, 7}, "main window's title bar"},
        {"BTN_MINI", "BG_MAIN_TOP", {}, {700, 6}, "login window's title bar"},
        {"BTN_REFRESH", "BG_MAIN_BOTTOM_MAIN", {}, {700, 4}, "main window's bottom bar"},
        {"BTN_LOGOUT", "BG_MAIN_BOTTOM_MAIN", {}, {730, 4}, "main window's bottom bar"},
        {"BTN_CHARGE_FEE", "BG_MAIN_BOTTOM_MAIN", {}, {808, 4}, "main window's bottom bar"},
        {"BTN_S_REFRESH", nullptr, panelGrey, {}, "compose column"},
    };
    for (const Place& place : places) {
        for (const char* suffix : {"_NOR", "_PRS"}) {
            const QString name = QLatin1String(place.picture) + QLatin1String(suffix);
            const QImage image = picture(reader, name);
            ASSERT_FALSE(image.isNull()) << qPrintable(name);
            // The background is always exactly the picture's size, so both images are compared
            // pixel for pixel from the same origin.
            QImage background(image.size(), QImage::Format_ARGB32_Premultiplied);
            if (place.background) {
                const QImage full = picture(reader, place.background);
                // The crop must lie wholly inside the background picture; otherwise copy would pad
                // it with pixels that are not part of that picture.
                ASSERT_TRUE(QRect(QPoint(), full.size()).contains(QRect(place.at, image.size())))
                    << qPrintable(name) << " " << place.background;
                background = full.copy(QRect(place.at, image.size())).convertToFormat(background.format());
            } else {
                background.fill(place.colour);
            }
            // Even the thinnest glyph, the minimise bar, has a dozen such pixels; white on
            // white has none.
            EXPECT_GE(PixelsStandingOut(image, background), 10) << qPrintable(name) << " on the " << place.where;
        }
    }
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
        // The centre pixel of each edition's title bar; as many distinct colours as libraries
        // means no two editions share one.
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

    // Cuts inside the 64-byte DOS header (before and after the four bytes at 0x3C), just past it,
    // inside the following headers, halfway, and one byte short of the end.
    const qsizetype cuts[] = {0, 2, 63, 64, 0x80, 0x180, 0x400, full.size() / 2, full.size() - 1};
    for (qsizetype cut : cuts) {
        PeResourceReader reader;
        // Refusing a cut copy passes; a copy that opens must give the intact bytes for
        // BTN_CLOSE_NOR or none at all.
        if (!reader.OpenData(full.left(cut)))
            continue;
        QByteArray bytes;
        if (reader.FindRcData("BTN_CLOSE_NOR", &bytes))
            EXPECT_EQ(bytes, closeBytes) << "cut at " << cut;
        EXPECT_LE(reader.RcDataNames().size(), 102);
    }
    // Inverts every seventh byte of the first 1 KiB, where the headers lie; only opening and
    // listing are exercised, so the loop passes as long as neither call crashes.
    for (qsizetype at = 0; at < 0x400; at += 7) {
        QByteArray damaged = full;
        damaged[at] = char(~damaged[at]);
        PeResourceReader reader;
        if (reader.OpenData(damaged))
            reader.RcDataNames();
    }
}

} // namespace
