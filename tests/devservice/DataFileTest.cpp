/*
 * Checks that the devservice starts from a JSON data file a test writes and answers a login from
 * it, and that unreadable or invalid files are reported through loadError.
 */
#include "devservice/DevService.h"
#include "tests/devservice/HttpClient.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each call overwrites the same data.json (Truncate), so one directory serves every case of a
// loop.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath("data.json");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
}

TEST(DataFileTest, AServiceStartsFromTheFileATestWrites)
{
    QTemporaryDir dir;
    const QByteArray data = R"({
        "version": {"currentVersion": "2.0.0.0", "minVersion": "1.0.0.0"},
        "accounts": [{"userid": "shop", "userpw": "pw12", "usercode": "S1", "money": "1234.5",
                      "aeskey": "0123456789abcdef", "aesiv": "fedcba9876543210",
                      "passwd_status": "Y", "passwd_url": "{base}/passwd/change.html"}]})";
    devservice::DevService service(WriteFile(dir, data));
    ASSERT_TRUE(service.loadError().isEmpty()) << service.loadError().toStdString();
    EXPECT_EQ(service.balance("shop"), 1234.5); // numbers may come as strings
    // Accounts come from the file alone: with only shop listed, no demo account exists.
    EXPECT_FALSE(service.account("demo").has_value());
    ASSERT_TRUE(service.start());
    // The login goes over plain http to hostPort, and start() is given no certificate.
    const QJsonObject json = QJsonDocument::fromJson(
        HttpClient("http://" + service.hostPort())
            .PostForm("/flatformconn/login.php", {{"mode", "login"}, {"userid", "shop"}, {"userpw", "pw12"}, {"site", "1"}}, QString())
            .body).object();
    EXPECT_EQ(json.value("code").toInt(), 200);
    // The account in the file lists no dealer, and the reply carries no dealerinfo.
    EXPECT_FALSE(json.contains("dealerinfo"));
    // The {base} in passwd_url is replaced by the service's own http address.
    EXPECT_EQ(json.value("myinfo").toObject().value("passwd_url").toString(),
              "http://" + service.hostPort() + "/passwd/change.html");
}

TEST(DataFileTest, UnusableFilesAreReported)
{
    QTemporaryDir dir;
    // In turn: text that is not JSON, a JSON array instead of an object, an aeskey shorter than
    // the 16 characters of the valid one, and an empty userid.
    const QByteArray cases[] = {
        "not json",
        "[1]",
        R"({"accounts": [{"userid": "a", "usercode": "A1", "aeskey": "short", "aesiv": "fedcba9876543210"}]})",
        R"({"accounts": [{"userid": "", "usercode": "A1", "aeskey": "0123456789abcdef", "aesiv": "fedcba9876543210"}]})",
    };
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.toStdString());
        devservice::DevService service(WriteFile(dir, data));
        EXPECT_FALSE(service.loadError().isEmpty());
    }
    // A path with no file behind it is reported as well.
    devservice::DevService missing(dir.filePath("missing.json"));
    EXPECT_FALSE(missing.loadError().isEmpty());
}

} // namespace
