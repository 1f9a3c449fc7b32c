/*
 * Checks the process-wide opener. Opener::SetInstance installs a RecordingOpener that records
 * addresses and folders instead of opening them, and returns the previous instance so it can be
 * restored. OpenWebUrl passes only http and https addresses with a host on to the installed
 * instance. DesktopOpener refuses other schemes, empty input and missing folders, and is the
 * instance used when none is set.
 */
#include "platform/Opener.h"
#include "platform/DesktopOpener.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class RecordingOpener : public IOpener
{
public:
    // Records the address and reports success, so the test sees exactly which addresses got past
    // the filter.
    bool OpenUrl(const QUrl& url) override
    {
        urls.append(url.toString());
        return true;
    }
    bool OpenFolder(const QString& path) override
    {
        folders.append(path);
        return true;
    }
    QStringList urls;
    QStringList folders;
};

class OpenerTest : public ::testing::Test
{
protected:
    RecordingOpener recorder;
    IOpener* previous = nullptr;
    // The previous instance is put back in TearDown, so the recorder does not stay installed after
    // the fixture that owns it is gone.
    void SetUp() override { previous = Opener::SetInstance(&recorder); }
    void TearDown() override { Opener::SetInstance(previous); }
};

TEST_F(OpenerTest, OnlyWebAddressesReachTheDesktop)
{
    struct Case
    {
        const char* address;
        bool opens;
    };
    const Case cases[] = {
        {"https://pay.example.test/passwd?userid=kim", true},
        {"http://127.0.0.1:9000/", true},
        {"Http://Example.test/", true},
        {"file:///home/user/.bashrc", false},
        {"javascript:alert(document.cookie)", false},
        {"mailto:a@example.test", false},
        {"/usr/bin/xterm", false},
        {"ssh://example.test", false},
        {"http://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        recorder.urls.clear();
        EXPECT_EQ(Opener::OpenWebUrl(QString::fromLatin1(c.address)), c.opens);
        EXPECT_EQ(recorder.urls.size(), c.opens ? 1 : 0);
    }
}

TEST_F(OpenerTest, FoldersGoToTheInstalledOpener)
{
    EXPECT_TRUE(Opener::OpenFolder(QStringLiteral("/tmp")));
    EXPECT_EQ(recorder.folders, QStringList{QStringLiteral("/tmp")});
}

TEST(DesktopOpenerTest, RefusesWhatIsNotAWebPageOrAFolder)
{
    DesktopOpener desktop;
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", ""})
        EXPECT_FALSE(desktop.OpenUrl(QUrl(QString::fromLatin1(address)))) << address;
    // Both a path that does not exist and an empty one are refused.
    EXPECT_FALSE(desktop.OpenFolder(QStringLiteral("/no/such/folder/anywhere")));
    EXPECT_FALSE(desktop.OpenFolder(QString()));
}

TEST(DesktopOpenerTest, IsTheDefaultInstance)
{
    // Setting null leaves the opener to fall back to a DesktopOpener.
    IOpener* previous = Opener::SetInstance(nullptr);
    EXPECT_NE(dynamic_cast<DesktopOpener*>(Opener::Instance()), nullptr);
    Opener::SetInstance(previous);
}

} // namespace
