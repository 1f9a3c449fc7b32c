/*
 * Sends HTTP requests with libcurl. Each public method makes a fresh easy handle, adds its own
 * body and headers, and hands the handle to Perform. Perform sets the URL and the common options,
 * runs the transfer and fills an HttpReply. The caller then frees its header list or MIME data and
 * the handle.
 */
#include "tests/devservice/HttpClient.h"

#include <QUrl>

namespace {

// Write callback: appends each block to the QByteArray given as WRITEDATA; returning the full size
// tells curl the data was taken, and any other count would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// Percent-encodes the UTF-8 bytes, so an '&', '=', '+' or newline in a value cannot split or alter
// a field; a blank becomes %20.
QByteArray Encode(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

HttpClient::HttpClient(QString baseUrl, QString caFile)
    : m_baseUrl(std::move(baseUrl))
    , m_caFile(std::move(caFile))
{
}

HttpReply HttpClient::Perform(CURL* curl, const QString& path) const
{
    HttpReply reply;
    const QByteArray url = (m_baseUrl + path).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quillon PC");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps curl from using signals for its timeouts, as calls may run on threads other than the
    // main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const QByteArray ca = m_caFile.toLocal8Bit();
    if (!m_caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    reply.error = curl_easy_perform(curl);
    // The status stays 0 when no response arrived, as with a dropped connection.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

HttpReply HttpClient::PostForm(const QString& path, const QList<QPair<QString, QString>>& fields, const QString& sessionId) const
{
    QByteArray body;
    for (const auto& field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += Encode(field.first) + '=' + Encode(field.second);
    }
    CURL* curl = curl_easy_init();
    const QByteArray session = "sessionid: " + sessionId.toUtf8();
    const QByteArray emptySession = "sessionid;";
    // A header ending in ';' is curl's way to send a header with an empty value, so "sessionid"
    // goes out even without a session.
    curl_slist* headers = curl_slist_append(nullptr, sessionId.isEmpty() ? emptySession.constData() : session.constData());
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded; charset=UTF-8");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    const HttpReply reply = Perform(curl, path);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

HttpReply HttpClient::PostMultipart(const QString& path, const QList<HttpPart>& parts) const
{
    CURL* curl = curl_easy_init();
    curl_mime* mime = curl_mime_init(curl);
    for (const HttpPart& p : parts) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, p.name.toUtf8().constData());
        curl_mime_data(part, p.data.constData(), size_t(p.data.size()));
        // isNull, not isEmpty: only a null file name leaves a plain field, so an empty but set
        // name still makes a file part.
        if (!p.fileName.isNull())
            curl_mime_filename(part, p.fileName.toUtf8().constData());
        if (!p.contentType.isEmpty())
            curl_mime_type(part, p.contentType.toUtf8().constData());
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    const HttpReply reply = Perform(curl, path);
    curl_mime_free(mime);
    curl_easy_cleanup(curl);
    return reply;
}

HttpReply HttpClient::PostRaw(const QString& path, const QByteArray& body, const QString& contentType) const
{
    CURL* curl = curl_easy_init();
    const QByteArray header = "Content-Type: " + contentType.toUtf8();
    curl_slist* headers = curl_slist_append(nullptr, header.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    // An explicit size lets the body contain zero bytes; without it curl would stop at the first
    // one.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    const HttpReply reply = Perform(curl, path);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

HttpReply HttpClient::Get(const QString& path) const
{
    CURL* curl = curl_easy_init();
    const HttpReply reply = Perform(curl, path);
    curl_easy_cleanup(curl);
    return reply;
}

HttpReply HttpClient::Head(const QString& path) const
{
    CURL* curl = curl_easy_init();
    // NOBODY turns the request into a HEAD and leaves the reply body empty.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const HttpReply reply = Perform(curl, path);
    curl_easy_cleanup(curl);
    return reply;
}
