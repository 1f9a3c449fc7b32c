/*
 * Runs address searches and reverse lookups against a geocoder's HTTP JSON interface. Search and
 * Reverse build the request address and hand it to Start, which refuses while m_busy is set.
 * Otherwise Start makes a promise that m_watcher watches and runs the transfer on the global
 * thread pool. The worker parses the body, or gives an empty answer when the transfer fails. The
 * watcher's finished signal clears m_busy and emits Finished on this object's thread.
 */
#include "app/push/Geocoder.h"

#include "platform/CodeSite.h"
#include "service/HttpTransport.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>

#include <cmath>

namespace {

// A number the geocoder may write as text or as a JSON number.
bool ReadCoordinate(const QJsonValue& value, double limit, double& out)
{
    // Accepts a JSON number or numeric text. A failed conversion, a non-finite value or a value
    // beyond ±limit is refused, and out is left untouched. Example: "37.5665" passes as a latitude
    // and "91" does not.
    bool ok = value.isDouble();
    double number = value.toDouble();
    if (value.isString())
        number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::abs(number) > limit)
        return false;
    out = number;
    return true;
}

bool ReadPlace(const QJsonObject& object, GeocodePlace& place)
{
    // A place needs both coordinates in range. A missing display_name only leaves the address
    // empty.
    if (!ReadCoordinate(object.value(QLatin1String("lat")), 90, place.latitude)
        || !ReadCoordinate(object.value(QLatin1String("lon")), 180, place.longitude))
        return false;
    place.address = object.value(QLatin1String("display_name")).toString();
    return true;
}

// Uses fixed notation with seven decimals, so no exponent ever reaches the query; 1e-8 prints as
// 0.0000000.
QString Coordinate(double value)
{
    return QString::number(value, 'f', 7);
}

QString Encoded(const QString& text)
{
    // Percent-encodes the text's UTF-8 bytes, so Korean text and the characters &, = and ? cannot
    // break the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString WithQuery(const QString& address, const QString& query)
{
    // Joins with & when the address already has a query, so parameters already in the configured
    // URL are kept.
    return address + (address.contains(u'?') ? u'&' : u'?') + query;
}

// The reverse lookup beside the search: its last path segment "search" (or "search.php")
// becomes "reverse" ("reverse.php"); an address of another form gets "/reverse" appended.
QString ReverseAddress(const QString& searchUrl)
{
    // Examples: a path of "/search" becomes "/reverse", "/search.php" becomes "/reverse.php", and
    // "/geo/" becomes "/geo/reverse". The counts 6 and 10 replace only the segment and keep its
    // leading slash.
    QUrl url(searchUrl);
    QString path = url.path();
    if (path.endsWith(QLatin1String("/search")))
        path.replace(path.size() - 6, 6, QStringLiteral("reverse"));
    else if (path.endsWith(QLatin1String("/search.php")))
        path.replace(path.size() - 10, 10, QStringLiteral("reverse.php"));
    else
        path += path.endsWith(u'/') ? QStringLiteral("reverse") : QStringLiteral("/reverse");
    url.setPath(path);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

Geocoder::Geocoder(const QString& searchUrl, QObject* parent)
    : QObject(parent), m_searchUrl(searchUrl), m_watcher(new QFutureWatcher<GeocodeAnswer>(this))
{
    // Runs on this object's thread. When no result was added, the answer is the default one, with
    // answered false.
    connect(m_watcher, &QFutureWatcher<GeocodeAnswer>::finished, this, [this] {
        m_busy = false;
        const GeocodeAnswer answer = m_watcher->future().resultCount() > 0 ? m_watcher->result() : GeocodeAnswer();
        emit Finished(answer);
    });
}

Geocoder::~Geocoder()
{
    // Raising the flag lets the worker's transfer stop early, and disconnecting keeps Finished
    // from being emitted. The worker holds its own shared copies of the promise and the flag, so
    // both stay valid after this object is gone.
    if (m_abort)
        m_abort->store(true);
    m_watcher->disconnect(this);
}

bool Geocoder::IsBusy() const { return m_busy; }

QString Geocoder::SearchRequestUrl(const QString& searchUrl, const QString& text)
{
    // Asks for one place, limited to Korea, with Korean names.
    return WithQuery(searchUrl, QStringLiteral("format=json&limit=1&countrycodes=kr&accept-language=ko&q=") + Encoded(text));
}

QString Geocoder::ReverseRequestUrl(const QString& searchUrl, double latitude, double longitude)
{
    return WithQuery(ReverseAddress(searchUrl), QStringLiteral("format=json&zoom=18&accept-language=ko&lat=%1&lon=%2")
                                                    .arg(Coordinate(latitude), Coordinate(longitude)));
}

// Any JSON array counts as answered, including an empty one, which is how a search with no match
// arrives.
GeocodeAnswer Geocoder::ReadSearch(const QByteArray& body)
{
    GeocodeAnswer answer;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isArray())
        return answer;
    answer.answered = true;
    for (const QJsonValue& item : doc.array()) {
        GeocodePlace place;
        if (item.isObject() && ReadPlace(item.toObject(), place))
            answer.places.append(place);
    }
    return answer;
}

GeocodeAnswer Geocoder::ReadReverse(const QByteArray& body)
{
    GeocodeAnswer answer;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return answer;
    // An object with an "error" key counts as answered, but with no place.
    answer.answered = true;
    GeocodePlace place;
    if (!doc.object().contains(QLatin1String("error")) && ReadPlace(doc.object(), place))
        answer.places.append(place);
    return answer;
}

bool Geocoder::Search(const QString& text)
{
    return Start(SearchRequestUrl(m_searchUrl, text), false);
}

bool Geocoder::Reverse(double latitude, double longitude)
{
    return Start(ReverseRequestUrl(m_searchUrl, latitude, longitude), true);
}

bool Geocoder::Start(const QString& url, bool reverse)
{
    CodeSiteMethod method("Geocoder::Start");
    if (IsBusy())
        return false;
    CodeSite::Send(QStringLiteral("url"), url);
    m_busy = true;
    // Each lookup gets a new flag, so raising one never aborts a later lookup.
    m_abort = std::make_shared<std::atomic<bool>>(false);
    auto promise = std::make_shared<QPromise<GeocodeAnswer>>();
    m_watcher->setFuture(promise->future());
    promise->start();
    HttpTransport::GlobalInit();
    QThreadPool::globalInstance()->start([promise, url, reverse, abort = m_abort] {
        HttpTransport transport;
        transport.SetAbortFlag(abort.get());
        // The transfer is limited to 20 seconds and 1,048,576 bytes of reply.
        const HttpResult result = transport.Get(url, kTimeoutSeconds, kMaxReplyBytes);
        if (!result.ok)
            CodeSite::SendWarning(QStringLiteral("Geocoder: ") + result.error);
        // One result is added before finish, whatever the outcome of the transfer.
        promise->addResult(result.ok ? (reverse ? ReadReverse(result.body) : ReadSearch(result.body)) : GeocodeAnswer());
        promise->finish();
    });
    return true;
}
