#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

template <typename T>
class QFutureWatcher;

struct GeocodePlace
{
    double latitude = 0;
    double longitude = 0;
    QString address; // the geocoder's formatted address, as plain text
};

struct GeocodeAnswer
{
    // The geocoder gave a readable answer; false for a failed transfer or an answer that
    // is not the JSON the lookup expects.
    bool answered = false;
    QList<GeocodePlace> places;
};

// Address search and reverse lookup at a geocoder of the Nominatim kind, for Korean
// addresses in Korean. The search address is the deployment's geocoder URL; the reverse
// lookup is its sibling "reverse" (".../search" -> ".../reverse"). One lookup at a time
// runs on a worker thread; its answer comes back on the owner's thread as Finished.
class Geocoder : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutSeconds = 20;
    static constexpr qint64 kMaxReplyBytes = 1 << 20;

    explicit Geocoder(const QString& searchUrl, QObject* parent = nullptr);
    // A lookup in progress is aborted and its answer dropped.
    ~Geocoder() override;

    // Start a lookup; false (nothing started) while another one runs.
    bool Search(const QString& text);
    bool Reverse(double latitude, double longitude);
    bool IsBusy() const;

    // The request addresses: the text and the numbers percent-encoded into the query.
    static QString SearchRequestUrl(const QString& searchUrl, const QString& text);
    static QString ReverseRequestUrl(const QString& searchUrl, double latitude, double longitude);
    // The answers: a JSON array of places, or one place as a JSON object (an object with
    // "error" names none). Entries without a readable point are left out.
    static GeocodeAnswer ReadSearch(const QByteArray& body);
    static GeocodeAnswer ReadReverse(const QByteArray& body);

signals:
    void Finished(const GeocodeAnswer& answer);

private:
    bool Start(const QString& url, bool reverse);

    QString m_searchUrl;
    QFutureWatcher<GeocodeAnswer>* m_watcher = nullptr;
    std::shared_ptr<std::atomic<bool>> m_abort;
    bool m_busy = false; // from the start of a lookup until its answer was handed on
};
