/*
 * Checks that ModuleSelector picks an edition from the program path alone and takes every host,
 * URL, name and number from the deployment's [hosts] and [deny] sections. Each table row sets the
 * program path, builds a fresh selector and compares all of its answers with the row. TearDown
 * clears the path so no later test inherits it. A separate test drops main_http from the
 * deployment to show where the http editions point then.
 */
#include "service/Moduleselector.h"
#include "service/Systemutil.h"
#include "tests/common/DeploymentFixture.h"

#include <gtest/gtest.h>

namespace {

// Both sections are keyed by edition, with main as the fallback. Per the rows below, main_http
// serves the http editions and every download of the default edition. A host may carry its own
// port, as merlo's :8443 does, and that port appears unchanged in every URL of its row.
const QByteArray kHosts = "[hosts]\n"
                          "main=main.test\n"
                          "main_http=plain.test:8080\n"
                          "tovik=tovik.test\n"
                          "zepra=zepra.test\n"
                          "merlo=merlo.test:8443\n"
                          "[deny]\n"
                          "main=080.111.1111\n"
                          "tovik=080.222.2222\n"
                          "zepra=080.333.3333\n"
                          "merlo=080.444.4444\n";

struct EditionRow
{
    const char* programPath;
    int edition; // 0 Nimbra .. 4 Merlo, 5 default
    const char16_t* appName;
    const char* dll;
    const char* serverUrl;
    const char* updateUrl;
    const char* siteLine;
    const char* denyNumber;
    const char* exeName;
};

class ModuleSelectorEditions : public ::testing::TestWithParam<EditionRow>
{
protected:
    DeploymentFixture deployment{kHosts};
    void TearDown() override { SetProgramPath(QString()); }
};

TEST_P(ModuleSelectorEditions, AnswersTheEditionsRow)
{
    // Each row gets its own DeploymentFixture built from kHosts, because the member is created
    // anew for every parameterised run.
    const EditionRow& row = GetParam();
    SetProgramPath(QString::fromUtf8(row.programPath));
    const ModuleSelector s;
    // Each flag is compared with its own index, so a row passes only if the flag at row.edition is
    // the single true one. Edition 5 therefore expects all five flags false, and IsBrandEdition
    // false just below.
    const bool tests[] = {s.IsNimbra(), s.IsCaldor(), s.IsTovik(), s.IsZepra(), s.IsMerlo()};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tests[i], i == row.edition) << "edition test " << i;
    EXPECT_EQ(s.IsBrandEdition(), row.edition < 5);
    EXPECT_EQ(s.GetAppName(), QString::fromUtf16(row.appName));
    EXPECT_EQ(s.GetResourceDllName(), QLatin1String(row.dll));
    EXPECT_EQ(s.GetServerUrl(), QLatin1String(row.serverUrl));
    // The home URL is expected to equal the service URL in every row, including the default
    // edition's https one.
    EXPECT_EQ(s.GetHomeUrl(), QLatin1String(row.serverUrl));
    EXPECT_EQ(s.GetUpdateDownLoadUrl(), QLatin1String(row.updateUrl));
    EXPECT_EQ(s.GetVersionParams(), QLatin1String(row.siteLine));
    EXPECT_EQ(s.GetDenyNumber(), QLatin1String(row.denyNumber));
    EXPECT_EQ(s.GetUpdateFileNoSlashName(), QLatin1String(row.exeName));
    EXPECT_EQ(s.GetUpdateFileName(), QLatin1Char('/') + QLatin1String(row.exeName));
    EXPECT_EQ(s.GetUpdateFilePath(), GetProgramFolder() + QLatin1String(row.exeName));
}

// The edition comes from the file's base name, case-insensitively and with or without .exe, as the
// ZEPRA and Merlo.EXE rows show. It must match exactly: a matching directory, a trailing digit, or
// a shorter name with .exe all get the default row's values.
INSTANTIATE_TEST_SUITE_P(
    Table, ModuleSelectorEditions,
    ::testing::Values(
        EditionRow{"/opt/q/nimbra", 0, u"님브라", "NimbraRes.dll", "http://plain.test:8080",
                   "http://plain.test:8080/filedown.php?f=2", "site=2", "080.111.1111", "nimbra.exe"},
        EditionRow{"/opt/q/caldorlab.exe", 1, u"칼도르랩", "CaldorRes.dll", "http://plain.test:8080",
                   "http://plain.test:8080/filedown.php?f=3", "site=3", "080.111.1111", "caldorlab.exe"},
        EditionRow{"tovik", 2, u"토빅", "KestoRes.dll", "http://tovik.test",
                   "http://tovik.test/filedown.php?f=4", "site=1", "080.222.2222", "tovik.exe"},
        EditionRow{"/usr/bin/ZEPRA", 3, u"Zepra", "ZepraRes.dll", "https://zepra.test",
                   "https://zepra.test/filedown.php?f=4", "site=1", "080.333.3333", "zepra.exe"},
        EditionRow{"/a/b/Merlo.EXE", 4, u"Merlo", "MERLORes.dll", "https://merlo.test:8443",
                   "https://merlo.test:8443/filedown.php?f=4", "site=1", "080.444.4444", "merlo.exe"},
        // The default edition: https for the service, plain http for downloads.
        EditionRow{"/usr/bin/quillon", 5, u"퀼론", "QuillonRes.dll", "https://main.test",
                   "http://plain.test:8080/filedown.php?f=1", "site=1", "080.111.1111", "quillon.exe"},
        // Names that merely resemble an edition run as the default edition.
        EditionRow{"/opt/nimbra/quillon", 5, u"퀼론", "QuillonRes.dll", "https://main.test",
                   "http://plain.test:8080/filedown.php?f=1", "site=1", "080.111.1111", "quillon.exe"},
        EditionRow{"nimbra2", 5, u"퀼론", "QuillonRes.dll", "https://main.test",
                   "http://plain.test:8080/filedown.php?f=1", "site=1", "080.111.1111", "quillon.exe"},
        EditionRow{"caldor.exe", 5, u"퀼론", "QuillonRes.dll", "https://main.test",
                   "http://plain.test:8080/filedown.php?f=1", "site=1", "080.111.1111", "quillon.exe"}));

// Without main_http, an edition whose service is http uses the main host with its port under http.
// The default edition keeps https on that same host and port.
TEST(ModuleSelector, PlainHttpMainHostDefaultsToTheMainHost)
{
    DeploymentFixture deployment("[hosts]\nmain=only.test:9000\n");
    SetProgramPath(QStringLiteral("nimbra"));
    EXPECT_EQ(ModuleSelector().GetServerUrl(), QStringLiteral("http://only.test:9000"));
    SetProgramPath(QStringLiteral("quillon"));
    EXPECT_EQ(ModuleSelector().GetServerUrl(), QStringLiteral("https://only.test:9000"));
    // This test has no fixture TearDown, so it clears the path itself before it returns.
    SetProgramPath(QString());
}

} // namespace
