#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// One part of a multipart/form-data body: a text field (data) or a file part (filePath).
struct MultipartPart
{
    QByteArray name;
    QByteArray data;
    QString filePath;
    QByteArray fileName;
    // Empty: no Content-Type header for the part.
    QByteArray contentType;
    // Content-Transfer-Encoding, e.g. "8bit"; empty: none.
    QByteArray encoder;

    static MultipartPart Text(const QByteArray& name, const QString& value, bool utf8Charset);
    static MultipartPart File(const QByteArray& name, const QString& path);
};

struct HttpResult
{
    // The transfer completed with a status below 400.
    bool ok = false;
    long status = 0;
    QByteArray body;
    QByteArray contentType;
    qint64 contentLength = -1;
    QString error;
    // Completed over https: the peer's certificate and host name were verified (always on).
    bool verifiedHttps = false;

    // The body as text: UTF-8 unless the reply names another charset.
    QString Text() const;
};

// The bounds of one download: the whole transfer must end within totalSeconds and bring
// at most maxBytes. Besides, any download that moves no byte for kStallSeconds has stalled.
struct DownloadLimits
{
    int totalSeconds;
    qint64 maxBytes;
};

namespace TransferLimits {
// A reply of the service is a JSON object of a page of rows; 4 MiB holds every page the
// program asks for many times over.
constexpr qint64 kReplyBytes = 4LL << 20;
// The opt-out list comes whole in one page of up to 500,000 rows of about 75 bytes.
constexpr qint64 kOptOutReplyBytes = 64LL << 20;
// The edition's resource library (a few MB of pictures), fetched at start.
constexpr DownloadLimits kResourceLibrary{300, 64LL << 20};
// The installer of an update.
constexpr DownloadLimits kInstaller{1800, 512LL << 20};
constexpr int kStallSeconds = 60;
} // namespace TransferLimits

// HTTP over libcurl, one easy handle per object: make one object per thread. Every request
// sends the user agent "Quillon PC" (unless told another), verifies TLS peers (with the
// deployment's CA file when one is set) and travels on a connection of its own, so the
// library never sends a request a second time on a fresh connection after a kept-alive one
// died. Redirects are followed, at most 5, only while they stay on the scheme, host and
// port the request started from; a redirect elsewhere ends the request as a failure before
// anything reaches the other host. A URL still holding a control character after its CR-LF
// pairs are removed is refused without a request. A reply body larger than its cap ends
// the transfer as a failure as soon as that is known.
class HttpTransport
{
public:
    // Bytes received so far and the whole length (0 while unknown), from the transfer's thread.
    using Progress = std::function<void(qint64 received, qint64 total)>;

    // Loads the transfer library and sets it up once for the process (CurlLibrary), or waits
    // while another thread does; making a transport calls it too.
    static void GlobalInit();

    HttpTransport();
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // While the flag is set, a transfer in progress ends at once as a failure.
    void SetAbortFlag(const std::atomic<bool>* abort) { m_abort = abort; }
    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    void SetUserAgent(const QByteArray& userAgent) { m_userAgent = userAgent; }

    // Form post: each line "name=value" becomes one field, name and value percent-encoded
    // UTF-8, as application/x-www-form-urlencoded; charset=UTF-8. headers are added as
    // given; an empty value is still sent.
    HttpResult PostForm(const QString& url, const QStringList& lines,
                        const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutSeconds,
                        qint64 maxReplyBytes = TransferLimits::kReplyBytes);
    HttpResult PostMultipart(const QString& url, const QList<MultipartPart>& parts, int timeoutSeconds,
                             qint64 maxReplyBytes = TransferLimits::kReplyBytes);
    // GET into a temporary file beside path, renamed to path only when the transfer is
    // complete; a failed transfer leaves no file (an older file at path stays untouched).
    HttpResult GetToFile(const QString& url, const QString& path, const DownloadLimits& limits);
    // GET into memory: the body of a reply below 400, at most maxReplyBytes.
    HttpResult Get(const QString& url, int timeoutSeconds, qint64 maxReplyBytes = TransferLimits::kReplyBytes);
    // HEAD: status and content length (-1 when the reply names none).
    HttpResult Head(const QString& url, int timeoutSeconds);

    // The general download for other modules: GET url to path through a temporary name
    // within limits; false and no file on failure. verifiedHttps (optional) tells whether
    // the transfer ran over https with a verified certificate.
    static bool Download(const QString& url, const QString& path, const DownloadLimits& limits,
                         bool* verifiedHttps = nullptr);

    // Removes every CR-LF pair; false when a control character remains.
    static bool CleanUrl(QString& url);
    // Same scheme, host and port (the scheme's default port when none is given).
    static bool SameOrigin(const QString& a, const QString& b);

    // One transfer in progress (defined where the transfers are made).
    struct Call;

private:
    bool Prepare(Call& call, const QString& url, int timeoutSeconds, qint64 maxBytes);
    void Perform(Call& call);
    bool PerformOnce(Call& call, qint64 remainingMs);

    void* m_curl = nullptr;
    const std::atomic<bool>* m_abort = nullptr;
    Progress m_progress;
    QByteArray m_userAgent = "Quillon PC";
};
