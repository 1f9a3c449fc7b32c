#include "service/Pictureprefetch.h"
#include "service/Resourcepicture.h"
#include "service/Utilmodule.h"
#include "platform/PeResourceReader.h"
#include "tests/platform/PeResourceFixture.h"
#include "tests/resources/ExpectedPictures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A private copy of a built library, so that a test can take it away.
class UtilModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(BuiltLibrary("NimbraRes.dll"), library));
    }
    void Write(const QByteArray& bytes)
    {
        QFile::remove(library);
        QFile file(library);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    const QString library = dir.filePath("NimbraRes.dll");
};

TEST_F(UtilModuleTest, KeepsEachDecodedPictureByNameInAnyCase)
{
    TUtilModule module(library);
    QPixmap first = module.GetBitmap("BTN_CLOSE_NOR");
    ASSERT_FALSE(first.isNull());
    const QImage original = first.toImage();

    // With the library gone, only what was kept can still be had.
    ASSERT_TRUE(QFile::remove(library));
    first.fill(Qt::red); // the caller's bitmap is its own
    const QPixmap second = module.GetBitmap("btn_close_nor");
    EXPECT_EQ(second.toImage(), original);
    EXPECT_THROW(module.GetBitmap("BTN_MINI_NOR"), EResNotFound);
}

TEST_F(UtilModuleTest, LoadImageKeepsNothing)
{
    TUtilModule module(library);
    QPixmap background;
    module.LoadImage(background, "BG_UPDATE_FORM");
    EXPECT_EQ(background.size(), QSize(300, 387));

    ASSERT_TRUE(QFile::remove(library));
    EXPECT_THROW(module.GetBitmap("BG_UPDATE_FORM"), EResNotFound);
    EXPECT_THROW(module.LoadImage(background, "BG_UPDATE_FORM"), EResNotFound);
    EXPECT_EQ(background.size(), QSize(300, 387)) << "a failed load must leave the bitmap alone";
}

TEST_F(UtilModuleTest, AsksForTheAttachmentPicturesUnderTheirOwnSpellings)
{
    TUtilModule module(library);
    EXPECT_FALSE(module.GetBitmap("BTN_ADD_IMGAE_NOR").isNull());
    EXPECT_FALSE(module.GetBitmap("BTN_ADD_IMAGE_PRS").isNull());
    EXPECT_THROW(module.GetBitmap("BTN_ADD_IMAGE_NOR"), EResNotFound);
    EXPECT_THROW(module.GetBitmap("BTN_ADD_IMGAE_PRS"), EResNotFound);
}

TEST_F(UtilModuleTest, MissingOrBrokenLibrariesAndPicturesRaise)
{
    TUtilModule absent(dir.filePath("Absent.dll"));
    EXPECT_THROW(absent.GetBitmap("BTN_CLOSE_NOR"), EResNotFound);

    Write(QByteArray("MZ this is not a library"));
    TUtilModule garbage(library);
    EXPECT_THROW(garbage.GetBitmap("BTN_CLOSE_NOR"), EResNotFound);

    // A library that holds something other than a PNG under the name.
    Write(pefixture::Build(true, {pefixture::RcData("BTN_CLOSE_NOR", "GIF89a not a png")}));
    TUtilModule notPng(library);
    EXPECT_THROW(notPng.GetBitmap("BTN_CLOSE_NOR"), EResNotFound);
    EXPECT_THROW(notPng.GetBitmap("BTN_CLOSE_NOR"), EResNotFound) << "a failure must not be kept";
}

// Pictures decoded ahead on a thread of their own: whether the thread got to a picture first
// or the asker did, each is the picture the library holds, handed out once.
QImage DirectDecode(const QString& path, const QString& name)
{
    PeResourceReader library;
    return library.Open(path) ? ResourcePicture::Decode(library, name) : QImage();
}

TEST_F(UtilModuleTest, PrefetchHandsOutEachListedPictureOnceWhoeverDecodedIt)
{
    const QStringList names = ExpectedPictureNames();
    for (int round = 0; round < 3; ++round) {
        // Asked at once, in reverse and in another case: the asker meets pictures the thread
        // has not begun, is decoding and has done.
        PicturePrefetch prefetch(library, names);
        for (auto it = names.crbegin(); it != names.crend(); ++it) {
            const std::optional<QImage> picture = prefetch.Take(it->toLower());
            ASSERT_TRUE(picture.has_value()) << qPrintable(*it);
            EXPECT_EQ(*picture, DirectDecode(library, *it)) << qPrintable(*it);
            EXPECT_FALSE(prefetch.Take(*it).has_value()) << "handed out twice: " << qPrintable(*it);
        }
    }
    PicturePrefetch prefetch(library, {"BTN_CLOSE_NOR"});
    EXPECT_FALSE(prefetch.Take("BTN_MINI_NOR").has_value()) << "not asked for";
}

TEST_F(UtilModuleTest, PrefetchLeavesFaultsToThePictureModule)
{
    PicturePrefetch missing(library, {"BTN_NOT_THERE", "BTN_CLOSE_NOR"});
    const std::optional<QImage> none = missing.Take("BTN_NOT_THERE");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isNull());

    // The module takes what was decoded ahead for its own library, and still raises for a
    // picture the library lacks, decoded ahead or not.
    TUtilModule module(library);
    PicturePrefetch ahead(library, {"BTN_CLOSE_NOR", "BTN_NOT_THERE"});
    TUtilModule::UsePrefetch(&ahead);
    EXPECT_EQ(module.GetBitmap("BTN_CLOSE_NOR").toImage(),
              QPixmap::fromImage(DirectDecode(library, "BTN_CLOSE_NOR")).toImage());
    EXPECT_FALSE(ahead.Take("BTN_CLOSE_NOR").has_value()) << "the module took it";
    EXPECT_THROW(module.GetBitmap("BTN_NOT_THERE"), EResNotFound);

    // Pictures decoded ahead from another file are not this module's.
    TUtilModule other(dir.filePath("Absent.dll"));
    PicturePrefetch elsewhere(library, {"BTN_MINI_NOR"});
    TUtilModule::UsePrefetch(&elsewhere);
    EXPECT_THROW(other.GetBitmap("BTN_MINI_NOR"), EResNotFound);
    TUtilModule::UsePrefetch(nullptr);
}

TEST_F(UtilModuleTest, PrefetchOfAnUnreadableLibraryOrOneEndedEarlyIsSound)
{
    {
        // Ended while it works: the thread stops after its picture and is waited for.
        PicturePrefetch prefetch(library, ExpectedPictureNames());
    }
    PicturePrefetch absent(dir.filePath("Absent.dll"), {"BTN_CLOSE_NOR"});
    const std::optional<QImage> picture = absent.Take("BTN_CLOSE_NOR");
    ASSERT_TRUE(picture.has_value());
    EXPECT_TRUE(picture->isNull());
}

struct NumberCase
{
    const char16_t* number;
    int result;
    const char16_t* warning; // nullptr: no warning
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << QString::fromUtf16(c.number).toStdString() << '"'; }

const char16_t kWrongNumber[] = u"잘못된 휴대폰 번호입니다. 다시 입력하여 주십시요.";
const char16_t kDigitsOnly[] = u"숫자 입력만 해주세요.";

class CheckMobileNumberTable : public ::testing::TestWithParam<NumberCase>
{
protected:
    void SetUp() override
    {
        TUtilModule::SetWarningBoxHook([this](const QString& text) { warnings.append(text); });
    }
    void TearDown() override { TUtilModule::SetWarningBoxHook(nullptr); }
    QStringList warnings;
};

TEST_P(CheckMobileNumberTable, AnswersAndWarns)
{
    const NumberCase c = GetParam();
    TUtilModule module("NimbraRes.dll");
    EXPECT_EQ(module.CheckMobileNumber(QString::fromUtf16(c.number)), c.result);
    if (c.warning)
        EXPECT_EQ(warnings, QStringList{QString::fromUtf16(c.warning)});
    else
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('|'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckMobileNumberTable,
    ::testing::Values(
        // Every mobile prefix, ten and eleven digits; the digit count is not limited.
        NumberCase{u"0101234567", 1, nullptr}, NumberCase{u"01012345678", 1, nullptr},
        NumberCase{u"0111234567", 1, nullptr}, NumberCase{u"0161234567", 1, nullptr},
        NumberCase{u"0171234567", 1, nullptr}, NumberCase{u"0181234567", 1, nullptr},
        NumberCase{u"0191234567", 1, nullptr}, NumberCase{u"07012345678", 1, nullptr},
        NumberCase{u"01012345", 1, nullptr}, NumberCase{u"0101234567890123456789", 1, nullptr},
        // Seven characters or fewer, blanks counted: silently not a number.
        NumberCase{u"", 0, nullptr}, NumberCase{u"0101234", 0, nullptr}, NumberCase{u"010-123", 0, nullptr},
        NumberCase{u"       ", 0, nullptr}, NumberCase{u"  01012", 0, nullptr},
        // Not a mobile prefix.
        NumberCase{u"0211234567", 0, kWrongNumber}, NumberCase{u"1012345678", 0, kWrongNumber},
        NumberCase{u"        ", 0, kWrongNumber}, NumberCase{u"０１０12345678", 0, kWrongNumber},
        // Prefix fine, but not digits only.
        NumberCase{u"010-1234-5678", 0, kDigitsOnly}, NumberCase{u"070 1234 5678", 0, kDigitsOnly},
        NumberCase{u"0101234567a", 0, kDigitsOnly},
        // Blanks: spaces may lead; a trailing blank or a leading tab is not a digit.
        NumberCase{u"  01012345678", 1, nullptr}, NumberCase{u"01012345678 ", 0, kDigitsOnly},
        NumberCase{u"\t01012345678", 0, kDigitsOnly},
        // The length is the ANSI length: two Hangul syllables count four.
        NumberCase{u"0101가나", 0, kDigitsOnly}, NumberCase{u"가나다", 0, nullptr}));

TEST(CheckMobileNumber, WarnsWithoutAHookInstalled)
{
    TUtilModule::SetWarningBoxHook(nullptr);
    TUtilModule module("NimbraRes.dll");
    EXPECT_EQ(module.CheckMobileNumber("0211234567"), 0);
}

} // namespace
