/*
 * Drives HttpTransport against the local test service of ProtocolFixture, which records each
 * request it gets and can be told to fail a given path. Downloads must land whole under their name
 * with mode 0600, and leave no file, or an earlier file untouched, when the transfer, the server
 * or the folder fails. The verified flag of Download reports whether a certificate was checked.
 * PostForm must keep control characters out of the request line and header lines. Each test starts
 * the service, plain or TLS, before serving files or sending requests.
 */
#include "service/HttpTransport.h"
#include "service/Moduleselector.h"
#include "tests/service/ProtocolFixture.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

constexpr DownloadLimits kLimits = TransferLimits::kResourceLibrary;

// 200000 bytes of a pattern that repeats only every 256 bytes, so a truncated or shifted copy
// fails the comparison.
QByteArray Payload()
{
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data.append(static_cast<char>(i * 7));
    return data;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TransportDownload : public ProtocolFixture
{
protected:
    // The 4321 bytes of setup-1.exe are what the HTTPS test expects from filedown.php?f=1;
    // NimbraRes.dll is fetched under /appfile/.
    void ServeFiles()
    {
        WriteFile(files.filePath(QStringLiteral("NimbraRes.dll")), Payload());
        WriteFile(files.filePath(QStringLiteral("setup-1.exe")), QByteArray(4321, 'x'));
        service->setFilesFolder(files.path());
    }
    QString AppFileUrl(const QString& name) const
    {
        // Uses the same base URL the module downloads from, so the request reaches the test
        // service.
        return ModuleSelector().GetDownloadBaseUrl() + QStringLiteral("/appfile/") + name;
    }

    QTemporaryDir files;
    QTemporaryDir target;
};

TEST_F(TransportDownload, CompleteDownloadLandsUnderItsNameOverPlainHttp)
{
    StartPlain();
    ServeFiles();
    const QString path = target.filePath(QStringLiteral("NimbraRes.dll"));
    bool verified = true;
    EXPECT_TRUE(HttpTransport::Download(AppFileUrl(QStringLiteral("NimbraRes.dll")), path, kLimits, &verified));
    EXPECT_EQ(ReadFile(path), Payload());
    // Plain HTTP has no certificate to check, so verified is cleared although it started true.
    EXPECT_FALSE(verified);
    // Hidden entries are listed too, so a leftover temporary file beside the result would fail
    // this.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("NimbraRes.dll")});
    // A download is the user's alone until its caller decides otherwise.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Exactly one GET reached appfile for this healthy download.
    const auto seen = RequestsTo(QStringLiteral("appfile"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().method, QStringLiteral("GET"));
    EXPECT_EQ(seen.first().headers.value(QStringLiteral("user-agent")), QStringLiteral("Quillon PC"));
    // The module's download is the same function.
    const QString second = target.filePath(QStringLiteral("copy.dll"));
    EXPECT_TRUE(module->GetHttpFile(AppFileUrl(QStringLiteral("NimbraRes.dll")), second));
    EXPECT_EQ(ReadFile(second), Payload());
}

TEST_F(TransportDownload, FailedDownloadLeavesNoFile)
{
    StartPlain();
    ServeFiles();
    const QString path = target.filePath(QStringLiteral("QuillonRes.dll"));
    // 404: the service has no such file.
    EXPECT_FALSE(HttpTransport::Download(AppFileUrl(QStringLiteral("Missing.dll")), path, kLimits));
    EXPECT_FALSE(QFile::exists(path));
    // A dropped connection and a 500.
    for (const auto kind : {devservice::FaultKind::Drop, devservice::FaultKind::Status500}) {
        service->setFault(QStringLiteral("appfile"), {kind, 0});
        EXPECT_FALSE(HttpTransport::Download(AppFileUrl(QStringLiteral("NimbraRes.dll")), path, kLimits));
        EXPECT_FALSE(QFile::exists(path));
    }
    // A folder that cannot be written to.
    EXPECT_FALSE(HttpTransport::Download(AppFileUrl(QStringLiteral("NimbraRes.dll")),
                                         target.filePath(QStringLiteral("no/such/folder/x.dll")), kLimits));
    // Folders are listed too, so any created part of the missing folder path would also fail this.
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(TransportDownload, FailedDownloadKeepsAnEarlierFileIntact)
{
    StartPlain();
    ServeFiles();
    const QString path = target.filePath(QStringLiteral("NimbraRes.dll"));
    // The earlier content must survive the dropped transfer that follows.
    WriteFile(path, "older");
    service->setFault(QStringLiteral("appfile"), {devservice::FaultKind::Drop, 0});
    EXPECT_FALSE(HttpTransport::Download(AppFileUrl(QStringLiteral("NimbraRes.dll")), path, kLimits));
    EXPECT_EQ(ReadFile(path), QByteArray("older"));
}

TEST_F(TransportDownload, HttpsDownloadReportsAVerifiedTransfer)
{
    StartTls(true);
    ServeFiles();
    const QString url = ModuleSelector().GetServerUrl() + QStringLiteral("/filedown.php?f=1");
    ASSERT_TRUE(url.startsWith(QLatin1String("https://")));
    HttpTransport transport;
    // The HEAD reply gives the length of the 4321-byte setup-1.exe.
    const HttpResult head = transport.Head(url, 20);
    EXPECT_TRUE(head.ok);
    EXPECT_EQ(head.contentLength, 4321);
    const QString path = target.filePath(QStringLiteral("quillon.exe"));
    bool verified = false;
    EXPECT_TRUE(HttpTransport::Download(url, path, kLimits, &verified));
    // Set only because this transfer ran over TLS with a checked certificate.
    EXPECT_TRUE(verified);
    EXPECT_EQ(ReadFile(path).size(), 4321);
}

TEST_F(TransportDownload, UnverifiedCertificateFailsWithoutAFile)
{
    // The service presents a certificate that fails verification, so the download fails and
    // verified ends false though it started true.
    StartTls(false);
    ServeFiles();
    const QString path = target.filePath(QStringLiteral("quillon.exe"));
    bool verified = true;
    EXPECT_FALSE(HttpTransport::Download(ModuleSelector().GetServerUrl() + QStringLiteral("/filedown.php?f=1"), path,
                                         kLimits, &verified));
    EXPECT_FALSE(verified);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TransportDownload, LineBreaksAreRemovedAndOtherControlCharactersRefused)
{
    StartPlain();
    HttpTransport transport;
    const QString base = ModuleSelector().GetServerUrl();
    // A CR LF pair inside the URL is dropped, so the request goes to /flatformconn/version.php.
    const HttpResult cleaned = transport.PostForm(base + QStringLiteral("/flatformconn/ver\r\nsion.php"),
                                                  {QStringLiteral("mode=version"), QStringLiteral("site=2")},
                                                  {{"sessionid", QByteArray()}}, 20);
    EXPECT_TRUE(cleaned.ok);
    ASSERT_EQ(RequestsTo(QStringLiteral("version")).size(), 1);
    EXPECT_EQ(RequestsTo(QStringLiteral("version")).first().path, QStringLiteral("/flatformconn/version.php"));

    service->clearRequests();
    // A lone LF, a 0x01 byte, and a lone CR followed by header text each make PostForm fail.
    for (const QString& bad : {base + QStringLiteral("/flatformconn/version.php\n"),
                               base + QStringLiteral("/flatformconn/\x01version.php"),
                               base + QStringLiteral("/flatformconn/version.php\rX: y")}) {
        const HttpResult r = transport.PostForm(bad, {QStringLiteral("mode=version")}, {}, 20);
        EXPECT_FALSE(r.ok);
    }
    // None of the refused requests reached the service, whose earlier record was cleared before
    // them.
    EXPECT_TRUE(service->requests().isEmpty());
}

TEST_F(TransportDownload, HeaderValuesCannotAddHeaderLines)
{
    StartPlain();
    HttpTransport transport;
    const HttpResult r = transport.PostForm(ModuleSelector().GetServerUrl() + QStringLiteral("/flatformconn/version.php"),
                                            {QStringLiteral("mode=version")},
                                            {{"sessionid", QByteArray("abc\r\nX-Injected: 1")}}, 20);
    EXPECT_TRUE(r.ok);
    const auto seen = service->requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen.first().headers.contains(QStringLiteral("x-injected")));
    // The CR LF is removed from the value, so its tail stays inside sessionid instead of becoming
    // a header line of its own.
    EXPECT_EQ(seen.first().headers.value(QStringLiteral("sessionid")), QStringLiteral("abcX-Injected: 1"));
}

} // namespace
