#include "HttpTransport.h"

#include "AnsiCodec.h"
#include "CodeSite.h"
#include "Deployment.h"
#include "Systemutil.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

constexpr const char* kUserAgent = "Quillon PC";
constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeout = 20;
// A download that moves no byte for this long has stalled.
constexpr long kStallSeconds = 60;

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t toBuffer(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

size_t toSaveFile(char* data, size_t size, size_t count, void* user)
{
    auto* file = static_cast<QSaveFile*>(user);
    const qint64 n = static_cast<qint64>(size * count);
    return file->write(data, n) == n ? size * count : 0;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort && abort->load() ? 1 : 0;
}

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

} // namespace

struct HttpTransport::Call
{
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    QByteArray urlBytes;
    QByteArray postBody;
    QByteArray caFile;
    HttpResult result;

    ~Call()
    {
        curl_slist_free_all(headers);
        curl_mime_free(mime);
    }
    void AddHeader(const QByteArray& line) { headers = curl_slist_append(headers, line.constData()); }
};

MultipartPart MultipartPart::Text(const QByteArray& name, const QString& value, bool utf8Charset)
{
    MultipartPart p;
    p.name = name;
    p.data = value.toUtf8();
    if (utf8Charset)
        p.contentType = "text/plain; charset=UTF-8";
    return p;
}

MultipartPart MultipartPart::File(const QByteArray& name, const QString& path)
{
    MultipartPart p;
    p.name = name;
    p.filePath = path;
    p.fileName = QFileInfo(path).fileName().toUtf8();
    p.contentType = "application/octet-stream";
    return p;
}

QString HttpResult::Text() const
{
    const QByteArray cs = charsetOf(contentType);
    if (cs == "euc-kr" || cs == "cp949" || cs == "ks_c_5601-1987" || cs == "windows-949" || cs == "x-windows-949")
        return AnsiCodec::FromAnsi(body);
    if (cs == "iso-8859-1" || cs == "latin1")
        return QString::fromLatin1(body);
    return QString::fromUtf8(body);
}

HttpTransport::HttpTransport()
{
    globalInit();
    m_curl = curl_easy_init();
}

HttpTransport::~HttpTransport() { curl_easy_cleanup(static_cast<CURL*>(m_curl)); }

bool HttpTransport::CleanUrl(QString& url)
{
    url.remove(QStringLiteral("\r\n"));
    for (const QChar c : url)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool HttpTransport::Prepare(Call& call, const QString& rawUrl, int timeoutSeconds)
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
    curl_easy_reset(c);
    // Non-ASCII characters travel percent-encoded; everything else stays as given.
    call.urlBytes = url.toUtf8().toPercentEncoding(":/?#[]@!$&'()*+,;=%-._~");
    curl_easy_setopt(c, CURLOPT_URL, call.urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A redirect may leave http for https, never https for http.
    const bool https = url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    call.caFile = QFile::encodeName(Deployment::CaFile());
    if (!call.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, call.caFile.constData());
    const long total = timeoutSeconds > 0 ? timeoutSeconds : 0;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, total > 0 && total < kConnectTimeout ? total : kConnectTimeout);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, total);
    if (total == 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    }
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, m_abort);
    call.AddHeader("Accept: text/html, */*");
    call.AddHeader("Expect:");
    return true;
}

void HttpTransport::Perform(Call& call)
{
    CURL* c = static_cast<CURL*>(m_curl);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, call.headers);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &call.result.status);
    const char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        call.result.contentType = type;
    curl_off_t length = -1;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        call.result.contentLength = length;
    if (rc != CURLE_OK) {
        call.result.error = QString::fromUtf8(curl_easy_strerror(rc));
        return;
    }
    if (call.result.status >= 400) {
        call.result.error = QStringLiteral("HTTP status %1").arg(call.result.status);
        return;
    }
    call.result.ok = true;
    const char* scheme = nullptr;
    long verify = -1;
    curl_easy_getinfo(c, CURLINFO_SCHEME, &scheme);
    curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verify);
    call.result.verifiedHttps = scheme && qstricmp(scheme, "https") == 0 && verify == 0;
}

HttpResult HttpTransport::PostForm(const QString& url, const QStringList& lines,
                                   const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutSeconds)
{
    CodeSiteMethod guard("HttpTransport::PostForm");
    Call call;
    if (!Prepare(call, url, timeoutSeconds))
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
        call.AddHeader(value.isEmpty() ? h.first + ';' : h.first + ": " + value);
    }
    CURL* c = static_cast<CURL*>(m_curl);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.postBody.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, call.postBody.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &toBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &call.result.body);
    Perform(call);
    if (!call.result.ok)
        call.result.body.clear();
    return call.result;
}

HttpResult HttpTransport::PostMultipart(const QString& url, const QList<MultipartPart>& parts, int timeoutSeconds)
{
    CodeSiteMethod guard("HttpTransport::PostMultipart");
    Call call;
    if (!Prepare(call, url, timeoutSeconds))
        return call.result;
    CURL* c = static_cast<CURL*>(m_curl);
    call.mime = curl_mime_init(c);
    for (const MultipartPart& p : parts) {
        curl_mimepart* part = curl_mime_addpart(call.mime);
        curl_mime_name(part, p.name.constData());
        if (!p.filePath.isEmpty()) {
            const QFileInfo info(p.filePath);
            if (!info.isFile() || !info.isReadable()) {
                call.result.error = QStringLiteral("cannot read %1").arg(p.filePath);
                return call.result;
            }
            if (curl_mime_filedata(part, QFile::encodeName(p.filePath).constData()) != CURLE_OK) {
                call.result.error = QStringLiteral("cannot read %1").arg(p.filePath);
                return call.result;
            }
            curl_mime_filename(part, p.fileName.constData());
        } else {
            curl_mime_data(part, p.data.constData(), static_cast<size_t>(p.data.size()));
        }
        if (!p.contentType.isEmpty())
            curl_mime_type(part, p.contentType.constData());
        if (!p.encoder.isEmpty())
            curl_mime_encoder(part, p.encoder.constData());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, call.mime);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &toBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &call.result.body);
    Perform(call);
    if (!call.result.ok)
        call.result.body.clear();
    return call.result;
}

HttpResult HttpTransport::GetToFile(const QString& url, const QString& path, int timeoutSeconds)
{
    CodeSiteMethod guard("HttpTransport::GetToFile");
    Call call;
    QSaveFile file(path);
    // Owner only until the caller decides otherwise (an installer is then made executable).
    if (!file.open(QIODevice::WriteOnly) || !MakeOwnerOnly(file)) {
        call.result.error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
        return call.result;
    }
    if (!Prepare(call, url, timeoutSeconds)) {
        file.cancelWriting();
        return call.result;
    }
    CURL* c = static_cast<CURL*>(m_curl);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &toSaveFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &file);
    Perform(call);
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

HttpResult HttpTransport::Head(const QString& url, int timeoutSeconds)
{
    CodeSiteMethod guard("HttpTransport::Head");
    Call call;
    if (!Prepare(call, url, timeoutSeconds))
        return call.result;
    curl_easy_setopt(static_cast<CURL*>(m_curl), CURLOPT_NOBODY, 1L);
    Perform(call);
    return call.result;
}

bool HttpTransport::Download(const QString& url, const QString& path, bool* verifiedHttps)
{
    CodeSiteMethod guard("HttpTransport::Download");
    CodeSite::Send(QStringLiteral("Download URL"), url);
    HttpTransport transport;
    const HttpResult r = transport.GetToFile(url, path);
    if (verifiedHttps)
        *verifiedHttps = r.ok && r.verifiedHttps;
    return r.ok;
}
