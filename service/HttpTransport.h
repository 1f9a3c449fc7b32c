#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>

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

// HTTP over libcurl, one easy handle per object: make one object per thread. Every request
// sends the user agent "Quillon PC", verifies TLS peers (with the deployment's CA file when
// one is set), follows at most 5 redirects over http/https only and never from https to
// http. A URL still holding a control character after its CR-LF pairs are removed is
// refused without a request.
class HttpTransport
{
public:
    HttpTransport();
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // While the flag is set, a transfer in progress ends at once as a failure.
    void SetAbortFlag(const std::atomic<bool>* abort) { m_abort = abort; }

    // Form post: each line "name=value" becomes one field, name and value percent-encoded
    // UTF-8, as application/x-www-form-urlencoded; charset=UTF-8. headers are added as
    // given; an empty value is still sent.
    HttpResult PostForm(const QString& url, const QStringList& lines,
                        const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutSeconds);
    HttpResult PostMultipart(const QString& url, const QList<MultipartPart>& parts, int timeoutSeconds);
    // GET into a temporary file beside path, renamed to path only when the transfer is
    // complete; a failed transfer leaves no file (an older file at path stays untouched).
    // timeoutSeconds 0: no total limit, only a stall limit.
    HttpResult GetToFile(const QString& url, const QString& path, int timeoutSeconds = 0);
    // HEAD: status and content length (-1 when the reply names none).
    HttpResult Head(const QString& url, int timeoutSeconds);

    // The general download for other modules (resource library, installer): GET url to
    // path through a temporary name; false and no file on failure. verifiedHttps (optional)
    // tells whether the transfer ran over https with a verified certificate.
    static bool Download(const QString& url, const QString& path, bool* verifiedHttps = nullptr);

    // Removes every CR-LF pair; false when a control character remains.
    static bool CleanUrl(QString& url);

private:
    struct Call;
    bool Prepare(Call& call, const QString& url, int timeoutSeconds);
    void Perform(Call& call);

    void* m_curl = nullptr;
    const std::atomic<bool>* m_abort = nullptr;
};
