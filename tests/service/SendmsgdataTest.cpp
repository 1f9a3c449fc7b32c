/*
 * Checks how a send job and its recipient arrays become the encrypted send file.
 * SendFile::ComposeJson builds the JSON text: recipient arrays first, then the header that
 * MakeJsonHeader also returns. SendFile::Write encrypts that text with a caller key and IV into
 * Base64 and records the path in job.msgfile, while Remove, FileName, IsSendFileName and
 * SweepLeftovers handle the files by name. Tests read each written file back through
 * DecryptTextWithKey with the same key and IV, so Write and that helper must agree on both. The
 * ScratchDocuments fixture redirects HOME so the default folder is a scratch Documents folder.
 */
#include "service/Sendmsgdata.h"

#include "service/Systemutil.h"
#include "service/Textcipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Write and DecryptTextWithKey both use only the leading 16 bytes, so this 19-byte key still
// round-trips; the failure test trims it to 15 to fall below that.
const QByteArray kKey = "0123456789abcdefXYZ"; // only the first 16 bytes count
const QByteArray kIv = "fedcba9876543210";
// The header places this between its groups of three fields; the last group, splitcheck to
// allowphone, holds four fields and is not followed by it.
const QByteArray kGroup = ",\t\t\t\t\t\t   ";

// Returns empty when the file can't be opened, so a missing file reads the same as an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray decryptFile(const QString& path)
{
    QByteArray plain;
    // A result other than 1 records a test failure without stopping, and whatever plain then holds
    // is returned.
    EXPECT_EQ(DecryptTextWithKey(kKey, kIv, readFile(path), plain), 1);
    return plain;
}

// The service reads raw line feeds inside strings; a strict parser needs them escaped.
QJsonObject parseLenient(QByteArray json)
{
    // Only raw line-feed bytes are replaced; escapes the composer already wrote, such as the
    // backslash and n in sendernum, are left as they are.
    json.replace('\n', "\\n");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // On a parse error the failure is recorded and the returned object is empty.
    return doc.object();
}

int fileMode(const QString& path)
{
    struct stat st {};
    // lstat does not follow links, so a link at the path reports its own mode and not its
    // target's; masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops
    // the file type.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// The message holds Hangul and a raw line feed so tests can check that both survive; no recipient
// is set here, each test adds its own.
SendMsgData typicalSms()
{
    SendMsgData job;
    job.usercode = QStringLiteral("U1001");
    job.msgtype = QStringLiteral("1");
    job.sendernum = QStringLiteral("0212345678");
    job.msgcontent = QStringLiteral("안녕하세요 [이름]님\n감사합니다");
    job.denyoption = QStringLiteral("N");
    return job;
}

class SendFileTest : public ::testing::Test
{
protected:
    // Removed with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir dir;
    QString PathIn(const QString& name) const { return dir.filePath(name); }
};

TEST_F(SendFileTest, TypicalSmsToTwoRecipientsIsTheDesignedBytes)
{
    SendMsgData job = typicalSms();
    SendRecipientArrays arrays;
    // Dashes are dropped from the number: 010-1234-5678 is written as 01012345678.
    arrays.AddRecipient(QStringLiteral("홍길동=010-1234-5678"));
    arrays.AddRecipient(QStringLiteral("Kim=01098765432"));
    const QString path = PathIn(QStringLiteral("sendfile_msg260305_0945.txt"));

    QString error;
    // Write also stores the path it wrote in job.msgfile, checked next.
    ASSERT_TRUE(SendFile::Write(job, arrays, kKey, kIv, path, &error)) << error.toStdString();
    EXPECT_EQ(job.msgfile, path);

    const QByteArray header = QByteArray(R"("usercode":"U1001","msgtype":"1","sendernum":"0212345678")") + kGroup
        + R"("msgtitle":"","imgfilename":"","reservcheck":"")" + kGroup
        + R"("reservdate":"","reservhour":"","reservmin":"")" + kGroup
        + R"("sendMsgYN":"","reservationYN":"","useCallmsgYN":"")" + kGroup
        + R"("sendALLYn":"","address":"","latitude":"")" + kGroup
        + QByteArray(R"("longitude":"","usepush":"","msgcontent":")") + "안녕하세요 [이름]님\n감사합니다\"" + kGroup
        + R"("splitcheck":"","splitmin":"","splitman":"","allowphone":"N")";
    // The four arrays come first in the order msgcontents, name, musercode, phone, then the header
    // without braces of its own; msgcontents stays empty when AddMsgContent was never called.
    const QByteArray expected = QByteArray(R"({"msgcontents":[],"name":[")") + "홍길동"
        + R"(","Kim"],"musercode":[],"phone":["01012345678","01098765432"],)" + header + "}";

    EXPECT_EQ(decryptFile(path), expected);
    // MakeJsonHeader must give exactly the header part of the file, so the two can't drift apart.
    EXPECT_EQ(job.MakeJsonHeader().toUtf8(), header);

    // Base64 only: no byte-order mark, no line end.
    const QByteArray content = readFile(path);
    // Anchored at both ends, so a line end or any non-Base64 byte anywhere fails the match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]+=*$")).match(QString::fromLatin1(content)).hasMatch());
}

TEST_F(SendFileTest, MergePushJobFillsEveryArrayInRecipientOrder)
{
    SendMsgData job;
    job.msgtype = QStringLiteral("10");
    job.reservcheck = QStringLiteral("Y");
    job.reservdate = QStringLiteral("2026-12-24");
    job.reservhour = QStringLiteral("09");
    job.reservmin = QStringLiteral("05");
    job.latitude = QStringLiteral("37.5665");
    job.longitude = QStringLiteral("126.978");
    job.sendALLYn = QStringLiteral("N");
    job.musercodes = {QStringLiteral("musercode[0]=M7"), QStringLiteral("musercode[1]=M9")};
    job.allowphone = QStringLiteral("Y");

    SendRecipientArrays arrays;
    for (int i = 0; i < job.musercodes.size(); ++i) {
        // Each CR LF in a merged text is written as one raw LF, as the expected line1 then line0
        // shows.
        arrays.AddMsgContent(QStringLiteral("line1\r\nline%1").arg(i));
        // Only the part after "=" is kept: musercode[0]=M7 becomes M7.
        arrays.AddMusercode(job.musercodes.at(i));
    }
    arrays.AddRecipient(QStringLiteral("A=010-1111-2222"));
    arrays.AddRecipient(QStringLiteral("B=x=010-3333-4444")); // the number is everything after the first "="
    EXPECT_EQ(arrays.RecipientCount(), 2);

    // ComposeJson returns the plain JSON text before encryption, so it can be inspected directly.
    const QByteArray json = SendFile::ComposeJson(job, arrays);
    // The name is the part before the first "=", and only dashes leave the number:
    // B=x=010-3333-4444 gives name B and phone x=01033334444.
    EXPECT_TRUE(json.startsWith(QByteArray(R"({"msgcontents":["line1)") + "\nline0\",\"line1\nline1\"],"
                                + R"("name":["A","B"],"musercode":["M7","M9"],"phone":["01011112222","x=01033334444"],)"));
    EXPECT_TRUE(json.contains(R"("reservcheck":"Y")" + kGroup + R"("reservdate":"2026-12-24","reservhour":"09","reservmin":"05")"));
    EXPECT_TRUE(json.endsWith(R"("allowphone":"Y"})"));
}

TEST_F(SendFileTest, StringsAreEscapedAndMessageLineFeedsStayRaw)
{
    SendMsgData job = typicalSms();
    job.msgtitle = QStringLiteral("He said \"hi\" \\ back");
    // Holds a quote, a backslash, a raw LF, a tab, a CR and the control character 0x01, each with
    // its own rule checked below.
    job.msgcontent = QStringLiteral("a\"b\\c\nd\te\rf") + QChar(0x01);
    job.sendernum = QStringLiteral("02\n123");
    SendRecipientArrays arrays;
    arrays.AddMsgContent(QStringLiteral("merged \"x\"\r\nnext\\"));
    arrays.AddRecipient(QStringLiteral("Q\"uote\\Back\nLine=010-1"));

    const QByteArray json = SendFile::ComposeJson(job, arrays);
    EXPECT_TRUE(json.contains(R"("msgtitle":"He said \"hi\" \\ back")"));
    EXPECT_TRUE(json.contains(QByteArray(R"("msgcontent":"a\"b\\c)") + "\n" + R"(d\te\rf\u0001")"));
    EXPECT_TRUE(json.contains(R"("sendernum":"02\n123")")) << "only message texts carry raw line feeds";
    // A merged text loses the CR of its CR LF and keeps a raw LF, while its quotes and trailing
    // backslash are escaped.
    EXPECT_TRUE(json.contains(QByteArray(R"("msgcontents":["merged \"x\")") + "\n" + R"(next\\"])"));
    // Recipient names get ordinary escaping, their line feed included.
    EXPECT_TRUE(json.contains(R"("name":["Q\"uote\\Back\nLine"])"));

    // Apart from the raw line feeds the text is valid JSON that gives back every value.
    const QJsonObject parsed = parseLenient(json);
    EXPECT_EQ(parsed.value(QStringLiteral("msgtitle")).toString(), job.msgtitle);
    EXPECT_EQ(parsed.value(QStringLiteral("msgcontent")).toString(), job.msgcontent);
    EXPECT_EQ(parsed.value(QStringLiteral("sendernum")).toString(), job.sendernum);
    EXPECT_EQ(parsed.value(QStringLiteral("name")).toArray().at(0).toString(), QStringLiteral("Q\"uote\\Back\nLine"));
    EXPECT_EQ(parsed.value(QStringLiteral("msgcontents")).toArray().at(0).toString(), QStringLiteral("merged \"x\"\nnext\\"));
    // 22 header fields plus the four arrays; a missing or repeated key changes this count.
    EXPECT_EQ(parsed.keys().size(), 26);
}

TEST_F(SendFileTest, TextsAreWrittenAsTheirUtf8WhateverCharactersTheyHold)
{
    // One to four UTF-8 bytes a character, a long text, and a surrogate without its pair.
    const QString texts[] = {
        QStringLiteral("plain ascii"), QStringLiteral("café ß"), QStringLiteral("안녕하세요 ㈜퀼론"),
        QStringLiteral("smile 😀 end"), QString(600, QChar(0xD55C)) + QStringLiteral("ab"),
        QStringLiteral("half ") + QChar(0xD83D) + QStringLiteral(" pair"),
    };
    // The expected bytes come from QString::toUtf8, so a lone surrogate must be written exactly as
    // that conversion writes it.
    for (const QString& text : texts) {
        SendMsgData job = typicalSms();
        job.msgtitle = text;
        SendRecipientArrays arrays;
        arrays.AddMsgContent(text);
        const QByteArray json = SendFile::ComposeJson(job, arrays);
        // The title goes through the header and the same text through the msgcontents array, so
        // both paths are checked.
        EXPECT_TRUE(json.contains("\"msgtitle\":\"" + text.toUtf8() + "\"")) << text.toStdString();
        EXPECT_TRUE(json.contains("\"msgcontents\":[\"" + text.toUtf8() + "\"]")) << text.toStdString();
    }
}

TEST_F(SendFileTest, NamesOutsideTheCodePageBecomeQuestionMarks)
{
    SendRecipientArrays arrays;
    arrays.AddRecipient(QStringLiteral("김😀=01012345678"));
    arrays.AddRecipient(QStringLiteral("กข漢=01012345679"));
    // A default SendMsgData is enough, since only the name array is checked.
    const QJsonObject parsed = parseLenient(SendFile::ComposeJson(SendMsgData(), arrays));
    const QJsonArray names = parsed.value(QStringLiteral("name")).toArray();
    ASSERT_EQ(names.size(), 2);
    // The emoji, two UTF-16 units, turns into a single question mark.
    EXPECT_EQ(names.at(0).toString(), QStringLiteral("김?"));
    // Each Thai letter becomes a question mark while the CJK character stays, so the names pass
    // through a code page that holds Hangul and 漢 but not these letters.
    EXPECT_EQ(names.at(1).toString(), QStringLiteral("??漢"));
}

TEST_F(SendFileTest, CreatedWithOwnerOnlyModeReplacingWhateverHadTheName)
{
    const QString path = PathIn(QStringLiteral("sendfile_msg260305_1012.txt"));
    const QString victim = PathIn(QStringLiteral("victim.txt"));
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep");
    }
    // A link under the send file's name that points at victim.txt makes the name already taken
    // before Write runs.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()), 0);

    SendMsgData job = typicalSms();
    SendRecipientArrays arrays;
    arrays.AddRecipient(QStringLiteral("a=010"));
    ASSERT_TRUE(SendFile::Write(job, arrays, kKey, kIv, path));
    // Write leaves a new regular file of mode 0600 in place of the link, and victim.txt keeps its
    // content.
    EXPECT_EQ(fileMode(path), 0600);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readFile(victim), "keep") << "a link planted under the name is not followed";

    // A second job of the same name replaces the first file and still gets 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_TRUE(SendFile::Write(job, arrays, kKey, kIv, path));
    EXPECT_EQ(fileMode(path), 0600);
    EXPECT_FALSE(decryptFile(path).isEmpty());

    // Remove deletes the file named by job.msgfile, which the last Write set.
    EXPECT_TRUE(SendFile::Remove(job));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SendFileTest, FailuresAreReportedAndLeaveNoFile)
{
    SendMsgData job = typicalSms();
    SendRecipientArrays arrays;
    arrays.AddRecipient(QStringLiteral("a=010"));
    const QString path = PathIn(QStringLiteral("sendfile_msg260305_1013.txt"));

    struct Case
    {
        const char* what;
        QByteArray key;
        QByteArray iv;
        QString path;
    };
    // A regular file that the last case uses as a parent folder.
    QFile plainFile(PathIn(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // A key or IV shorter than 16 bytes, an empty key, a missing parent folder and a parent that
    // is a file; each must return false, fill the error text and leave nothing at the path.
    const Case cases[] = {
        {"short key", kKey.left(15), kIv, path},
        {"short IV", kKey, kIv.left(15), path},
        {"empty key", QByteArray(), kIv, path},
        {"missing folder", kKey, kIv, PathIn(QStringLiteral("missing/sendfile_msg260305_1013.txt"))},
        {"parent is a file", kKey, kIv, PathIn(QStringLiteral("not-a-folder/sendfile_msg260305_1013.txt"))},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(SendFile::Write(job, arrays, c.key, c.iv, c.path, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(c.path)) << c.what;
    }
}

TEST(SendFileName, StampIsTwoDigitYearMonthDaySecondsAndBareMilliseconds)
{
    const QDate day(2026, 3, 5);
    struct Case
    {
        QTime time;
        const char* name;
    };
    // The stamp is the two-digit year, month and day, then the seconds as two digits and the
    // milliseconds unpadded; hour and minute are left out. 14:07:09.045 gives 09 and 45, so _0945;
    // 09.000 gives _090; 0:00:00.500 gives _00500.
    const Case cases[] = {
        {QTime(14, 7, 9, 45), "sendfile_msg260305_0945.txt"},
        {QTime(14, 7, 9, 0), "sendfile_msg260305_090.txt"},
        {QTime(23, 59, 59, 999), "sendfile_msg260305_59999.txt"},
        {QTime(0, 0, 0, 500), "sendfile_msg260305_00500.txt"},
    };
    for (const Case& c : cases) {
        const QString name = SendFile::FileName(QDateTime(day, c.time));
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        // Every generated name must pass IsSendFileName, which decides what a sweep removes.
        EXPECT_TRUE(SendFile::IsSendFileName(name)) << c.name;
    }
}

TEST_F(SendFileTest, SweepRemovesOnlySendFiles)
{
    const QStringList leftovers = {QStringLiteral("sendfile_msg260305_0945.txt"),
                                   QStringLiteral("sendfile_msg991231_59999.txt")};
    // Each name here misses the pattern in one way: no stamp, an added suffix, a prefix, a
    // four-digit date, or seconds without milliseconds.
    const QStringList others = {QStringLiteral("sendfile_msg.txt"), QStringLiteral("sendfile_msg260305_0945.txt.bak"),
                                QStringLiteral("mysendfile_msg260305_0945.txt"), QStringLiteral("sendfile_msg2603_0945.txt"),
                                QStringLiteral("sendfile_msg260305_09.txt"), QStringLiteral("notes.txt")};
    for (const QString& name : leftovers + others) {
        QFile f(PathIn(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder with a send file's name must be skipped, as only files are removed.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sendfile_msg260305_0946.txt")));

    // The return value counts the removed files, here the two leftovers.
    EXPECT_EQ(SendFile::SweepLeftovers(dir.path()), 2);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(PathIn(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(PathIn(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(PathIn(QStringLiteral("sendfile_msg260305_0946.txt"))).isDir());
}

// HOME and the XDG folders point into a scratch home with a Documents folder.
class ScratchDocuments : public ::testing::Test
{
protected:
    QTemporaryDir home;
    // Read when the fixture is built, before SetUp changes them.
    QByteArray savedHome = qgetenv("HOME");
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");

    void SetUp() override
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
        // Made here because a Documents folder is used only when it already exists.
        QDir(home.path()).mkpath(QStringLiteral("Documents"));
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        // An unset variable reads back empty, so it is unset again instead of being set to an
        // empty value.
        savedConfig.isEmpty() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
    }
};

TEST_F(ScratchDocuments, SendFileGoesToDocumentsAndTheStartSweepFindsIt)
{
    SendMsgData job = typicalSms();
    SendRecipientArrays arrays;
    arrays.AddRecipient(QStringLiteral("a=010"));
    // Without a path, Write chooses the folder and a stamped name itself and reports them through
    // job.msgfile.
    ASSERT_TRUE(SendFile::Write(job, arrays, kKey, kIv));

    const QFileInfo info(job.msgfile);
    EXPECT_EQ(info.absolutePath(), QDir(home.filePath(QStringLiteral("Documents"))).absolutePath());
    EXPECT_TRUE(SendFile::IsSendFileName(info.fileName())) << info.fileName().toStdString();
    EXPECT_EQ(fileMode(job.msgfile), 0600);

    // With no folder given, the sweep looks in the same Documents folder, which holds just this
    // one send file.
    EXPECT_EQ(SendFile::SweepLeftovers(), 1);
    EXPECT_FALSE(QFile::exists(job.msgfile));
}

} // namespace
