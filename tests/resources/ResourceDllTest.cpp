/*
 * Checks ResourceDll::Ensure and Find against two temporary search folders, the program's first
 * and the per-user one second, with a fake downloader that records each call and writes a chosen
 * body to the path it is handed. The cases cover a library already present, a fetch with
 * owner-only modes, search order, an unmakeable folder, and five downloads that must be refused
 * without a trace. A last fixture swaps the process-wide downloader and working folder to show
 * ModuleSelector finding each edition's library beside the program.
 */
#include "service/Moduleselector.h"
#include "service/Systemutil.h"
#include "service/Utilmodule.h"
#include "tests/platform/PeResourceFixture.h"
#include "tests/resources/ExpectedPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kName = "QuillonRes.dll";
// The fake downloaders only record this address; nothing in this file connects to it.
const QString kUrl = "http://127.0.0.1:9/appfile/QuillonRes.dll";

// WriteOnly truncates an existing file; true only when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Permission and special bits only, so a file for the owner alone reads 0600; -1 when stat fails.
int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

QByteArray builtLibrary()
{
    QFile file(BuiltLibrary(kName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two search folders (the program's and the per-user one) and a fake transport that
// writes what the case asks for.
class ResourceDllEnsure : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    ResourceDll::Downloader Serving(const QByteArray& body, bool reportSuccess = true)
    {
        // The body is written whatever the returned flag says, so a case can give Ensure good
        // bytes with a failure report, or bad bytes with success.
        return [this, body, reportSuccess](const QString& url, const QString& path) {
            ++calls;
            lastUrl = url;
            writeFile(path, body);
            return reportSuccess;
        };
    }
    // Every file in both folders, hidden ones included.
    QStringList Leftovers() const
    {
        QStringList all;
        for (const QString& folder : folders)
            all += QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        return all;
    }

    QTemporaryDir root;
    // Index 0 is the program's folder and 1 the per-user one; neither exists until a test makes
    // it.
    QStringList folders{root.filePath("program") + "/", root.filePath("userdata") + "/"};
    int calls = 0;
    QString lastUrl;
};

TEST_F(ResourceDllEnsure, APresentLibraryIsNotFetched)
{
    ASSERT_TRUE(QDir().mkpath(folders[1]));
    ASSERT_TRUE(writeFile(folders[1] + kName, builtLibrary()));
    EXPECT_TRUE(ResourceDll::Ensure(kName, folders, kUrl, Serving(QByteArray())));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ResourceDll::Find(kName, folders), folders[1] + kName);
}

TEST_F(ResourceDllEnsure, FetchesAMissingLibraryIntoTheUserFolderForTheUserAlone)
{
    // The program's folder may well be writable; the program still writes only below the
    // user's own folders.
    ASSERT_TRUE(QDir().mkpath(folders[0]));
    EXPECT_TRUE(ResourceDll::Ensure(kName, folders, kUrl, Serving(builtLibrary())));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastUrl, kUrl);
    EXPECT_EQ(Leftovers(), QStringList{kName});
    EXPECT_EQ(ResourceDll::Find(kName, folders), folders[1] + kName);
    // The per-user folder ends up 0700 and the library in it 0600.
    EXPECT_EQ(Mode(folders[1]), 0700);
    EXPECT_EQ(Mode(folders[1] + kName), 0600);

    TUtilModule module(ResourceDll::Find(kName, folders));
    EXPECT_FALSE(module.GetBitmap("BTN_CLOSE_NOR").isNull());
}

TEST_F(ResourceDllEnsure, ALibraryInstalledBesideTheProgramIsFoundFirst)
{
    ASSERT_TRUE(QDir().mkpath(folders[0]));
    ASSERT_TRUE(QDir().mkpath(folders[1]));
    ASSERT_TRUE(writeFile(folders[0] + kName, builtLibrary()));
    ASSERT_TRUE(writeFile(folders[1] + kName, builtLibrary()));
    // With both copies present the program's folder wins, so the list order is the search order.
    EXPECT_TRUE(ResourceDll::Ensure(kName, folders, kUrl, Serving(QByteArray())));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ResourceDll::Find(kName, folders), folders[0] + kName);
}

TEST_F(ResourceDllEnsure, NowhereToWriteMeansMissing)
{
    // A folder below a plain file can never be made, whoever runs the test.
    ASSERT_TRUE(writeFile(root.filePath("file"), "x"));
    folders[1] = root.filePath("file/userdata/");
    // Ensure fails before any download and does not fall back to making the program's folder.
    EXPECT_FALSE(ResourceDll::Ensure(kName, folders, kUrl, Serving(builtLibrary())));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(QDir(folders[0]).exists()) << "never the program's folder";
}

struct BadDownload
{
    const char* what;
    // A function rather than bytes, so the built library is read when a case runs, not when the
    // case list is built.
    std::function<QByteArray()> body;
    bool reportSuccess;
};

void PrintTo(const BadDownload& d, std::ostream* os) { *os << d.what; }

class ResourceDllRefusal : public ResourceDllEnsure, public ::testing::WithParamInterface<BadDownload> {};

TEST_P(ResourceDllRefusal, RefusesAndLeavesNoFile)
{
    // One download per case, then refusal, and no file left in either folder, hidden ones
    // included.
    EXPECT_FALSE(ResourceDll::Ensure(kName, folders, kUrl, Serving(GetParam().body(), GetParam().reportSuccess)));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Leftovers().isEmpty()) << qPrintable(Leftovers().join(' '));
    EXPECT_TRUE(ResourceDll::Find(kName, folders).isEmpty());
}

// An HTML error page, an empty body, the first third of the real library, a PE file whose only
// picture is BTN_MINI_NOR, and the real library with the transport reporting failure; each case's
// what string names its test.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceDllRefusal,
    ::testing::Values(
        BadDownload{"ErrorPage", [] { return QByteArray("<html>404 Not Found</html>"); }, true},
        BadDownload{"Empty", [] { return QByteArray(); }, true},
        BadDownload{"CutOff", [] { return builtLibrary().left(builtLibrary().size() / 3); }, true},
        BadDownload{"PeWithoutTheCloseButton",
                    [] { return pefixture::Build(true, {pefixture::RcData("BTN_MINI_NOR", "png")}); }, true},
        BadDownload{"TransportFailedAfterWriting", [] { return builtLibrary(); }, false}),
    [](const auto& info) { return std::string(info.param.what); });

// The program's own check: the built library is beside the test program in <build>/bin.
class ModuleSelectorResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process-wide downloader is saved and replaced by one that counts and fails, so any
        // fetch would show in calls; the working folder moves to an empty temporary one.
        saved = ResourceDll::CurrentDownloader();
        ResourceDll::SetDownloader([this](const QString&, const QString&) {
            ++calls;
            return false;
        });
        previousFolder = QDir::currentPath();
        ASSERT_TRUE(elsewhere.isValid());
        QDir::setCurrent(elsewhere.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(previousFolder);
        ResourceDll::SetDownloader(saved);
        SetProgramPath(QString());
    }

    ResourceDll::Downloader saved;
    QString previousFolder;
    QTemporaryDir elsewhere;
    int calls = 0;
};

TEST_F(ModuleSelectorResources, FindsTheLibraryBesideTheProgramWhateverTheWorkingFolder)
{
    // Precondition: the program folder resolves to the build's bin folder, where the edition
    // libraries are.
    ASSERT_EQ(GetProgramFolder(), QFileInfo(QStringLiteral(QUILLON_BIN_DIR)).canonicalFilePath() + "/");
    for (const char* program : {"/opt/x/quillon", "/opt/x/tovik", "/opt/x/merlo.exe"}) {
        SetProgramPath(program);
        // Each program name's library is found with calls staying 0, though /opt/x holds nothing
        // and the working folder is empty.
        EXPECT_TRUE(ModuleSelector().EnsureResourceDll()) << program;
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(ModuleSelectorResources, GetUtilModuleServesTheEditionsLibrary)
{
    SetProgramPath("/opt/x/tovik");
    TUtilModule* module = ModuleSelector().GetUtilModule();
    ASSERT_NE(module, nullptr);
    // GetUtilModule also stores the module in the global UtilModule, and deleting it clears that
    // global, as the last check shows.
    EXPECT_EQ(UtilModule, module);
    EXPECT_EQ(module->dllName(), QStringLiteral("KestoRes.dll"));
    EXPECT_FALSE(module->GetBitmap("BG_TOP_LOGO").isNull());
    delete module;
    EXPECT_EQ(UtilModule, nullptr);
}

} // namespace
