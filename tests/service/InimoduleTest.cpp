/*
 * Exercises TIniMod over an IniStore whose file is Quilpost.ini in a temporary folder. Each test
 * builds the pair through Make, then checks values in memory and, through OnDisk and WriteDisk,
 * the raw bytes of the file: defaults with no file, the saved id's round trip and damaged forms,
 * immediate owner-only writes, a CP949 file with CRLF ends rewritten in UTF-8, refused line
 * breaks, and a failed write.
 */
#include "service/Inimodule.h"
#include "platform/AnsiCodec.h"
#include "service/Inistore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class Settings : public ::testing::Test
{
protected:
    // dir is declared before path because path's initializer calls dir.filePath, and members are
    // built in declaration order.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Quilpost.ini"));
    IniStore store;

    // Repoints the shared store at path on each call; DamagedSavedIdReadsEmpty relies on a second
    // Make seeing the file rewritten in between.
    TIniMod Make()
    {
        store.SetFileName(path);
        return TIniMod(&store, path);
    }
    QByteArray OnDisk() const
    {
        // Open is not checked, so a missing file reads as an empty array.
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void WriteDisk(const QByteArray& bytes) const
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
};

TEST_F(Settings, FirstStartReadsDefaults)
{
    TIniMod ini = Make();
    EXPECT_EQ(ini.LoadId(), QString());
    EXPECT_EQ(ini.ReadPreference(QStringLiteral("autologout"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    // Reading alone never creates the file.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Settings, SavedIdRoundTripsThroughTheFile)
{
    // Plain ASCII, Hangul with digits, punctuation, and a sixteen-character id.
    const QString ids[] = {QStringLiteral("kim"), QStringLiteral("홍길동2024"), QStringLiteral("a.b-c_d@e"),
                           QStringLiteral("exactly16chars!!")};
    for (const QString& id : ids) {
        {
            TIniMod ini = Make();
            ASSERT_TRUE(ini.SaveId(id));
        }
        // A fresh store reads the file again, as at the next start.
        IniStore fresh;
        fresh.SetFileName(path);
        TIniMod again(&fresh, path);
        EXPECT_EQ(again.LoadId(), id);
    }
    // The stored text is Base64 ending in "=", and the first "=" of the line splits it.
    EXPECT_TRUE(OnDisk().contains("[account]\nsaved_id="));
    EXPECT_TRUE(OnDisk().trimmed().endsWith("="));
}

TEST_F(Settings, IdOutsideTheCodePageComesBackWithQuestionMarks)
{
    TIniMod ini = Make();
    ini.SaveId(QStringLiteral("user😀"));
    // The emoji, outside the code page, comes back as a single question mark.
    EXPECT_EQ(ini.LoadId(), QStringLiteral("user?"));
}

TEST_F(Settings, DamagedSavedIdReadsEmpty)
{
    // Well-formed Base64 not written by SaveId, then text that is not Base64 at all; both read as
    // no id.
    WriteDisk("[account]\r\nsaved_id=bm90IGEgY2lwaGVydGV4dA==\r\n");
    EXPECT_EQ(Make().LoadId(), QString());
    WriteDisk("[account]\r\nsaved_id=%%%\r\n");
    EXPECT_EQ(Make().LoadId(), QString());
}

TEST_F(Settings, WriteReachesTheDiskAtOnce)
{
    TIniMod ini = Make();
    ASSERT_TRUE(ini.WritePreference(QStringLiteral("autologout"), QStringLiteral("30")));
    EXPECT_TRUE(OnDisk().contains("[Preference]\nautologout=30\n"));
    ASSERT_TRUE(ini.WritePreference(QStringLiteral("autologout"), QStringLiteral("45")));
    EXPECT_FALSE(OnDisk().contains("autologout=30"));
    // The rewrite replaces the old line and leaves no other file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Quilpost.ini")});
}

TEST_F(Settings, FileIsTheUsersAloneAlsoWhenAnEarlierRunLeftItReadable)
{
    const auto mode = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    TIniMod ini = Make();
    ASSERT_TRUE(ini.WritePreference(QStringLiteral("autologout"), QStringLiteral("30")));
    EXPECT_EQ(mode(), 0600);

    // A mode left world-readable by an earlier run is put back to 0600 by the next save.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_TRUE(ini.SaveId(QStringLiteral("kim")));
    EXPECT_EQ(mode(), 0600);
}

TEST_F(Settings, PresentEmptyValueIsAValue)
{
    TIniMod ini = Make();
    ini.WritePreference(QStringLiteral("HideEventViewOneDay"), QString());
    // A key present with an empty value returns empty, not the default.
    EXPECT_EQ(ini.ReadPreference(QStringLiteral("HideEventViewOneDay"), QStringLiteral("dflt")), QString());
}

TEST_F(Settings, ReadsAFileWrittenByWindowsInCp949)
{
    // A Windows-style file: CRLF line ends and a path encoded through AnsiCodec.
    QByteArray windows = "[account]\r\nsaved_id=\r\n[Preference]\r\n";
    windows += "ExcelPath=" + AnsiCodec::ToAnsi(QStringLiteral("C:\\문서\\엑셀")) + "\r\n";
    windows += "select_splitmode=1\r\nMaxDentDate=2024-01-02 03:04:05\r\n";
    WriteDisk(windows);
    TIniMod ini = Make();
    EXPECT_EQ(ini.ReadPreference(QStringLiteral("ExcelPath"), QString()), QStringLiteral("C:\\문서\\엑셀"));
    EXPECT_EQ(ini.ReadPreference(QStringLiteral("select_splitmode"), QString()), QStringLiteral("1"));
    // Keys compare without regard to case, as the Windows INI functions did.
    EXPECT_EQ(ini.ReadPreference(QStringLiteral("maxdentdate"), QString()), QStringLiteral("2024-01-02 03:04:05"));
    // Rewritten in UTF-8, with every value kept.
    ini.WritePreference(QStringLiteral("lat"), QStringLiteral("37.5"));
    // After one write the whole file, the untouched path included, is UTF-8.
    EXPECT_TRUE(OnDisk().contains(QStringLiteral("ExcelPath=C:\\문서\\엑셀").toUtf8()));
    EXPECT_TRUE(OnDisk().contains("select_splitmode=1"));
}

TEST_F(Settings, RefusesValuesThatWouldAddLines)
{
    TIniMod ini = Make();
    ini.WritePreference(QStringLiteral("dropfilename"), QStringLiteral("/tmp/a.xls"));
    // A line feed or carriage return is refused, so a value cannot add a section or key; the
    // earlier value stays in memory and on disk.
    EXPECT_FALSE(ini.WritePreference(QStringLiteral("dropfilename"), QStringLiteral("x\n[account]\nsaved_id=evil")));
    EXPECT_FALSE(ini.WritePreference(QStringLiteral("dropfilename"), QStringLiteral("x\ry")));
    EXPECT_EQ(ini.ReadPreference(QStringLiteral("dropfilename"), QString()), QStringLiteral("/tmp/a.xls"));
    EXPECT_FALSE(OnDisk().contains("evil"));
}

TEST_F(Settings, FailedWriteKeepsTheValueInMemory)
{
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/Quilpost.ini"));
    IniStore s;
    s.SetFileName(missing);
    TIniMod ini(&s, missing);
    // The folder does not exist, so the write fails, yet the value is kept and read back.
    EXPECT_FALSE(ini.WritePreference(QStringLiteral("autologout"), QStringLiteral("15")));
    EXPECT_EQ(ini.ReadPreference(QStringLiteral("autologout"), QString()), QStringLiteral("15"));
}

} // namespace
