/*
 * Exercises PeResourceReader against files from pefixture::Build in both PE32 and PE32+ forms. It
 * covers case-insensitive RCDATA lookup by name, taking the first language, ignoring other types
 * and numbered entries, opening from disk, and a file whose resource directory is zeroed. It also
 * checks every truncated prefix, where a resource that is found must have its exact bytes, and
 * single-field damage cases. In each damage case the lookup of BTN_CLOSE_NOR must fail without
 * writing the output buffer, and a file refused at open must report a reason.
 */
#include "platform/PeResourceReader.h"
#include "tests/platform/PeResourceFixture.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace pefixture;

namespace {

// Distinct payloads, so a wrong resource or an offset error shows as a mismatch, and kMini can be
// located by indexOf in the built file.
const QByteArray kClose = "close picture bytes";
const QByteArray kMini = "minimise";

// Five resources: three named RCDATA (one with two languages), a named bitmap and a numbered
// RCDATA, giving types 10 and 2.
QList<Resource> sampleResources()
{
    Resource twoLanguages = RcData(QStringLiteral("BG_TWO_LANG"), "first language");
    twoLanguages.languages.append("second language");
    Resource bitmap = RcData(QStringLiteral("ONLY_A_BITMAP"), "bitmap");
    bitmap.type = 2; // RT_BITMAP: not RCDATA
    Resource numbered;
    numbered.id = 7;
    numbered.languages = {"by number"};
    return {RcData(QStringLiteral("BTN_CLOSE_NOR"), kClose), RcData(QStringLiteral("BTN_MINI_NOR"), kMini),
            twoLanguages, bitmap, numbered};
}

// The parameter selects PE32+ when true.
class PeResourceReaderFormats : public ::testing::TestWithParam<bool> {};

TEST_P(PeResourceReaderFormats, FindsRcDataByNameInAnyCase)
{
    PeResourceReader reader;
    ASSERT_TRUE(reader.OpenData(Build(GetParam(), sampleResources()))) << qPrintable(reader.ErrorString());
    for (const char* name : {"BTN_CLOSE_NOR", "btn_close_nor", "Btn_Close_Nor"}) {
        QByteArray bytes;
        ASSERT_TRUE(reader.FindRcData(QString::fromLatin1(name), &bytes)) << name;
        EXPECT_EQ(bytes, kClose) << name;
    }
    QByteArray bytes;
    ASSERT_TRUE(reader.FindRcData(QStringLiteral("btn_mini_nor"), &bytes));
    EXPECT_EQ(bytes, kMini);
    // Only the three named RCDATA resources appear, in the order they were given to Build; the
    // bitmap and the numbered one are left out.
    EXPECT_EQ(reader.RcDataNames(),
              QStringList({QStringLiteral("BTN_CLOSE_NOR"), QStringLiteral("BTN_MINI_NOR"), QStringLiteral("BG_TWO_LANG")}));
}

// The builder gives the two languages ids 0x409 and 0x40A, so the first is the one listed first.
TEST_P(PeResourceReaderFormats, TakesTheFirstLanguage)
{
    PeResourceReader reader;
    ASSERT_TRUE(reader.OpenData(Build(GetParam(), sampleResources())));
    QByteArray bytes;
    ASSERT_TRUE(reader.FindRcData(QStringLiteral("bg_two_lang"), &bytes));
    EXPECT_EQ(bytes, QByteArray("first language"));
}

// Starting from "untouched" shows that a failed lookup leaves the output buffer as it was.
TEST_P(PeResourceReaderFormats, IgnoresOtherTypesAndNumberedEntries)
{
    PeResourceReader reader;
    ASSERT_TRUE(reader.OpenData(Build(GetParam(), sampleResources())));
    QByteArray bytes("untouched");
    EXPECT_FALSE(reader.FindRcData(QStringLiteral("ONLY_A_BITMAP"), &bytes));
    EXPECT_FALSE(reader.FindRcData(QStringLiteral("7"), &bytes));
    EXPECT_FALSE(reader.FindRcData(QStringLiteral("#7"), &bytes));
    // Prefixes and trailing spaces do not match, so the name comparison is whole and untrimmed.
    EXPECT_FALSE(reader.FindRcData(QStringLiteral("BTN_CLOSE"), &bytes));
    EXPECT_FALSE(reader.FindRcData(QStringLiteral("BTN_CLOSE_NOR "), &bytes));
    EXPECT_EQ(bytes, QByteArray("untouched"));
}

// The names the test output shows for the two parameter values.
INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, PeResourceReaderFormats, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pe32Plus" : "Pe32"; });

// Writes a PE32+ file to a temporary directory so Open reads through the file system, not through
// OpenData.
TEST(PeResourceReader, OpensFilesAndRefusesMissingOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Lib.dll"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Build(true, sampleResources()));
    file.close();

    PeResourceReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_TRUE(reader.HasRcData(QStringLiteral("BTN_CLOSE_NOR")));

    PeResourceReader missing;
    // A failed open must leave an error text and a reader that finds nothing.
    EXPECT_FALSE(missing.Open(dir.filePath(QStringLiteral("Absent.dll"))));
    EXPECT_FALSE(missing.ErrorString().isEmpty());
    EXPECT_FALSE(missing.HasRcData(QStringLiteral("BTN_CLOSE_NOR")));
}

// With the resource directory address set to 0, the headers still pass but the reader holds no
// names.
TEST(PeResourceReader, APeFileWithoutResourcesHoldsNothing)
{
    Layout layout;
    QByteArray file = Build(false, sampleResources(), &layout);
    put32(file, layout.resourceDirEntry, 0);
    PeResourceReader reader;
    ASSERT_TRUE(reader.OpenData(file));
    EXPECT_FALSE(reader.HasRcData(QStringLiteral("BTN_CLOSE_NOR")));
    EXPECT_TRUE(reader.RcDataNames().isEmpty());
}

// Every prefix of a valid file is refused or read correctly; never a wrong answer.
TEST(PeResourceReader, TruncatedFilesAreRefusedCleanly)
{
    for (bool plus : {false, true}) {
        const QByteArray full = Build(plus, sampleResources());
        // Every prefix from 0 bytes up to one short of the full file; a prefix that opens may lack
        // resources but must never return wrong bytes.
        for (qsizetype length = 0; length < full.size(); ++length) {
            PeResourceReader reader;
            if (!reader.OpenData(full.left(length)))
                continue;
            QByteArray bytes;
            if (reader.FindRcData(QStringLiteral("BTN_CLOSE_NOR"), &bytes))
                EXPECT_EQ(bytes, kClose) << "length " << length;
            if (reader.FindRcData(QStringLiteral("BTN_MINI_NOR"), &bytes))
                EXPECT_EQ(bytes, kMini) << "length " << length;
        }
        // Cut inside the last picture's data: that picture is gone.
        const qsizetype end = full.indexOf(kMini) + kMini.size();
        PeResourceReader reader;
        // Removing one byte of kMini still leaves valid headers, but the section's raw size now
        // runs past the end; the file opens and the picture whose data is incomplete is absent.
        ASSERT_TRUE(reader.OpenData(full.left(end - 1)));
        EXPECT_FALSE(reader.HasRcData(QStringLiteral("BTN_MINI_NOR")));
    }
}

// One damage case: its name, whether OpenData should still succeed, and an edit applied through
// the Layout offsets.
struct Damage
{
    const char* what;
    // False when the edit breaks a header the reader checks at open; true when only the resource
    // directory is damaged.
    bool opens; // whether the headers still pass
    std::function<void(QByteArray&, const Layout&)> apply;
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class PeResourceReaderDamage : public ::testing::TestWithParam<Damage> {};

// Each case runs on both formats, since header offsets differ between PE32 and PE32+.
TEST_P(PeResourceReaderDamage, IsRefusedWithoutReadingOutside)
{
    for (bool plus : {false, true}) {
        Layout layout;
        QByteArray file = Build(plus, sampleResources(), &layout);
        GetParam().apply(file, layout);
        PeResourceReader reader;
        EXPECT_EQ(reader.OpenData(file), GetParam().opens) << (plus ? "PE32+" : "PE32");
        QByteArray bytes("untouched");
        EXPECT_FALSE(reader.FindRcData(QStringLiteral("BTN_CLOSE_NOR"), &bytes));
        EXPECT_EQ(bytes, QByteArray("untouched"));
        // A reason is required only for refused files; for files that open, the failed lookup
        // alone is checked.
        if (!GetParam().opens)
            EXPECT_FALSE(reader.ErrorString().isEmpty());
    }
}

// The first resource's entries (BTN_CLOSE_NOR) are damaged unless said otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeResourceReaderDamage,
    ::testing::Values(
        Damage{"NoMz", false, [](QByteArray& f, const Layout&) { f[0] = 'X'; }},
        Damage{"PeOffsetPastEnd", false, [](QByteArray& f, const Layout&) { put32(f, 0x3C, 0xFFFFFFF0u); }},
        Damage{"NoPeSignature", false, [](QByteArray& f, const Layout& l) { f[l.peOffset + 1] = 'F'; }},
        Damage{"UnknownMagic", false, [](QByteArray& f, const Layout& l) { put16(f, l.optional, 0x107); }},
        Damage{"TooManySections", false, [](QByteArray& f, const Layout& l) { put16(f, l.coff + 2, 0xFFFF); }},
        Damage{"OptionalHeaderTooShort", false, [](QByteArray& f, const Layout& l) { put16(f, l.coff + 16, 8); }},
        Damage{"ResourcesOutsideSections", false,
               [](QByteArray& f, const Layout& l) { put32(f, l.resourceDirEntry, 0x7FFFFFF0u); }},
        Damage{"SectionDataPastEnd", false,
               [](QByteArray& f, const Layout& l) { put32(f, l.sectionTable + 20, 0xFFFFFE00u); }},
        Damage{"RootCountHuge", true, [](QByteArray& f, const Layout& l) { put16(f, l.rsrc + 14, 0xFFFF); }},
        Damage{"TypeDirectoryPastSection", true,
               [](QByteArray& f, const Layout& l) { put32(f, l.rsrc + 16 + 4, 0x80000000u | 0x7FFFFFF0u); }},
        Damage{"NameCountHuge", true,
               [](QByteArray& f, const Layout& l) { put16(f, l.rsrc + l.typeDirs[0] + 12, 0xFFFF); }},
        Damage{"NameOffsetPastSection", true,
               [](QByteArray& f, const Layout& l) { put32(f, l.rsrc + l.typeDirs[0] + 16, 0x80000000u | 0x7FFFFF00u); }},
        Damage{"NameLengthHuge", true,
               [](QByteArray& f, const Layout& l) { put16(f, l.rsrc + l.strings[0], 0xFFFF); }},
        Damage{"LanguageIsADirectoryLoop", true,
               [](QByteArray& f, const Layout& l) { put32(f, l.rsrc + l.nameDirs[0] + 16 + 4, 0x80000000u); }},
        Damage{"NoLanguage", true, [](QByteArray& f, const Layout& l) { put16(f, l.rsrc + l.nameDirs[0] + 14, 0); }},
        Damage{"DataEntryPastSection", true,
               [](QByteArray& f, const Layout& l) { put32(f, l.rsrc + l.nameDirs[0] + 16 + 4, 0x7FFFFFF0u); }},
        Damage{"DataSizeHuge", true,
               [](QByteArray& f, const Layout& l) { put32(f, l.rsrc + l.dataEntries[0] + 4, 0xFFFFFFFFu); }},
        Damage{"DataRvaWraps", true,
               [](QByteArray& f, const Layout& l) { put32(f, l.rsrc + l.dataEntries[0], 0xFFFFFFF0u); }},
        Damage{"DataRvaBeforeSection", true,
               [](QByteArray& f, const Layout& l) { put32(f, l.rsrc + l.dataEntries[0], 0x10); }}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
