/*
 * Performs blocking HTTP and HTTPS requests through the runtime-loaded libcurl on one easy handle
 * that each HttpTransport reuses. Each public request builds a Call on its own stack. Prepare
 * resets the handle and sets the shared options, the request method adds a form body, mime parts
 * or a target file, and Perform follows redirects one hop at a time through PerformOnce, refusing
 * any that leave the starting origin. The write and progress callbacks receive the Call pointer,
 * which they use to collect the body, enforce the byte limit and honour the abort flag. Get,
 * PostForm and PostMultipart return an empty body on failure.
 */
#include "HttpTransport.h"

#include "AnsiCodec.h"
#include "CodeSite.h"
#include "Curllibrary.h"
#include "Deployment.h"
#include "Systemutil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>


namespace {

// Perform follows at most this many redirects; a redirect on the hop after the fifth followed one
// is an error.
constexpr long kMaxRedirects = 5;
// Caps only the connect phase of each hop; PerformOnce lowers it when less total time remains.
constexpr long kConnectTimeoutMs = 20000;

// Example: "text/html; Charset=\"EUC-KR\"; x" is searched in lower case, cut at ';' and stripped
// of quotes, giving "euc-kr". Without a charset the result is empty.
QByteArray charsetOf(const QByteArray& contentType)
{
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at < 0)
        return QByteArray();
    QByteArray cs = contentType.mid(at + 8);
    const qsizetype end = cs.indexOf(';');
    if (end >= 0)
        cs.truncate(end);
    return cs.trimmed().toLower().replace('"', QByteArray());
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Non-ASCII bytes and characters a URL cannot hold travel percent-encoded; everything else
// stays as given, escapes already made ("%" and two hex digits) included, so that a value
// the caller encoded keeps its meaning.
QByteArray EncodeUrl(const QByteArray& url)
{
    // URL punctuation passes through unchanged, so the scheme, path, query and fragment keep their
    // structure.
    static const QByteArray kept(":/?#[]@!$&'()*+,;=-._~");
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(url.size());
    for (qsizetype i = 0; i < url.size(); ++i) {
        const char c = url.at(i);
        // "%41" stays as it is, while "%zz", or a '%' without two following characters, becomes
        // "%25" followed by the rest.
        const bool escape = c == '%' && i + 2 < url.size() && isHexDigit(url.at(i + 1)) && isHexDigit(url.at(i + 2));
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kept.contains(c);
        if (escape || plain) {
            out += c;
        } else {
            // The unsigned cast makes bytes of 0x80 and above index the table correctly: byte 0xC3
            // becomes "%C3" and a space becomes "%20".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

// The loaded library; only called where a handle exists, which it made.
const CurlLibrary::Api& Curl()
{
    return *CurlLibrary::Get();
}

int defaultPort(const QString& scheme)
{
    // Other schemes give -1, so two URLs of that scheme with no explicit port compare as equal.
    return scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
}

} // namespace

// State of one request, living on the caller's stack until the request returns. That keeps the
// byte arrays handed to libcurl alive through the transfer, and the callbacks reach it through the
// pointer set in Prepare.
struct HttpTransport::Call
{
    // Borrowed from the transport and possibly null; onProgress ends the transfer when it reads
    // true.
    const std::atomic<bool>* abort = nullptr;
    const HttpTransport::Progress* progress = nullptr;
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    // The address the request started from; redirects must stay on its origin.
    QString origin;
    QByteArray urlBytes;
    QByteArray postBody;
    QByteArray caFile;
    int timeoutSeconds = 0;
    qint64 maxBytes = TransferLimits::kReplyBytes;
    // Counts only the body bytes that were kept; redirect bodies are not counted.
    qint64 received = 0;
    // Tells PerformOnce that a write refusal came from the size limit and not from a failed write.
    bool tooLarge = false;
    // Whether the current hop sends a body; PerformOnce clears it when a redirect switches the
    // request to GET.
    bool post = false;
    bool head = false;
    // The body goes here when set, else into result.body.
    QSaveFile* file = nullptr;
    HttpResult result;

    // Runs on every return path, the early returns in PostMultipart included, so the header list
    // and mime data are freed once.
    ~Call()
    {
        if (headers)
            Curl().slist_free_all(headers);
        if (mime)
            Curl().mime_free(mime);
    }
    // slist_append can return a new head, so the list is reassigned here and handed to libcurl
    // only once it is complete, in Perform.
    void AddHeader(const QByteArray& line) { headers = Curl().slist_append(headers, line.constData()); }
};

namespace {

using Call = HttpTransport::Call;

// Example: with maxBytes 1000 and 900 bytes received, a 200-byte chunk makes 1100, so tooLarge is
// set and 0 is returned, which makes libcurl stop the transfer.
size_t onWrite(char* data, size_t size, size_t count, void* user)
{
    auto* call = static_cast<Call*>(user);
    const size_t n = size * count;
    long status = 0;
    // Asked for each chunk, because the same callback serves every hop, and only the final
    // non-redirect reply is kept.
    Curl().easy_getinfo(call->curl, CURLINFO_RESPONSE_CODE, &status);
    // The body of a redirect is never kept.
    if (status >= 300 && status < 400)
        return n;
    if (call->received + static_cast<qint64>(n) > call->maxBytes) {
        call->tooLarge = true;
        return 0; // ends the transfer: nothing more is read
    }
    call->received += static_cast<qint64>(n);
    if (call->file)
        return call->file->write(data, static_cast<qint64>(n)) == static_cast<qint64>(n) ? n : 0;
    call->result.body.append(data, static_cast<qsizetype>(n));
    return n;
}

// A nonzero return makes libcurl abort the transfer. HEAD requests report no progress, because
// they announce a length whose body never arrives.
int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    const auto* call = static_cast<const Call*>(user);
    if (call->abort && call->abort->load())
        return 1;
    if (call->progress && *call->progress && !call->head)
        (*call->progress)(dlnow, dltotal);
    return 0;
}

} // namespace

// When utf8Charset is false, the part carries no content type, though its bytes are still UTF-8.
MultipartPart MultipartPart::Text(const QByteArray& name, const QString& value, bool utf8Charset)
{
    MultipartPart p;
    p.name = name;
    p.data = value.toUtf8();
    if (utf8Charset)
        p.contentType = "text/plain; charset=UTF-8";
    return p;
}

// Only the path and its last component are stored; PostMultipart checks and reads the file.
MultipartPart MultipartPart::File(const QByteArray& name, const QString& path)
{
    MultipartPart p;
    p.name = name;
    p.filePath = path;
    p.fileName = QFileInfo(path).fileName().toUtf8();
    p.contentType = "application/octet-stream";
    return p;
}

// The Korean charset names go to AnsiCodec::FromAnsi and the Latin-1 names to fromLatin1; anything
// else, or no charset at all, is decoded as UTF-8.
QString HttpResult::Text() const
{
    const QByteArray cs = charsetOf(contentType);
    if (cs == "euc-kr" || cs == "cp949" || cs == "ks_c_5601-1987" || cs == "windows-949" || cs == "x-windows-949")
        return AnsiCodec::FromAnsi(body);
    if (cs == "iso-8859-1" || cs == "latin1")
        return QString::fromLatin1(body);
    return QString::fromUtf8(body);
}

// Only forces the library to load and be set up; the result is not checked here.
void HttpTransport::GlobalInit()
{
    CurlLibrary::Get();
}

// m_curl stays null when the library is unavailable, and Prepare then fails every request.
HttpTransport::HttpTransport()
{
    // Without the library every request fails as one without a handle.
    if (const CurlLibrary::Api* curl = CurlLibrary::Get())
        m_curl = curl->easy_init();
}

HttpTransport::~HttpTransport()
{
    if (m_curl)
        Curl().easy_cleanup(static_cast<CURL*>(m_curl));
}

// CR LF pairs are removed silently, while any other control character rejects the address:
// "a\r\nb" becomes "ab", but "a\nb" or a tab fails.
bool HttpTransport::CleanUrl(QString& url)
{
    url.remove(QStringLiteral("\r\n"));
    for (const QChar c : url)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool HttpTransport::SameOrigin(const QString& a, const QString& b)
{
    const QUrl ua(a);
    const QUrl ub(b);
    if (!ua.isValid() || !ub.isValid())
        return false;
    const QString scheme = ua.scheme().toLower();
    return !scheme.isEmpty() && scheme == ub.scheme().toLower()
        && ua.host().compare(ub.host(), Qt::CaseInsensitive) == 0
        && ua.port(defaultPort(scheme)) == ub.port(defaultPort(scheme));
}

// The control-character check comes before the handle check, so that error wins even when there is
// no handle.
bool HttpTransport::Prepare(Call& call, const QString& rawUrl, int timeoutSeconds, qint64 maxBytes)
{
    QString url = rawUrl;
    if (!CleanUrl(url)) {
        call.result.error = QStringLiteral("the address holds a control character");
        return false;
    }
    if (!m_curl) {
        call.result.error = QStringLiteral("no HTTP handle");
        return false;
    }
    CURL* c = static_cast<CURL*>(m_curl);
    // The handle is reused across calls, so options from the previous request, such as POST,
    // NOBODY or a file callback, must be cleared first.
    Curl().easy_reset(c);
    call.abort = m_abort;
    call.progress = &m_progress;
    call.curl = c;
    // Zero or a negative value means no overall time limit in Perform.
    call.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : 0;
    call.maxBytes = maxBytes;
    call.urlBytes = EncodeUrl(url.toUtf8());
    // Taken from the encoded form, the same text that libcurl receives, and kept unchanged through
    // every hop.
    call.origin = QString::fromUtf8(call.urlBytes);
    Curl().easy_setopt(c, CURLOPT_URL, call.urlBytes.constData());
    Curl().easy_setopt(c, CURLOPT_USERAGENT, m_userAgent.constData());
    // Keeps libcurl from using signals for its timeouts, which matters because requests may run
    // off the main thread.
    Curl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Restricts libcurl to http and https, whatever the address or a redirect names.
    Curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one hop at a time, so that each target can be checked
    // before anything is sent to it.
    Curl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // A connection of its own for every request and every hop: the library re-sends a
    // request whose kept-alive connection died on it, and a send must never go out twice.
    Curl().easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    Curl().easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // Checks the peer certificate, and with 2, also that it names the host.
    Curl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Kept in the Call so the bytes outlive the transfer; when it is empty, libcurl's own CA
    // setting applies.
    call.caFile = QFile::encodeName(Deployment::CaFile());
    if (!call.caFile.isEmpty())
        Curl().easy_setopt(c, CURLOPT_CAINFO, call.caFile.constData());
    // Lets libcurl refuse a reply whose announced length already exceeds the limit; onWrite covers
    // replies without one.
    Curl().easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    Curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, &onWrite);
    Curl().easy_setopt(c, CURLOPT_WRITEDATA, &call);
    Curl().easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    Curl().easy_setopt(c, CURLOPT_XFERINFODATA, &call);
    call.AddHeader("Accept: text/html, */*");
    // A header with no value stops libcurl from sending its own Expect header before a body.
    call.AddHeader("Expect:");
    return true;
}

// One hop; true when it ended in a redirect that is to be followed.
bool HttpTransport::PerformOnce(Call& call, qint64 remainingMs)
{
    CURL* c = call.curl;
    // Zero means no overall limit to libcurl.
    Curl().easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(remainingMs));
    // Example: with 8000 ms left, the connect limit is 8000; with 60000 ms left, or no limit, it
    // is 20000.
    Curl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     remainingMs > 0 && remainingMs < kConnectTimeoutMs ? static_cast<long>(remainingMs) : kConnectTimeoutMs);
    const CURLcode rc = Curl().easy_perform(c);
    // Reset first, so a failed query leaves 0 rather than the previous hop's status.
    call.result.status = 0;
    Curl().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &call.result.status);
    const char* type = nullptr;
    call.result.contentType.clear();
    if (Curl().easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        call.result.contentType = type;
    curl_off_t length = -1;
    if (Curl().easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        call.result.contentLength = length;
    // Checked before rc, because a size refusal also ends as a write error, and this message is
    // more precise.
    if (call.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        call.result.error = QStringLiteral("the reply is larger than %1 bytes").arg(call.maxBytes);
        return false;
    }
    if (rc != CURLE_OK) {
        call.result.error = QString::fromUtf8(Curl().easy_strerror(rc));
        return false;
    }
    const long status = call.result.status;
    const char* next = nullptr;
    // Any non-3xx status, or a 3xx without a usable Location, ends the loop in Perform with no
    // error set.
    if (status < 300 || status >= 400 || Curl().easy_getinfo(c, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
        return false;
    const QString target = QString::fromUtf8(next);
    if (!SameOrigin(call.origin, target)) {
        call.result.error = QStringLiteral("redirect to another address refused: ") + target;
        return false;
    }
    // Kept in the Call, because the buffer must stay valid while libcurl uses the URL for the next
    // hop.
    call.urlBytes = target.toUtf8();
    Curl().easy_setopt(c, CURLOPT_URL, call.urlBytes.constData());
    // As browsers do: 303, and 301/302 after a post, continue as a GET without the body;
    // 307 and 308 repeat the request as it was.
    if (!call.head && (status == 303 || (call.post && (status == 301 || status == 302)))) {
        Curl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
        call.post = false;
    }
    return true;
}

// Trace: the first hop redirects with redirects=0 and the loop continues. After five followed
// redirects, a sixth redirect comes with redirects=5, which reports "more than 5 redirects".
void HttpTransport::Perform(Call& call)
{
    // Set only here, after every AddHeader call, because appending may have replaced the list
    // head.
    Curl().easy_setopt(call.curl, CURLOPT_HTTPHEADER, call.headers);
    QElapsedTimer clock;
    clock.start();
    for (long redirects = 0;; ++redirects) {
        qint64 remaining = 0; // no limit
        if (call.timeoutSeconds > 0) {
            // The clock spans every hop, so a 30-second limit with 12 s spent leaves 18000 ms for
            // the next hop.
            remaining = call.timeoutSeconds * 1000LL - clock.elapsed();
            if (remaining <= 0) {
                call.result.error = QStringLiteral("timed out");
                return;
            }
        }
        if (!PerformOnce(call, remaining)) {
            if (!call.result.error.isEmpty())
                return;
            break;
        }
        if (redirects >= kMaxRedirects) {
            call.result.error = QStringLiteral("more than %1 redirects").arg(kMaxRedirects);
            return;
        }
    }
    // The body of a status of 400 or above stays in the result here; the public methods decide
    // whether to clear it.
    if (call.result.status >= 400) {
        call.result.error = QStringLiteral("HTTP status %1").arg(call.result.status);
        return;
    }
    call.result.ok = true;
    const char* scheme = nullptr;
    long verify = -1;
    Curl().easy_getinfo(call.curl, CURLINFO_SCHEME, &scheme);
    Curl().easy_getinfo(call.curl, CURLINFO_SSL_VERIFYRESULT, &verify);
    // True only for an https transfer whose certificate check result was 0; plain http always
    // yields false.
    call.result.verifiedHttps = scheme && qstricmp(scheme, "https") == 0 && verify == 0;
}

// Each line is split at its first '=': {"a=1 2", "b"} becomes "a=1%202&b=". Both halves are
// percent-encoded as UTF-8.
HttpResult HttpTransport::PostForm(const QString& url, const QStringList& lines,
                                   const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutSeconds,
                                   qint64 maxReplyBytes)
{
    CodeSiteMethod guard("HttpTransport::PostForm");
    Call call;
    if (!Prepare(call, url, timeoutSeconds, maxReplyBytes))
        return call.result;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (!call.postBody.isEmpty())
            call.postBody += '&';
        call.postBody += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    call.AddHeader("Content-Type: application/x-www-form-urlencoded; charset=UTF-8");
    for (const auto& h : headers) {
        // A value from the service must not add header lines of its own.
        QByteArray value = h.second;
        value.replace('\r', QByteArray()).replace('\n', QByteArray());
        // libcurl sends "Name;" as a header with an empty value, whereas "Name:" would remove the
        // header.
        call.AddHeader(value.isEmpty() ? h.first + ';' : h.first + ": " + value);
    }
    CURL* c = call.curl;
    Curl().easy_setopt(c, CURLOPT_POST, 1L);
    Curl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.postBody.size()));
    // libcurl does not copy POSTFIELDS, so the body lives in the Call for the whole transfer, and
    // a 307 or 308 redirect resends it.
    Curl().easy_setopt(c, CURLOPT_POSTFIELDS, call.postBody.constData());
    call.post = true;
    Perform(call);
    if (!call.result.ok)
        call.result.body.clear();
    return call.result;
}

HttpResult HttpTransport::PostMultipart(const QString& url, const QList<MultipartPart>& parts, int timeoutSeconds,
                                        qint64 maxReplyBytes)
{
    CodeSiteMethod guard("HttpTransport::PostMultipart");
    Call call;
    if (!Prepare(call, url, timeoutSeconds, maxReplyBytes))
        return call.result;
    CURL* c = call.curl;
    // Owned by the Call, whose destructor frees it even when a part below fails.
    call.mime = Curl().mime_init(c);
    for (const MultipartPart& p : parts) {
        curl_mimepart* part = Curl().mime_addpart(call.mime);
        Curl().mime_name(part, p.name.constData());
        if (!p.filePath.isEmpty()) {
            const QFileInfo info(p.filePath);
            // Checked before libcurl sees the path, so an unreadable file fails with a clear
            // message before any connection is made.
            if (!info.isFile() || !info.isReadable()) {
                call.result.error = QStringLiteral("cannot read %1").arg(p.filePath);
                return call.result;
            }
            if (Curl().mime_filedata(part, QFile::encodeName(p.filePath).constData()) != CURLE_OK) {
                call.result.error = QStringLiteral("cannot read %1").arg(p.filePath);
                return call.result;
            }
            Curl().mime_filename(part, p.fileName.constData());
        } else {
            Curl().mime_data(part, p.data.constData(), static_cast<size_t>(p.data.size()));
        }
        if (!p.contentType.isEmpty())
            Curl().mime_type(part, p.contentType.constData());
        if (!p.encoder.isEmpty())
            Curl().mime_encoder(part, p.encoder.constData());
    }
    Curl().easy_setopt(c, CURLOPT_MIMEPOST, call.mime);
    call.post = true;
    Perform(call);
    if (!call.result.ok)
        call.result.body.clear();
    return call.result;
}

HttpResult HttpTransport::GetToFile(const QString& url, const QString& path, const DownloadLimits& limits)
{
    CodeSiteMethod guard("HttpTransport::GetToFile");
    Call call;
    QSaveFile file(path);
    // Owner only until the caller decides otherwise (an installer is then made executable).
    if (!file.open(QIODevice::WriteOnly) || !MakeOwnerOnly(file)) {
        call.result.error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
        return call.result;
    }
    if (!Prepare(call, url, limits.totalSeconds, limits.maxBytes)) {
        file.cancelWriting();
        return call.result;
    }
    CURL* c = call.curl;
    Curl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // A download that moves no byte for a minute has stalled, whatever its total limit.
    Curl().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(TransferLimits::kStallSeconds));
    call.file = &file;
    Perform(call);
    // A write that completed but cannot be committed still counts as a failure, and it also
    // withdraws the verifiedHttps flag.
    if (call.result.ok && !file.commit()) {
        call.result.ok = false;
        call.result.verifiedHttps = false;
        call.result.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    if (!call.result.ok) {
        file.cancelWriting();
        CodeSite::SendWarning(QStringLiteral("HttpTransport::GetToFile failed: ") + call.result.error);
    }
    return call.result;
}

// A plain GET, the method that easy_reset restores; the body is kept in memory up to
// maxReplyBytes.
HttpResult HttpTransport::Get(const QString& url, int timeoutSeconds, qint64 maxReplyBytes)
{
    CodeSiteMethod guard("HttpTransport::Get");
    Call call;
    if (!Prepare(call, url, timeoutSeconds, maxReplyBytes))
        return call.result;
    Perform(call);
    if (!call.result.ok)
        call.result.body.clear();
    return call.result;
}

// The body stays empty, so only the status, content type, announced length and verifiedHttps carry
// information.
HttpResult HttpTransport::Head(const QString& url, int timeoutSeconds)
{
    CodeSiteMethod guard("HttpTransport::Head");
    Call call;
    if (!Prepare(call, url, timeoutSeconds, TransferLimits::kReplyBytes))
        return call.result;
    Curl().easy_setopt(call.curl, CURLOPT_NOBODY, 1L);
    // The length a HEAD announces is not a body that arrives.
    Curl().easy_setopt(call.curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(0));
    call.head = true;
    Perform(call);
    return call.result;
}

// Uses a transport of its own, and so its own handle, for each download. verifiedHttps is written
// only when the pointer is given, and it is true only for a successful, verified https transfer.
bool HttpTransport::Download(const QString& url, const QString& path, const DownloadLimits& limits,
                             bool* verifiedHttps)
{
    CodeSiteMethod guard("HttpTransport::Download");
    CodeSite::Send(QStringLiteral("Download URL"), url);
    HttpTransport transport;
    const HttpResult r = transport.GetToFile(url, path, limits);
    if (verifiedHttps)
        *verifiedHttps = r.ok && r.verifiedHttps;
    return r.ok;
}
