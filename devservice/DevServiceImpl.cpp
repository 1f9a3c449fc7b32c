/*
 * Runs a local HTTP or HTTPS server that records each GET or POST request, may act out a fault set
 * for its endpoint, and otherwise answers from in-memory service data, files, images or map
 * replies. start() builds the main listener and startPlain() adds a plain one beside it. Each
 * listener binds, runs the library's blocking loop on its own thread, and hands every request to
 * serve(). serve() records the request under the mutex, takes the endpoint's fault, then delays,
 * acts out or trickles the reply, or lets answer() choose a reply by endpoint name. stop() cancels
 * pending waits before stopping the listeners, so worker threads held in a delay can return.
 */
#include "devservice/DevServiceImpl.h"

#include "devservice/FormDecoder.h"
#include "devservice/MapService.h"
#include "devservice/ServiceContext.h"
#include "devservice/ServiceEndpoints.h"
#include "devservice/ServiceLists.h"
#include "devservice/WebPages.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QRegularExpression>

#include <chrono>
#include <csignal>

namespace devservice {

namespace {

// Only the loopback address: the stand-in is never reachable from elsewhere.
const char* const kHost = "127.0.0.1";
// The server would parse multipart and URL-encoded bodies itself (losing the part order
// and refusing forms over 8 KiB); the pre-routing step moves the content type here so
// that the raw body reaches the handlers.
const char* const kSavedContentType = "X-Devservice-Content-Type";

using Handler = QJsonObject (*)(ServiceContext&, const RecordedRequest&);

// Ties an endpoint name, the base of a /flatformconn/<name>.php path, to the function that builds
// its JSON answer.
struct Endpoint
{
    const char* name;
    Handler handler;
};

// A name not listed here has no handler, so EndpointOf does not accept it from the service pattern
// and goes on to the other path checks.
const Endpoint kEndpoints[] = {
    {"login", &ServiceEndpoints::Login},         {"version", &ServiceEndpoints::Version},
    {"imgfile", &ServiceEndpoints::UploadImage}, {"sendmsg", &ServiceEndpoints::SendMsg},
    {"group", &ServiceLists::Groups},            {"diary", &ServiceLists::Contacts},
    {"mymsg", &ServiceLists::SavedMessages},     {"mobileuser", &ServiceLists::AppMembers},
    {"denyphone", &ServiceLists::OptOut},        {"sendphone", &ServiceLists::SenderPhones},
    {"quillon", &ServiceEndpoints::ManagerLogin},
};

// Linear scan by exact, case-sensitive name; nullptr for an unknown name, which answer() then
// treats as a non-service path.
Handler HandlerOf(const QString& endpoint)
{
    for (const Endpoint& e : kEndpoints) {
        if (endpoint == QLatin1String(e.name))
            return e.handler;
    }
    return nullptr;
}

// The checks run in order and the first hit wins; an empty result makes answer() reply 404. The
// manager pattern accepts any directory prefix, e.g. "/a/b/flatformconn/quillon.php" gives
// "quillon", which is also the fault key FaultInjector::set maps "manager" to.
QString EndpointOf(const QString& path)
{
    // Only lower-case letters match, so "/flatformconn/sendMsg.php" is not a service path.
    static const QRegularExpression service(QStringLiteral("^/flatformconn/([a-z]+)\\.php$"));
    static const QRegularExpression manager(QStringLiteral("^(/[^?#]*)?/flatformconn/quillon\\.php$"));
    static const QRegularExpression web(QStringLiteral("^/(appweb|member|manual|order|rboard|event|passwd)/"));
    const QRegularExpressionMatch m = service.match(path);
    // A well-formed name without a handler, e.g. "/flatformconn/foo.php", falls through every
    // later check and ends empty.
    if (m.hasMatch() && HandlerOf(m.captured(1)))
        return m.captured(1);
    if (manager.match(path).hasMatch())
        return QStringLiteral("quillon");
    if (path.startsWith(QLatin1String("/appfile/")))
        return QStringLiteral("appfile");
    if (path == QLatin1String("/filedown.php"))
        return QStringLiteral("filedown");
    if (path.startsWith(QLatin1String("/upimg/")))
        return QStringLiteral("upimg");
    if (path.startsWith(QLatin1String("/tile/")))
        return QStringLiteral("tile");
    if (path.startsWith(QLatin1String("/geocoder/")))
        return QStringLiteral("geocoder");
    if (web.match(path).hasMatch())
        return QStringLiteral("web");
    return QString();
}

// Header lines as sent, empty values included; names lower-cased.
QMap<QString, QString> ParseHead(const QByteArray& head)
{
    QMap<QString, QString> headers;
    const QList<QByteArray> lines = head.split('\n');
    // Starts at 1 to skip the request line. A line with no colon, or with the colon first, is
    // skipped. A repeated name is joined with ", ", e.g. "Accept: a" and "Accept: b" give "a, b".
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString name = QString::fromLatin1(line.left(colon).trimmed()).toLower();
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        headers.insert(name, headers.contains(name) ? headers.value(name) + QStringLiteral(", ") + value : value);
    }
    return headers;
}

// Builds the copy of a request that is kept in records and passed to handlers, and decodes its
// body by content type: multipart when a boundary is present; URL-encoded when the type says so or
// when a POST has no type; otherwise only the raw body is kept.
RecordedRequest Record(const httplib::Request& req, const QByteArray& rawHead)
{
    RecordedRequest r;
    r.method = QString::fromStdString(req.method);
    r.path = QString::fromStdString(req.path);
    // The query is taken raw from the target, still percent-encoded, for Geocode to read.
    const std::string::size_type q = req.target.find('?');
    if (q != std::string::npos)
        r.query = QString::fromStdString(req.target.substr(q + 1));
    QByteArray contentType;
    for (const auto& [name, value] : req.headers) {
        QString key = QString::fromStdString(name).toLower();
        // Gives the header hidden by the pre-routing step its real name back, and keeps its value
        // for decoding.
        if (key.compare(QLatin1String(kSavedContentType), Qt::CaseInsensitive) == 0) {
            key = QStringLiteral("content-type");
            contentType = QByteArray::fromStdString(value);
        }
        const QString v = QString::fromStdString(value);
        r.headers.insert(key, r.headers.contains(key) ? r.headers.value(key) + QStringLiteral(", ") + v : v);
    }
    // The raw head from the plain frontend replaces all the library's headers, so the content type
    // is then read from it instead.
    if (!rawHead.isEmpty()) {
        r.headers = ParseHead(rawHead);
        contentType = r.headers.value(QStringLiteral("content-type")).toUtf8();
    }
    r.body = QByteArray::fromStdString(req.body);
    const QByteArray boundary = FormDecoder::Boundary(contentType);
    if (!boundary.isEmpty()) {
        // The result is not checked: parts decoded before the body stops being well-formed are
        // kept, and the rest are left out.
        FormDecoder::DecodeMultipart(r.body, boundary, r.parts);
        for (const RecordedPart& p : std::as_const(r.parts)) {
            // Only parts IsFilePart rejects become fields, their data read as UTF-8; the others
            // stay only in parts.
            if (!IsFilePart(p))
                r.fields.append({p.name, QString::fromUtf8(p.data)});
        }
    } else if (contentType.trimmed().toLower().startsWith("application/x-www-form-urlencoded")
               || (r.method == QLatin1String("POST") && contentType.isEmpty())) {
        r.fields = FormDecoder::DecodeUrlEncoded(r.body);
    }
    r.endpoint = EndpointOf(r.path);
    return r;
}

// The status is always 200, whatever the JSON says.
void SetJson(httplib::Response& res, const QByteArray& body)
{
    res.status = 200;
    res.set_content(body.toStdString(), "application/json; charset=UTF-8");
}

// The most bytes one provider call produces.
constexpr std::size_t kOversizedChunk = 64 * 1024;

// Byte `at` of an oversized answer of `total` bytes (0: without end): one JSON object
// whose padding makes it long.
char OversizedByte(qint64 at, qint64 total)
{
    static const QByteArray head = R"({"code":200,"msg":"","pad":")";
    static const QByteArray tail = R"("})";
    if (at < head.size())
        return head.at(at);
    if (total > 0 && at >= total - tail.size())
        return tail.at(at - (total - tail.size()));
    return 'x';
}

// The chunk builder fills up to 64 KiB from offset and stops at total. An empty chunk means the
// end was passed, so it marks the sink done. With total 0 it goes on until a write fails or the
// faults are cancelled. Chunked transfer is used when asked for or when there is no end. Otherwise
// a fixed length is announced and only the offset is passed on.
void Oversize(const Fault& fault, FaultInjector& faults, httplib::Response& res)
{
    const qint64 total = fault.bytes;
    const auto chunk = [&faults, total](size_t offset, httplib::DataSink& sink) {
        // Lets stop() end an endless answer instead of waiting for the client to hang up.
        if (faults.cancelled())
            return false;
        std::string data;
        for (qint64 i = 0; i < qint64(kOversizedChunk) && (total == 0 || qint64(offset) + i < total); ++i)
            data.push_back(OversizedByte(qint64(offset) + i, total));
        if (data.empty()) {
            sink.done();
            return true;
        }
        return sink.write(data.data(), data.size());
    };
    res.status = 200;
    if (fault.chunked || total == 0)
        res.set_chunked_content_provider("application/json; charset=UTF-8", chunk);
    else
        res.set_content_provider(size_t(total), "application/json; charset=UTF-8",
                                 [chunk](size_t offset, size_t, httplib::DataSink& sink) { return chunk(offset, sink); });
}

// The answer already made, sent a few bytes at a time.
void Trickle(const Fault& fault, FaultInjector& faults, httplib::Response& res)
{
    // The finished body moves into shared storage so that every copy of the provider reads the
    // same bytes for as long as the stream lasts.
    const auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    std::string type = res.get_header_value("Content-Type");
    // Moved into the provider's own content type, so the reply carries just one.
    res.headers.erase("Content-Type");
    if (type.empty())
        type = "application/octet-stream";
    // A size of 0 or less becomes 1.
    const std::size_t step = std::size_t(std::max(1, fault.chunkBytes));
    const int interval = fault.intervalMs;
    res.set_content_provider(body->size(), type,
                             [body, step, interval, &faults](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (!faults.wait(interval))
                                     return false;
                                 // Writes at most step bytes per call. For a 10-byte body and
                                 // chunkBytes 3, the writes are 3, 3, 3 and 1, each after one
                                 // interval.
                                 return sink.write(body->data() + offset, std::min(step, length));
                             });
}

// Acts out a fault other than a plain delay or a trickle; false when the request is to
// be served.
bool ActOut(const Fault& fault, FaultInjector& faults, const httplib::Request& req, httplib::Response& res)
{
    switch (fault.kind) {
    case FaultKind::Drop:
        // The 500 is set after the socket is already shut down, so the client never reads it.
        FaultInjector::DropConnection(req);
        res.status = 500;
        return true;
    case FaultKind::Status500:
        // The body reads as success on purpose: a client must not trust a failed status.
        res.status = 500;
        res.set_content(R"({"code":200,"msg":"internal error"})", "application/json; charset=UTF-8");
        return true;
    case FaultKind::Malformed:
        // JSON cut off inside a string, sent with status 200.
        SetJson(res, R"({"code":200,"msg":"잘린 응답)");
        return true;
    case FaultKind::EmptyBody:
        // Status 200 with an empty body.
        SetJson(res, QByteArray());
        return true;
    case FaultKind::NonObject:
        // Valid JSON, but an array where an object is expected.
        SetJson(res, R"([{"code":200,"msg":""}])");
        return true;
    case FaultKind::Redirect:
        // Both the status and the target come from the fault.
        res.status = fault.status;
        res.set_header("Location", fault.location.toStdString());
        return true;
    case FaultKind::Oversized:
        Oversize(fault, faults, res);
        return true;
    default:
        return false;
    }
}

} // namespace

DevServiceImpl::DevServiceImpl() = default;

// Stops first so that the listener threads are joined before the members they use are destroyed.
DevServiceImpl::~DevServiceImpl()
{
    stop();
}

// Fails if the service is already running or the server cannot be built, for example when the TLS
// files cannot be loaded. A cert or key path, either one, selects TLS.
bool DevServiceImpl::start(int wanted, const QString& certFile, const QString& keyFile)
{
    if (m_main.server)
        return false;
    const bool secure = !certFile.isEmpty() || !keyFile.isEmpty();
    if (secure)
        m_main.server = std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(), keyFile.toLocal8Bit().constData());
    else
        m_main.server = std::make_unique<httplib::Server>();
    if (!m_main.server->is_valid()) {
        m_main.server.reset();
        return false;
    }
    // Clears a cancel left by an earlier stop(); without this, every delay would end at once.
    faults.reset();
    m_main.secure = secure;
    installRoutes(m_main);
    // On failure stopListener tidies up whatever was set up, such as a frontend or thread, and
    // leaves port at 0.
    if (!listen(m_main, wanted)) {
        stopListener(m_main);
        return false;
    }
    port = m_main.port;
    tls = secure;
    return true;
}

// Needs the main listener to be started first, and allows only one plain listener.
bool DevServiceImpl::startPlain(int wanted)
{
    if (!m_main.server || m_plain.server)
        return false;
    m_plain.server = std::make_unique<httplib::Server>();
    m_plain.secure = false;
    installRoutes(m_plain);
    if (!listen(m_plain, wanted)) {
        stopListener(m_plain);
        return false;
    }
    plainPort = m_plain.port;
    return true;
}

// Plain listeners bind the server to a free internal loopback port and put the frontend on the
// wanted port. TLS listeners bind directly, with wanted 0 meaning any free port. The public port
// ends up in listener.port.
bool DevServiceImpl::listen(Listener& listener, int wanted)
{
    // A dropped connection makes the next write fail; that must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    httplib::Server& server = *listener.server;
    server.set_keep_alive_timeout(2);
    // A reply leaves in several writes (head, then body); without this each later write of
    // a TLS reply waits for the client's delayed acknowledgement, 40 ms a request.
    server.set_tcp_nodelay(true);
    if (!listener.secure) {
        // Behind the frontend: one request per internal connection, on a free port.
        server.set_keep_alive_max_count(1);
        const int internal = server.bind_to_any_port(kHost);
        if (internal <= 0)
            return false;
        listener.frontend = std::make_unique<PlainFrontend>();
        if (!listener.frontend->start(wanted, internal))
            return false;
        listener.port = listener.frontend->port();
    } else if (wanted == 0) {
        listener.port = server.bind_to_any_port(kHost);
        if (listener.port <= 0)
            return false;
    } else {
        if (!server.bind_to_port(kHost, wanted))
            return false;
        listener.port = wanted;
    }
    // The thread uses the server by reference; the Listener owns the server until stopListener has
    // joined this thread.
    listener.thread = std::thread([&server] { server.listen_after_bind(); });
    // A stop that came before the thread began to listen would be missed, and the listener
    // would run on for ever: the listener is started only once it listens.
    for (int i = 0; i < 5000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // False when the loop is not running after about 5000 one-millisecond waits; the caller then
    // stops the listener, which joins the thread.
    return server.is_running();
}

// The frontend is stopped first so that no new connections are forwarded. Then the server's loop
// is ended and its thread joined, and only after that are the objects freed. It also works on a
// listener that was never started.
void DevServiceImpl::stopListener(Listener& listener)
{
    if (listener.frontend)
        listener.frontend->stop();
    if (listener.server)
        listener.server->stop();
    if (listener.thread.joinable())
        listener.thread.join();
    listener.frontend.reset();
    listener.server.reset();
    listener.port = 0;
}

void DevServiceImpl::stop()
{
    // Without this, a worker waiting in a delay or trickle would hold the server's stop until the
    // wait ran out.
    faults.cancel(); // ends delays in progress
    stopListener(m_plain);
    stopListener(m_main);
    port = 0;
    plainPort = 0;
    tls = false;
}

// Every GET and POST on any path reaches serve(). The pre-routing hook renames Content-Type before
// the library reads the body, then returns Unhandled so that normal routing goes on.
void DevServiceImpl::installRoutes(Listener& listener)
{
    httplib::Server& server = *listener.server;
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        auto& request = const_cast<httplib::Request&>(req); // made non-const by the server
        const auto it = request.headers.find("Content-Type");
        if (it != request.headers.end()) {
            const std::string value = it->second;
            request.headers.erase(it);
            request.headers.emplace(kSavedContentType, value);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Captures the listener by reference; it is a member, so it lives as long as the handlers can
    // run.
    const auto handler = [this, &listener](const httplib::Request& req, httplib::Response& res) { serve(listener, req, res); };
    server.Get(".*", handler);
    server.Post(".*", handler);
}

void DevServiceImpl::serve(const Listener& listener, const httplib::Request& req, httplib::Response& res)
{
    // The frontend keys each raw head by the client port of its internal connection, which is the
    // port the server sees as remote.
    const QByteArray head = listener.frontend ? listener.frontend->takeHead(req.remote_port) : QByteArray();
    // Decoded outside the lock; only the append to records needs the mutex.
    const RecordedRequest request = Record(req, head);
    {
        std::lock_guard lock(mutex);
        records.append(request);
    }
    // Taking the fault counts down its uses, so each request spends one even when the fault turns
    // out to be a plain delay.
    const Fault fault = faults.take(request.endpoint);
    // wait() returns false only after cancel(), so the delay is cut short and the client gets no
    // reply.
    if (fault.delayMs > 0 && !faults.wait(fault.delayMs)) {
        FaultInjector::DropConnection(req); // stopping
        return;
    }
    if (ActOut(fault, faults, req, res))
        return;
    answer(listener, request, req, res);
    if (fault.kind == FaultKind::Trickle)
        Trickle(fault, faults, res);
}

// Runs wholly under the mutex, because the handlers read and change data, jobs and images. Service
// handlers run only for POST; a GET to a service path matches no branch below and gets 404.
void DevServiceImpl::answer(const Listener& listener, const RecordedRequest& request, const httplib::Request& req, httplib::Response& res)
{
    std::lock_guard lock(mutex);
    const QString& endpoint = request.endpoint;
    const Handler handler = HandlerOf(endpoint);
    if (handler && request.method == QLatin1String("POST")) {
        const QString base = QStringLiteral("%1://%2:%3").arg(listener.secure ? QStringLiteral("https") : QStringLiteral("http"), QLatin1String(kHost)).arg(listener.port);
        ServiceContext ctx{data, jobs, images, base};
        SetJson(res, QJsonDocument(handler(ctx, request)).toJson(QJsonDocument::Compact));
        return;
    }
    QByteArray content;
    QString fileName;
    const bool isGet = request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD");
    // mid(9) strips "/appfile/" and mid(7) below strips "/upimg/". A file that cannot be read
    // gives 404.
    if (endpoint == QLatin1String("appfile") && isGet && WebPages::ReadAppFile(filesFolder, request.path.mid(9), content)) {
        res.set_content(content.toStdString(), "application/octet-stream");
    } else if (endpoint == QLatin1String("filedown") && isGet
               && WebPages::ReadInstaller(filesFolder, QString::fromStdString(req.get_param_value("f")), content, fileName)) {
        res.set_header("Content-Disposition", QStringLiteral("attachment; filename=\"%1\"").arg(fileName).toStdString());
        res.set_content(content.toStdString(), "application/octet-stream");
    } else if (endpoint == QLatin1String("upimg") && isGet && images.contains(request.path.mid(7))) {
        res.set_content(images.value(request.path.mid(7)).toStdString(), "image/jpeg");
    } else if ((endpoint == QLatin1String("tile") || endpoint == QLatin1String("geocoder")) && isGet) {
        const MapService::Reply reply = endpoint == QLatin1String("tile")
            ? MapService::Tile(request.path)
            : MapService::Geocode(data.places, request.path, request.query.toUtf8());
        res.status = reply.status;
        res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    } else if (endpoint == QLatin1String("web")) {
        // Web pages are served for any method.
        res.set_content(WebPages::Page(request).toStdString(), "text/html; charset=UTF-8");
    } else {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
    }
}

} // namespace devservice
