/*
 * Tests the opt-out cache kept by DenyUtil against a devservice run by TestService. The fixture
 * logs in as the demo account and points the global IniMod at a fresh settings file, so each test
 * starts with no cache and no saved date. Saving writes one enciphered number per line and
 * replaces the whole file; loading replaces only the phone list of the module's denyList reply.
 * Refreshing first asks the service for its latest date and compares it with the saved one. It
 * downloads the list only when the service's date is newer, and advances the saved date only after
 * the download is written.
 */
#include "recipients/Denyutil.h"

#include "service/Inimodule.h"
#include "service/Inistore.h"
#include "service/Protocolmanager.h"
#include "service/Protocolmod.h"
#include "service/Responsegetdenylist.h"
#include "service/Responselogin.h"
#include "service/Systemutil.h"
#include "service/Textcipher.h"
#include "tests/common/TestService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Preference key for the date of the last saved download. SavedDate reads it with "<absent>" as
// the default, so a key never written is told apart from an empty one.
const QString kMaxDate = QStringLiteral("maxdentdate");

// Masks with 07777 so setuid, setgid and sticky bits would also show. A failed stat gives -1, so a
// missing file never equals 0600.
int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Builds expected cache lines with the same EncryptText the saved file is compared against.
// toLatin1 is enough because the test numbers are ASCII.
QByteArray Encrypted(const QString& number)
{
    QByteArray out;
    EncryptText(number.toLatin1(), out);
    return out;
}

// The opt-out cache of the demo account against the devservice, with the settings and the
// cache in the run's private documents folder.
class DenyUtilTest : public ::testing::Test
{
protected:
    // Order matters here. The cache is removed before any DenyUtil is made, because its
    // constructor loads the file. The settings file is removed so the saved date starts absent.
    // IniMod is set before login, and the login request is cleared so DenyRequests counts only the
    // test's own calls.
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        service = &server.Service();
        module = &server.Module();

        cachePath = GetMyDocumentsPath(DenyUtil::GetDenyListFileName());
        RemoveCache();
        const QString iniPath = GetMyDocumentsPath(QStringLiteral("Quilpost.ini"));
        QFile::remove(iniPath);
        store.SetFileName(iniPath);
        settings = std::make_unique<TIniMod>(&store, iniPath);
        IniMod = settings.get();

        ProtocolManager::login(&form, QStringLiteral("demo"), QStringLiteral("demo1234"));
        ASSERT_EQ(module->login->code, 200) << module->login->msg.toStdString();
        service->clearRequests();
    }

    // IniMod is cleared before the TIniMod it points to is destroyed, so the global never refers
    // to a freed object.
    void TearDown() override
    {
        RemoveCache();
        IniMod = nullptr;
        settings.reset();
    }

    // Some tests put a directory at the cache path to make saving fail, and QFile::remove does not
    // remove a directory.
    void RemoveCache()
    {
        QFileInfo info(cachePath);
        if (info.isDir())
            QDir(cachePath).removeRecursively();
        else
            QFile::remove(cachePath);
    }

    // Writes the bytes exactly, with no terminator added. The file is closed when it goes out of
    // scope.
    void WriteCache(const QByteArray& bytes)
    {
        QFile file(cachePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // "<no file>" keeps a missing file apart from an empty one, which is what an empty list saves
    // to.
    QByteArray ReadCache() const
    {
        QFile file(cachePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    // Entry codes run D1, D2, … in list order, and all entries share one timestamp. Only maxdate
    // takes part in the staleness comparison.
    void SetServiceList(const QStringList& phones, const QString& maxdate)
    {
        QList<devservice::OptOutEntry> entries;
        int code = 1;
        for (const QString& phone : phones)
            entries.append({QStringLiteral("D%1").arg(code++), phone, QStringLiteral("2024-03-01 10:00:00")});
        service->setOptOut(QStringLiteral("demo"), entries, maxdate);
    }

    QString SavedDate() { return IniMod->ReadPreference(kMaxDate, QStringLiteral("<absent>")); }
    QStringList& Phones() { return module->denyList->phones; }

    // Counts denyphone requests whose mode field equals the given value. For example, "maxdate"
    // counts date queries and "list" counts downloads.
    int DenyRequests(const QString& mode) const
    {
        int count = 0;
        for (const auto& r : service->requests())
            for (const auto& field : r.fields)
                if (r.endpoint == QLatin1String("denyphone") && field.first == QLatin1String("mode") &&
                    field.second == mode)
                    ++count;
        return count;
    }

    // Declared first, so it is destroyed last; service and module point into it. Likewise
    // settings, which takes &store, is destroyed before store.
    TestService server;
    devservice::DevService* service = nullptr;
    TProtocolModule* module = nullptr;
    IniStore store;
    std::unique_ptr<TIniMod> settings;
    QString cachePath;
    QObject form;
};

// Lines follow the order given, not sorted order. Loading replaces the stale number rather than
// merging with it.
TEST_F(DenyUtilTest, SavedFileIsOneEncipheredNumberPerLineWithCrLfAndLoadsBack)
{
    DenyUtil deny;
    const QStringList numbers = {QStringLiteral("01011112222"), QStringLiteral("01033334444"),
                                 QStringLiteral("0701234567")};
    ASSERT_TRUE(deny.SaveFileDenyList(numbers));
    QByteArray expected;
    for (const QString& n : numbers)
        expected += Encrypted(n) + "\r\n";
    EXPECT_EQ(ReadCache(), expected);

    // A stale entry that loading must drop rather than keep.
    Phones() = {QStringLiteral("01099999999")};
    ASSERT_TRUE(deny.LoadFileDenyList());
    QStringList sorted = numbers;
    sorted.sort();
    EXPECT_EQ(Phones(), sorted);

    // An empty list is an empty file, and loading it empties the list in memory.
    ASSERT_TRUE(deny.SaveFileDenyList(QStringList()));
    EXPECT_EQ(ReadCache(), QByteArray());
    ASSERT_TRUE(deny.LoadFileDenyList());
    EXPECT_TRUE(Phones().isEmpty());
}

// Traced: CRLF, a lone LF and a lone CR all end a line, and the last line needs no terminator. The
// plain-text line, the ten-byte cut cipher and the empty line are skipped. The repeated
// 01055556666 is kept once, which leaves three sorted numbers.
TEST_F(DenyUtilTest, LoadKeepsEachNumberOnceSortedAndSkipsLinesThatDoNotDecipher)
{
    WriteCache(Encrypted(QStringLiteral("01055556666")) + "\r\n" + "not a cipher line\n" +
               Encrypted(QStringLiteral("01011112222")) + "\r" + Encrypted(QStringLiteral("01055556666")) + "\r\n" +
               Encrypted(QStringLiteral("01011112222")).left(10) + "\r\n" + "\r\n" +
               Encrypted(QStringLiteral("01077778888")));
    Phones() = {QStringLiteral("stale")};
    // A row that loading must leave in place, since it replaces the phone list only.
    module->denyList->rows.append(ResAddressData{});
    DenyUtil deny; // the constructor loads
    EXPECT_EQ(Phones(), (QStringList{QStringLiteral("01011112222"), QStringLiteral("01055556666"),
                                     QStringLiteral("01077778888")}));
    EXPECT_EQ(module->denyList->rows.size(), 1); // only the numbers are replaced
}

TEST_F(DenyUtilTest, LoadWithoutFileLeavesTheListAlone)
{
    Phones() = {QStringLiteral("01012345678")};
    DenyUtil deny;
    // With no file, load reports false and does not clear the list in memory.
    EXPECT_FALSE(deny.LoadFileDenyList());
    EXPECT_EQ(Phones(), QStringList{QStringLiteral("01012345678")});
}

TEST_F(DenyUtilTest, SaveReplacesTheWholeFileThroughATemporaryName)
{
    // Larger than the new content, so any byte of it left over would show that the file was
    // overwritten in place rather than replaced.
    WriteCache(QByteArray(4096, 'x'));
    DenyUtil deny;
    ASSERT_TRUE(deny.SaveFileDenyList({QStringLiteral("01011112222")}));
    EXPECT_EQ(ReadCache(), Encrypted(QStringLiteral("01011112222")) + "\r\n");
    // The earlier file was readable by all; the user's opt-out list is the user's alone.
    EXPECT_EQ(Mode(cachePath), 0600);
    const QStringList files = QDir(QFileInfo(cachePath).path()).entryList(QDir::Files | QDir::Hidden);
    // Any file besides the cache whose name contains qldenylist would be a leftover temporary
    // file.
    EXPECT_EQ(files.filter(QStringLiteral("qldenylist")), QStringList{DenyUtil::GetDenyListFileName()});

    // A cache that cannot be replaced is left as it is, and no temporary file stays behind.
    RemoveCache();
    // A directory at the cache path makes the replace fail.
    ASSERT_TRUE(QDir().mkpath(cachePath));
    EXPECT_FALSE(deny.SaveFileDenyList({QStringLiteral("01011112222")}));
    EXPECT_TRUE(QFileInfo(cachePath).isDir());
    const QStringList after = QDir(QFileInfo(cachePath).path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(after.filter(QStringLiteral("qldenylist")).isEmpty()) << after.join(u',').toStdString();
}

TEST_F(DenyUtilTest, SearchFindsExactlyTheListedNumbersAndRemoveTouchesOnlyMemory)
{
    DenyUtil deny;
    QStringList numbers;
    // arg(i, 4, 10, '0') pads i to four digits. For example, i = 2 gives 01012340002, and even i
    // from 0 to 1998 makes 1000 numbers.
    for (int i = 0; i < 2000; i += 2)
        numbers.append(QStringLiteral("0101234%1").arg(i, 4, 10, QLatin1Char('0')));
    ASSERT_TRUE(deny.SaveFileDenyList(numbers));
    ASSERT_TRUE(deny.LoadFileDenyList());
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(deny.IsDenyNumber(QStringLiteral("0101234%1").arg(i, 4, 10, QLatin1Char('0'))), i % 2 == 0) << i;
    EXPECT_FALSE(deny.IsDenyNumber(QString()));
    // Lookups do not normalize, so the hyphenated form of a listed number is not found.
    EXPECT_FALSE(deny.IsDenyNumber(QStringLiteral("010-1234-0000")));

    const QByteArray file = ReadCache();
    deny.RemoveDenyNumber(QStringLiteral("01012340000"));
    deny.RemoveDenyNumber(QStringLiteral("01099999999"));
    EXPECT_FALSE(deny.IsDenyNumber(QStringLiteral("01012340000")));
    EXPECT_TRUE(deny.IsDenyNumber(QStringLiteral("01012340002")));
    // From 1000 numbers, the one listed number removed leaves 999; removing the unlisted one
    // changes nothing.
    EXPECT_EQ(Phones().size(), 999);
    EXPECT_EQ(ReadCache(), file);
}

// A number of digits is looked up among packed numbers, anything else as text: for every
// kind of entry and question both give the text search's answer, and a list changed straight
// through its public member is seen by the next look-up.
TEST_F(DenyUtilTest, PackedAndTextLookUpsAgree)
{
    // Thirteen entries covering digit strings of several lengths, hyphens, text, full-width
    // digits, a plus sign and a leading space.
    ResponseGetDenyList& reply = *module->denyList;
    reply.ClearList();
    for (const char* listed : {"01012345678", "0101234567", "010-1234-5678", "00", "0", "7", "12345678901234567",
                               "123456789012345678", "01012345678901234567890", "abc", "\uFF10\uFF11\uFF10",
                               "+821012345678", " 01099998888"})
        reply.AddPhone(QString::fromUtf8(listed));
    // The cache was removed in SetUp, so the constructor's load fails and leaves the entries just
    // added.
    DenyUtil deny; // no cache file: the list stays
    const struct
    {
        const char* phone;
        bool listed;
    } cases[] = {
        {"01012345678", true},  {"1012345678", false},     {"001012345678", false}, // leading zeros count
        {"0101234567", true},   {"010123456", false},      {"010123456789", false}, // a prefix is another number
        {"010-1234-5678", true}, {"01012345678-", false},
        {"00", true},           {"0", true},               {"000", false},
        {"7", true},            {"07", false},             {"70", false},
        {"12345678901234567", true},  {"1234567890123456", false},                  // the longest packed
        {"123456789012345678", true}, {"12345678901234567890", false},              // over-long: as text
        {"01012345678901234567890", true}, {"0101234567890123456789", false},
        {"ABC", true},          {"abd", false},
        {"\uFF10\uFF11\uFF10", true}, {"010", false},                                // full-width digits
        {"+821012345678", true}, {"821012345678", false},
        {" 01099998888", true}, {"01099998888", false},    {"", false},
    };
    for (const auto& c : cases) {
        const QString phone = QString::fromUtf8(c.phone);
        EXPECT_EQ(deny.IsDenyNumber(phone), c.listed) << c.phone;
        EXPECT_EQ(reply.IndexOfPhone(phone) >= 0, c.listed) << c.phone;
    }

    // Emptied and refilled with as many other numbers, one number replaced in place, one removed.
    QStringList& phones = Phones();
    // Refilled to the same count, so a look-up that noticed changes only by the list's size would
    // still answer for the old numbers.
    const qsizetype count = phones.size();
    phones.clear();
    for (qsizetype i = 0; i < count; ++i)
        phones.append(QStringLiteral("0109999%1").arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_FALSE(deny.IsDenyNumber(QStringLiteral("01012345678")));
    EXPECT_TRUE(deny.IsDenyNumber(QStringLiteral("01099990000")));
    phones[0] = QStringLiteral("01000000000");
    EXPECT_TRUE(deny.IsDenyNumber(QStringLiteral("01000000000")));
    EXPECT_FALSE(deny.IsDenyNumber(QStringLiteral("01099990000")));
    const QString last = phones.takeLast();
    EXPECT_FALSE(deny.IsDenyNumber(last));
    EXPECT_TRUE(deny.IsDenyNumber(phones.last()));
}

// Without a cache file the list counts as stale at once, and no request reaches the service.
TEST_F(DenyUtilTest, StaleWithoutFileAndPostsNothing)
{
    DenyUtil deny;
    EXPECT_TRUE(deny.IsExitstDenyList(&form));
    EXPECT_TRUE(service->requests().isEmpty());
}

TEST_F(DenyUtilTest, StaleOnlyWhenTheServiceDateIsGreaterAndTheQueryWritesNoDate)
{
    const struct
    {
        QString saved, service;
        bool stale;
    } cases[] = {
        {QString(), QStringLiteral("2024-03-01 10:00:00"), true},
        {QStringLiteral("2024-03-01 10:00:00"), QStringLiteral("2024-03-01 10:00:01"), true},
        {QStringLiteral("2024-03-01 10:00:00"), QStringLiteral("2024-03-01 10:00:00"), false},
        {QStringLiteral("2024-05-01 00:00:00"), QStringLiteral("2024-03-01 10:00:00"), false},
    };
    // An existing, even empty, cache makes the check ask the service instead of answering stale at
    // once.
    WriteCache(QByteArray());
    DenyUtil deny;
    for (const auto& c : cases) {
        IniMod->WritePreference(kMaxDate, c.saved);
        SetServiceList({QStringLiteral("01011112222")}, c.service);
        service->clearRequests();
        EXPECT_EQ(deny.IsExitstDenyList(&form), c.stale) << c.saved.toStdString() << " / " << c.service.toStdString();
        EXPECT_EQ(DenyRequests(QStringLiteral("maxdate")), 1);
        // The check itself never writes the date; only a saved download moves it.
        EXPECT_EQ(SavedDate(), c.saved) << "the date moves only with a saved download";
    }
}

TEST_F(DenyUtilTest, RefreshDownloadsAStaleListSavesItAndThenTheDate)
{
    WriteCache(Encrypted(QStringLiteral("01000000000")) + "\r\n");
    IniMod->WritePreference(kMaxDate, QStringLiteral("2024-01-01 00:00:00"));
    // The service lists one number twice: it is held and saved once.
    SetServiceList({QStringLiteral("01033334444"), QStringLiteral("01011112222"), QStringLiteral("01033334444")},
                   QStringLiteral("2024-03-01 10:00:00"));
    DenyUtil deny;
    EXPECT_EQ(deny.RefreshDenyList(&form), DenyUtil::Refresh::Downloaded);
    const QStringList expected = {QStringLiteral("01011112222"), QStringLiteral("01033334444")};
    EXPECT_EQ(Phones(), expected);
    // Saved in sorted, deduplicated order, each line ending in CRLF.
    EXPECT_EQ(ReadCache(), Encrypted(expected[0]) + "\r\n" + Encrypted(expected[1]) + "\r\n");
    EXPECT_EQ(SavedDate(), QStringLiteral("2024-03-01 10:00:00"));
    const auto list = service->requests().last();
    // The download asks for page 1 with a scale of 500000 and empty type and phone filters.
    const QList<QPair<QString, QString>> wanted = {{QStringLiteral("page"), QStringLiteral("1")},
                                                   {QStringLiteral("scale"), QStringLiteral("500000")},
                                                   {QStringLiteral("type"), QString()},
                                                   {QStringLiteral("phone"), QString()}};
    for (const auto& field : wanted)
        EXPECT_TRUE(list.fields.contains(field)) << field.first.toStdString();

    // Now current: the next refresh asks for the date only and reloads the file.
    service->clearRequests();
    // Cleared so that the matching list afterwards can only come from reloading the file.
    Phones().clear();
    EXPECT_EQ(deny.RefreshDenyList(&form), DenyUtil::Refresh::CacheCurrent);
    EXPECT_EQ(Phones(), expected);
    EXPECT_EQ(DenyRequests(QStringLiteral("maxdate")), 1);
    EXPECT_EQ(DenyRequests(QStringLiteral("list")), 0);
}

TEST_F(DenyUtilTest, EmptyDownloadIsAnEmptyCacheAndAnEmptyList)
{
    SetServiceList({}, QStringLiteral("2024-02-02 02:02:02"));
    // Must be emptied by an empty download, not kept because nothing arrived.
    Phones() = {QStringLiteral("01012345678")}; // another user's list in memory
    DenyUtil deny;
    EXPECT_EQ(deny.RefreshDenyList(&form), DenyUtil::Refresh::Downloaded);
    EXPECT_TRUE(Phones().isEmpty());
    EXPECT_TRUE(QFileInfo(cachePath).isFile());
    EXPECT_EQ(ReadCache(), QByteArray());
    EXPECT_EQ(SavedDate(), QStringLiteral("2024-02-02 02:02:02"));
    EXPECT_FALSE(deny.IsDenyNumber(QStringLiteral("01012345678")));
}

TEST_F(DenyUtilTest, FailedDownloadWithoutCacheLeavesNoListAndNoDate)
{
    SetServiceList({QStringLiteral("01011112222")}, QStringLiteral("2024-03-01 10:00:00"));
    service->setFault(QStringLiteral("denyphone"), {devservice::FaultKind::Status500, 0});
    Phones() = {QStringLiteral("01099999999")};
    DenyUtil deny;
    // With the request failing and no cache, the list in memory is emptied, and neither a file nor
    // a date is written.
    EXPECT_EQ(deny.RefreshDenyList(&form), DenyUtil::Refresh::NoList);
    EXPECT_TRUE(Phones().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cachePath));
    EXPECT_EQ(SavedDate(), QStringLiteral("<absent>"));
}

TEST_F(DenyUtilTest, FailedRequestsFallBackToTheExistingCacheAndKeepTheDate)
{
    WriteCache(Encrypted(QStringLiteral("01055556666")) + "\r\n");
    IniMod->WritePreference(kMaxDate, QStringLiteral("2024-01-01 00:00:00"));
    // An earlier opt-out reply of this run carried a newer date, so the check answers stale
    // even though its own query fails; the download then fails too.
    module->denyList->maxdenydate = QStringLiteral("2024-06-01 00:00:00");
    service->setFault(QStringLiteral("denyphone"), {devservice::FaultKind::Status500, 0});
    QStringList messages;
    // The message callback is expected to receive the reply's default message exactly once.
    DenyUtil deny([&](const QString& text) { messages.append(text); });
    EXPECT_EQ(deny.RefreshDenyList(&form), DenyUtil::Refresh::DownloadFailedCacheUsed);
    EXPECT_EQ(Phones(), QStringList{QStringLiteral("01055556666")});
    EXPECT_EQ(messages, QStringList{module->denyList->DefaultMsg()});
    EXPECT_EQ(SavedDate(), QStringLiteral("2024-01-01 00:00:00"));
    // The cache file is left exactly as it was.
    EXPECT_EQ(ReadCache(), Encrypted(QStringLiteral("01055556666")) + "\r\n");
}

TEST_F(DenyUtilTest, DownloadThatCannotBeSavedIsUsedButAdvancesNoDate)
{
    ASSERT_TRUE(QDir().mkpath(cachePath)); // the cache path cannot take a file
    SetServiceList({QStringLiteral("01011112222")}, QStringLiteral("2024-03-01 10:00:00"));
    DenyUtil deny;
    // The download is still used in memory. Because it could not be saved, the date stays absent
    // and the next refresh downloads again.
    EXPECT_EQ(deny.RefreshDenyList(&form), DenyUtil::Refresh::Downloaded);
    EXPECT_TRUE(deny.IsDenyNumber(QStringLiteral("01011112222")));
    EXPECT_EQ(SavedDate(), QStringLiteral("<absent>"));
}

} // namespace
