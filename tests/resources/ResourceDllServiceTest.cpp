// The library fetch with the real transport, against the devservice on 127.0.0.1.
#include "devservice/DevService.h"
#include "service/Utilmodule.h"
#include "tests/resources/ExpectedPictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Serves a folder holding a real ZepraRes.dll copied from the build and a MERLORes.dll that starts
// with MZ and has nothing after; KestoRes.dll is never placed there, so asking for it finds
// nothing to serve.
class ResourceDllFromService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid() && target.isValid());
        ASSERT_TRUE(QFile::copy(BuiltLibrary("ZepraRes.dll"), files.filePath("ZepraRes.dll")));
        QFile broken(files.filePath("MERLORes.dll"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("MZ but nothing more");
        broken.close();
        service.setFilesFolder(files.path());
        ASSERT_TRUE(service.start(0));
    }
    QString Url(const QString& name) const
    {
        // The address is read back through hostPort after start, so the tests follow whatever port
        // the service reports.
        return QStringLiteral("http://") + service.hostPort() + QStringLiteral("/appfile/") + name;
    }
    QStringList Folders() const { return {target.filePath("program") + "/", target.filePath("userdata") + "/"}; }
    // Only the per-user folder is inspected, hidden files included, so a half-written download
    // would show up.
    QStringList Leftovers() const
    {
        return QDir(target.filePath("userdata")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    devservice::DevService service;
    QTemporaryDir files;
    QTemporaryDir target;
};

TEST_F(ResourceDllFromService, FetchesAMissingLibrary)
{
    EXPECT_TRUE(ResourceDll::Ensure("ZepraRes.dll", Folders(), Url("ZepraRes.dll"), ResourceDll::CurrentDownloader()));
    // The fetch lands in the per-user folder as its only file, and a module built on it must then
    // yield a real picture.
    EXPECT_EQ(Leftovers(), QStringList{"ZepraRes.dll"});
    TUtilModule module(target.filePath("userdata/ZepraRes.dll"));
    EXPECT_FALSE(module.GetBitmap("BTN_CLOSE_NOR").isNull());
}

TEST_F(ResourceDllFromService, RefusesABrokenOrAbsentLibrary)
{
    // Neither the broken library nor the unserved one is accepted, and no file of either is left
    // behind.
    EXPECT_FALSE(ResourceDll::Ensure("MERLORes.dll", Folders(), Url("MERLORes.dll"), ResourceDll::CurrentDownloader()));
    EXPECT_FALSE(ResourceDll::Ensure("KestoRes.dll", Folders(), Url("KestoRes.dll"), ResourceDll::CurrentDownloader()));
    EXPECT_TRUE(Leftovers().isEmpty()) << qPrintable(Leftovers().join(' '));
}

} // namespace
