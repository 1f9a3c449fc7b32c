#pragma once

#include "devservice/SendJob.h"
#include "devservice/ServiceData.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

// Our local stand-in of the vendor's messaging web service, for tests and the demo. It
// listens on 127.0.0.1 only, speaks the endpoints the program calls and keeps its state in
// memory, seeded from a data file.
namespace devservice {

struct RecordedPart
{
    QString name, fileName, contentType;
    QByteArray data;
    QString charset;          // from the part's content type, when it names one
    QString transferEncoding; // the part's Content-Transfer-Encoding, when given
};

struct RecordedRequest
{
    QString method, path, query;
    QMap<QString, QString> headers;        // lower-case names; repeated headers joined by ", "
    QByteArray body;
    QList<QPair<QString, QString>> fields; // form fields in order (decoded, UTF-8); for a
                                           // multipart body its parts that carry no file
                                           // (no file name, not application/octet-stream)
    QList<RecordedPart> parts;             // multipart parts in order
    QString endpoint;                      // the fault/endpoint name the request matched
};

enum class FaultKind { None, Delay, Drop, Status500, Malformed, EmptyBody, NonObject, Redirect, Trickle, Oversized };

struct Fault
{
    FaultKind kind = FaultKind::None;
    int delayMs = 0; // Delay: the wait; other kinds: an extra wait before the fault
    int times = 0;   // how many requests the fault applies to; 0: every request
    // Redirect: the status (301, 302, 303, 307 or 308) and the Location header as given.
    int status = 302;
    QString location;
    // Trickle: the normal answer, sent chunkBytes at a time every intervalMs.
    int chunkBytes = 2;
    int intervalMs = 1000;
    // Oversized: a 200 answer of this many bytes (0: without end); chunked: without a
    // Content-Length, so the client learns the size only by reading.
    qint64 bytes = 0;
    bool chunked = false;
};

class DevServiceImpl;

class DevService
{
public:
    // Empty: the demo data compiled in (devservice/demo-data.json). A file that cannot be
    // read or parsed leaves the service empty; loadError() tells why.
    explicit DevService(const QString& dataFile = QString());
    ~DevService(); // stops

    DevService(const DevService&) = delete;
    DevService& operator=(const DevService&) = delete;

    // Listens on 127.0.0.1; port 0 takes a free port. With a certificate and key it serves
    // HTTPS only. False when it cannot listen (or is already running). Ignores SIGPIPE for
    // the process: a dropped connection must not end it.
    bool start(int port = 0, const QString& certFile = QString(), const QString& keyFile = QString());
    // A second, plain-http listener on the same state (the demo serves downloads over http
    // while the service itself runs over https). Call after start().
    bool startPlain(int port = 0);
    int port() const;
    int plainPort() const;
    QString hostPort() const; // "127.0.0.1:<port>"
    bool isTls() const;
    void stop();

    QString loadError() const;
    // Replaces the whole state from a data file's content (also between tests).
    bool loadData(const QByteArray& json, QString* error = nullptr);
    static QByteArray DemoData();

    // Folder for GET /appfile/<name> and GET/HEAD /filedown.php?f=N ("setup-N.exe").
    void setFilesFolder(const QString& dir);

    // Endpoint names: login, version, imgfile, sendmsg, group, diary, mymsg, mobileuser,
    // denyphone, sendphone, quillon (the manager login; "manager" works too), appfile,
    // filedown, web (the web pages), upimg (uploaded pictures), tile (map tiles), geocoder
    // (search and reverse lookup). A fault with `times` lifts itself after that many
    // requests.
    void setFault(const QString& endpoint, Fault fault);
    void clearFaults();

    QList<RecordedRequest> requests() const;
    void clearRequests();

    // State access for tests.
    std::optional<Account> account(const QString& userid) const;
    void setAccount(const Account& account); // replaces the account with the same userid, or adds it
    double balance(const QString& userid) const;
    void setBalance(const QString& userid, double money);
    QString sessionId(const QString& userid) const;
    QList<OptOutEntry> optOut(const QString& userid) const;
    void setOptOut(const QString& userid, const QList<OptOutEntry>& entries, const QString& maxdenydate = QString());
    QList<SavedMessage> savedMessages(const QString& userid) const;
    void setVersion(const QString& currentVersion, const QString& minVersion);
    QList<SendJob> sendJobs() const;
    void clearSendJobs();
    // Replaces the manager account with the same userid, or adds it.
    void setManager(const ManagerAccount& manager);
    // The geocoder's places (what a search finds and a reverse lookup names).
    QList<Place> places() const;
    void setPlaces(const QList<Place>& places);
    // Pictures uploaded through imgfile, by the file name the service gave them.
    QMap<QString, QByteArray> uploadedImages() const;

private:
    std::unique_ptr<DevServiceImpl> d;
};

struct TestCertificate
{
    QString caFile, certFile, keyFile; // all empty when making them failed
};

// Makes a self-signed CA and a server certificate for 127.0.0.1 and localhost, signed by
// it, in dir (created when missing): ca.pem, server.pem, server.key (mode 0600).
TestCertificate MakeTestCertificate(const QString& dir);

} // namespace devservice
