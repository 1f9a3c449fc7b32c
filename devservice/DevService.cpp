/*
 * A thin front over DevServiceImpl. The constructor parses JSON, either the compiled-in demo data
 * or a file, into d->data and records any failure in d->loadError. The start, startPlain and stop
 * calls delegate to the Impl. The state accessors copy values out of, or write into, d->data,
 * d->records, d->jobs and d->images under d->mutex, so tests can read and change the state while
 * the listeners run. Lookups and updates go by userid, and an unknown userid yields an empty
 * result or no change.
 */
#include "devservice/DevService.h"

#include "devservice/DemoData.h"
#include "devservice/DevServiceImpl.h"

#include <QFile>

namespace devservice {

// The constructor takes no lock because nothing is listening yet. An unreadable file returns
// before any load, so the data stays empty and loadError names the file. A parse failure stores
// the parser's reason instead.
DevService::DevService(const QString& dataFile)
    : d(std::make_unique<DevServiceImpl>())
{
    QByteArray json = DemoData();
    if (!dataFile.isEmpty()) {
        QFile file(dataFile);
        if (!file.open(QIODevice::ReadOnly)) {
            d->loadError = QStringLiteral("cannot read %1").arg(dataFile);
            return;
        }
        json = file.readAll();
    }
    QString error;
    if (!d->data.load(json, &error))
        d->loadError = error;
}

DevService::~DevService()
{
    // Stops the listeners before the unique_ptr frees the Impl that holds their state.
    stop();
}

bool DevService::start(int port, const QString& certFile, const QString& keyFile)
{
    return d->start(port, certFile, keyFile);
}

bool DevService::startPlain(int port)
{
    return d->startPlain(port);
}

int DevService::port() const
{
    return d->port;
}

int DevService::plainPort() const
{
    return d->plainPort;
}

QString DevService::hostPort() const
{
    // Always reports the main listener's port, never plainPort.
    return QStringLiteral("127.0.0.1:%1").arg(d->port);
}

bool DevService::isTls() const
{
    return d->tls;
}

void DevService::stop()
{
    d->stop();
}

QString DevService::loadError() const
{
    std::lock_guard lock(d->mutex);
    // Locked because loadData can rewrite loadError while the service runs.
    return d->loadError;
}

bool DevService::loadData(const QByteArray& json, QString* error)
{
    std::lock_guard lock(d->mutex);
    QString reason;
    const bool ok = d->data.load(json, &reason);
    // A successful load clears any earlier error. The caller's error receives the reason whether
    // or not the load succeeded.
    d->loadError = ok ? QString() : reason;
    if (error)
        *error = reason;
    return ok;
}

QByteArray DevService::DemoData()
{
    return QByteArray(kDemoData);
}

void DevService::setFilesFolder(const QString& dir)
{
    std::lock_guard lock(d->mutex);
    d->filesFolder = dir;
}

void DevService::setFault(const QString& endpoint, Fault fault)
{
    d->faults.set(endpoint, fault);
}

void DevService::clearFaults()
{
    d->faults.clear();
}

QList<RecordedRequest> DevService::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->records;
}

void DevService::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->records.clear();
}

std::optional<Account> DevService::account(const QString& userid) const
{
    std::lock_guard lock(d->mutex);
    const Account* a = d->data.accountById(userid);
    // Returns a copy, so the caller holds nothing that points into the state once the lock is
    // released.
    return a ? std::optional<Account>(*a) : std::nullopt;
}

void DevService::setAccount(const Account& account)
{
    std::lock_guard lock(d->mutex);
    // Matches by userid: an existing account is overwritten whole, and any other account is
    // appended.
    if (Account* a = d->data.accountById(account.userid))
        *a = account;
    else
        d->data.accounts.append(account);
}

double DevService::balance(const QString& userid) const
{
    std::lock_guard lock(d->mutex);
    const Account* a = d->data.accountById(userid);
    // An unknown userid reads as 0, the same as a zero balance.
    return a ? a->money : 0;
}

void DevService::setBalance(const QString& userid, double money)
{
    std::lock_guard lock(d->mutex);
    // An unknown userid is ignored without any report.
    if (Account* a = d->data.accountById(userid))
        a->money = money;
}

QString DevService::sessionId(const QString& userid) const
{
    std::lock_guard lock(d->mutex);
    const Account* a = d->data.accountById(userid);
    return a ? a->sessionid : QString();
}

void DevService::setManager(const ManagerAccount& manager)
{
    std::lock_guard lock(d->mutex);
    if (ManagerAccount* m = d->data.managerById(manager.userid))
        *m = manager;
    else
        d->data.managers.append(manager);
}

QList<Place> DevService::places() const
{
    std::lock_guard lock(d->mutex);
    return d->data.places;
}

void DevService::setPlaces(const QList<Place>& places)
{
    std::lock_guard lock(d->mutex);
    d->data.places = places;
}

QList<OptOutEntry> DevService::optOut(const QString& userid) const
{
    std::lock_guard lock(d->mutex);
    const Account* a = d->data.accountById(userid);
    return a ? a->optOut : QList<OptOutEntry>();
}

void DevService::setOptOut(const QString& userid, const QList<OptOutEntry>& entries, const QString& maxdenydate)
{
    std::lock_guard lock(d->mutex);
    Account* a = d->data.accountById(userid);
    // An unknown userid is ignored, and nothing is stored.
    if (!a)
        return;
    a->optOut = entries;
    a->maxdenydate = maxdenydate;
    // With no maxdenydate given, the value becomes the largest regdate compared as strings. For
    // example, "003" and "010" give "010", but "3" and "10" would give "3". With no entries it
    // stays empty.
    if (maxdenydate.isEmpty()) {
        for (const OptOutEntry& e : entries)
            a->maxdenydate = std::max(a->maxdenydate, e.regdate);
    }
}

QList<SavedMessage> DevService::savedMessages(const QString& userid) const
{
    std::lock_guard lock(d->mutex);
    const Account* a = d->data.accountById(userid);
    return a ? a->savedMessages : QList<SavedMessage>();
}

void DevService::setVersion(const QString& currentVersion, const QString& minVersion)
{
    std::lock_guard lock(d->mutex);
    d->data.currentVersion = currentVersion;
    d->data.minVersion = minVersion;
}

QList<SendJob> DevService::sendJobs() const
{
    std::lock_guard lock(d->mutex);
    return d->jobs;
}

void DevService::clearSendJobs()
{
    std::lock_guard lock(d->mutex);
    d->jobs.clear();
}

QMap<QString, QByteArray> DevService::uploadedImages() const
{
    std::lock_guard lock(d->mutex);
    return d->images;
}

} // namespace devservice
