// The archive classes inside Tabulon: what the exported interface cannot show (gzip member
// names, member lookups, stored windows, the file system's list of archives).

#include "tests/xlsxreader/ZipWriter.h"
#include "xlsxreader/ZipArchive.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabulon_test;

namespace
{
// An archive mounted from `bytes` (kept alive by the returned file system's stream).
struct Mounted
{
    // Shared so the string's buffer stays where the memory file points for as long as the archive
    // lives.
    std::shared_ptr<std::string> bytes;
    io::CZipArchive files;
    std::shared_ptr<io::IFileArchive> archive;
};

// The file name decides which loader takes the bytes, and for gzip it also decides the member
// name.
std::unique_ptr<Mounted> Mount(std::string bytes, const std::string& name = "book.xlsx")
{
    auto m = std::make_unique<Mounted>();
    m->bytes = std::make_shared<std::string>(std::move(bytes));
    auto file = m->files.MakeMemoryFile(m->bytes->data(), static_cast<std::int64_t>(m->bytes->size()), name, false);
    m->archive = m->files.AddArchiveFromFile(file, true, true);
    return m;
}

// Sizes the buffer from Size(), rewinds, reads once, then trims to the count Read returned. A
// negative return is clamped to 0, so a failed read gives an empty string.
std::string ReadAll(const std::shared_ptr<io::IReadFile>& file)
{
    std::string out(static_cast<std::size_t>(file->Size()), '\0');
    file->Seek(0);
    out.resize(static_cast<std::size_t>(std::max(0, file->Read(out.data(), static_cast<std::uint32_t>(out.size())))));
    return out;
}
} // namespace

// Each case pairs a file name and an optional stored name with the member name expected. A stored
// name wins, lowercased ("Inner.TXT" gives "inner.txt"). Otherwise the file name's folder is
// dropped and the name is lowercased. ".tgz" becomes ".tar" and ".gz" is cut ("DATA.GZ" gives
// "data"). A name with neither ending is kept.
TEST(TabulonArchive, GzipFileGivesOneMemberNamedAfterIt)
{
    const std::string text = "tar bytes";
    struct Case
    {
        std::string fileName;
        std::optional<std::string> storedName;
        std::string member;
    };
    for (const Case& c : {Case{"report.tgz", std::nullopt, "report.tar"}, Case{"DATA.GZ", std::nullopt, "data"},
                          Case{"folder/data.gz", std::nullopt, "data"}, Case{"x.gz", std::string("Inner.TXT"), "inner.txt"},
                          Case{"plain", std::nullopt, "plain"}})
    {
        const auto m = Mount(Gzip(text, c.storedName, "ex", std::string("comment")), c.fileName);
        ASSERT_NE(m->archive, nullptr) << c.fileName;
        const io::IFileList& list = m->archive->Entries();
        ASSERT_EQ(list.Count(), 1) << c.fileName;
        EXPECT_EQ(list.NameAt(0), c.member);
        EXPECT_EQ(list.SizeAt(0), text.size());
        EXPECT_EQ(ReadAll(m->archive->Open(c.member)), text);
    }
}

// A lookup first tries the full path without regard to case. It then falls back to the bare name,
// where list order decides among duplicates.
TEST(TabulonArchive, LookupsByFullPathThenByBareName)
{
    ZipWriter zip;
    // The chartsheet is added before the worksheet, so it comes first for the bare name
    // "sheet1.xml". The backslash in "Docs\\Read.Me" must come back as a forward slash.
    zip.Add("xl/chartsheets/sheet1.xml", "chart").Add("xl/worksheets/sheet1.xml", "work").Add("Docs\\Read.Me", "me", {0});
    const auto m = Mount(zip.Finish());
    ASSERT_NE(m->archive, nullptr);
    EXPECT_EQ(ReadAll(m->archive->Open("xl/worksheets/sheet1.xml")), "work");
    EXPECT_EQ(ReadAll(m->archive->Open("XL/Worksheets/SHEET1.XML")), "work");
    EXPECT_EQ(ReadAll(m->archive->Open("xl/chartsheets/sheet1.xml")), "chart");
    EXPECT_EQ(ReadAll(m->archive->Open("XL/SHEET1.XML")), "chart"); // the first of that bare name
    EXPECT_EQ(ReadAll(m->archive->Open("docs/read.me")), "me");
    EXPECT_EQ(m->archive->Open("xl/worksheets/sheet2.xml"), nullptr);

    const io::IFileList& list = m->archive->Entries();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FullNameAt(2), "docs/read.me");
    // Count is 3, so index 3 is one past the end, and -1 is below the start. Out-of-range indices
    // give empty names, size 0 and false rather than failing.
    EXPECT_EQ(list.NameAt(3), "");
    EXPECT_EQ(list.FullNameAt(-1), "");
    EXPECT_EQ(list.SizeAt(3), 0u);
    EXPECT_FALSE(list.IsDirectoryAt(3));
}

// The stored member carries an extra field, so its window must start after that field. It must
// also stop before "c.bin" begins.
TEST(TabulonArchive, StoredMemberReadsBackExactlyItsBytes)
{
    MemberOptions stored;
    stored.method = 0;
    stored.extra = "junk extra";
    ZipWriter zip;
    zip.Add("a.bin", std::string(1000, 'a')).Add("b.bin", "exactly these", stored).Add("c.bin", "after", stored);
    const auto m = Mount(zip.Finish());
    ASSERT_NE(m->archive, nullptr);
    const auto b = m->archive->Open("b.bin");
    ASSERT_NE(b, nullptr);
    // 13 is the length of "exactly these".
    EXPECT_EQ(b->Size(), 13);
    EXPECT_EQ(ReadAll(b), "exactly these");
    char buffer[32];
    // From position 8, five bytes remain ("these"), so a 32-byte read returns 5.
    EXPECT_TRUE(b->Seek(8));
    EXPECT_EQ(b->Read(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "these");
    // A seek past the end succeeds, but the position stops at the window's size, 13. The next read
    // then gets 0 bytes.
    EXPECT_TRUE(b->Seek(1000)); // a window clamps
    EXPECT_EQ(b->Position(), 13);
    EXPECT_EQ(b->Read(buffer, sizeof buffer), 0);
}

// With data descriptors, the local headers do not hold the sizes. The listed sizes must still be
// the real ones, 5000 and 6.
TEST(TabulonArchive, DataDescriptorsListMembersWithTheirRealSizes)
{
    MemberOptions descriptors;
    descriptors.dataDescriptor = true;
    ZipWriter zip;
    zip.Add("one.xml", std::string(5000, 'x'), descriptors).Add("two.xml", "second", descriptors);
    const auto m = Mount(zip.Finish("comment"));
    ASSERT_NE(m->archive, nullptr);
    const io::IFileList& list = m->archive->Entries();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.SizeAt(0), 5000u);
    EXPECT_EQ(list.SizeAt(1), 6u);
    EXPECT_EQ(ReadAll(m->archive->Open("two.xml")), "second");
}

// The last constructor argument caps the bytes handed out by all opens together. 1000 + 1000 =
// 2000 fits under 2500. A third open would make 3000, so it gives null, whichever member it names.
TEST(TabulonArchive, MembersOpenedAddUpToAtMostTheArchiveCap)
{
    MemberOptions stored;
    stored.method = 0;
    const std::string zip = ZipWriter().Add("d.xml", std::string(1000, 'd')).Add("s.xml", std::string(1000, 's'), stored).Finish();
    auto file = std::make_shared<io::CMemoryFile>(zip.data(), static_cast<std::int64_t>(zip.size()), "cap.zip");
    io::CZipReader archive(file, true, true, false, 2500);
    EXPECT_NE(archive.Open("d.xml"), nullptr);
    EXPECT_NE(archive.Open("s.xml"), nullptr);
    EXPECT_EQ(archive.Open("d.xml"), nullptr); // 3,000 bytes in all
    EXPECT_EQ(archive.Open("s.xml"), nullptr);
}

// Methods 12 and 14 are still listed, but OpenAt gives null for them.
TEST(TabulonArchive, OtherMethodsCannotBeOpened)
{
    for (std::uint16_t method : {12, 14})
    {
        MemberOptions options;
        options.method = method;
        ZipWriter zip;
        zip.Add("m.bin", "data", options);
        const auto m = Mount(zip.Finish());
        ASSERT_NE(m->archive, nullptr);
        EXPECT_EQ(m->archive->Entries().Count(), 1);
        EXPECT_EQ(m->archive->OpenAt(0), nullptr) << method;
    }
}

// Names are judged by extension without regard to case. ".zip" has no stem and "a.zip.txt" ends
// otherwise, so both are refused.
TEST(TabulonArchive, LoaderRecognisesNamesAndHeads)
{
    io::CZipArchive files;
    ASSERT_EQ(files.LoaderCount(), 1);
    const auto loader = files.LoaderAt(0);
    for (const char* yes : {"a.zip", "B.XLSX", "c.pk3", "d.gz", "e.TGZ"})
        EXPECT_TRUE(loader->CanLoadName(yes)) << yes;
    for (const char* no : {".zip", "xlsx", "a.xls", "a.zip.txt", ""})
        EXPECT_FALSE(loader->CanLoadName(no)) << no;

    const std::string zip = ZipWriter().Add("a", "b").Finish();
    const std::string text = "PK no";
    EXPECT_TRUE(loader->CanLoadFile(files.MakeMemoryFile(zip.data(), static_cast<std::int64_t>(zip.size()), "z", false)));
    // Only the first 3 bytes of "PK no" are given. That is too short a head to be taken.
    EXPECT_FALSE(loader->CanLoadFile(files.MakeMemoryFile(text.data(), 3, "t", false)));
    EXPECT_FALSE(loader->CanLoadFile(nullptr));
}

// Archives are searched in the order they were added, so the first one holding "same.txt" answers.
// Adding an archive that is already mounted is refused.
TEST(TabulonArchive, ZipArchiveKeepsItsArchivesInOrder)
{
    const std::string a = ZipWriter().Add("same.txt", "from a").Finish();
    const std::string b = ZipWriter().Add("same.txt", "from b").Finish();
    io::CZipArchive files;
    const auto first = files.AddArchiveFromFile(files.MakeMemoryFile(a.data(), static_cast<std::int64_t>(a.size()), "a.zip", false), true, true);
    const auto second = files.AddArchiveFromFile(files.MakeMemoryFile(b.data(), static_cast<std::int64_t>(b.size()), "b.zip", false), true, true);
    ASSERT_EQ(files.ArchiveCount(), 2);
    EXPECT_FALSE(files.AddArchive(first));
    EXPECT_EQ(ReadAll(files.Open("same.txt")), "from a");
    // Moving index 0 to 1 puts b first. Moving an index onto itself reports false.
    EXPECT_TRUE(files.MoveArchive(0, 1));
    EXPECT_FALSE(files.MoveArchive(1, 1));
    EXPECT_EQ(ReadAll(files.Open("same.txt")), "from b");
    EXPECT_TRUE(files.RemoveArchiveByName("b.zip"));
    EXPECT_EQ(files.ArchiveAt(0), first);
    EXPECT_TRUE(files.RemoveArchive(first));
    // The list is empty by now, so index 0 is out of range.
    EXPECT_FALSE(files.RemoveArchiveAt(0));
    EXPECT_EQ(files.ArchiveCount(), 0);
    EXPECT_EQ(files.Open("same.txt"), nullptr);
    (void)second;
}

// With 10 bytes, a seek to 11 fails while a seek to 10 (the end) succeeds. A relative seek of -11
// from the end would land at -1, so it fails.
TEST(TabulonArchive, MemoryAndWindowStreams)
{
    io::CZipArchive files;
    const std::string data = "0123456789";
    const auto memory = files.MakeMemoryFile(data.data(), 10, "m", false);
    EXPECT_FALSE(memory->Seek(11));
    EXPECT_TRUE(memory->Seek(10));
    EXPECT_FALSE(memory->Seek(-11, true));
    // The window starts at 3 and asks for 100 bytes, but it is cut to 10 - 3 = 7.
    const auto window = files.MakeWindowFile("w", memory, 3, 100); // cut at the stream's end
    EXPECT_EQ(window->Size(), 7);
    EXPECT_EQ(ReadAll(window), "3456789");
    EXPECT_EQ(files.MakeWindowFile("w", nullptr, 0, 1), nullptr);
    EXPECT_EQ(files.MakeMemoryFile(nullptr, 1, "n", false), nullptr);
    EXPECT_EQ(files.ListFolder(), nullptr);
    // Backslashes in the base path come back as forward slashes.
    EXPECT_EQ(files.MakeFileList("a\\b", true, true)->BasePath(), "a/b");
}
