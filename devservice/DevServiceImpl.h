#pragma once

#include "DevService.h"
#include "FaultInjector.h"

#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace devservice {

// The listeners and the state behind DevService. Requests run on the server's worker
// threads; m_mutex guards the state, the recorded requests and the send jobs.
class DevServiceImpl
{
public:
    DevServiceImpl();
    ~DevServiceImpl();

    bool start(int port, const QString& certFile, const QString& keyFile);
    bool startPlain(int port);
    void stop();

    mutable std::mutex mutex;
    ServiceData data;
    QString loadError;
    QString filesFolder;
    QList<RecordedRequest> records;
    QList<SendJob> jobs;
    QMap<QString, QByteArray> images;
    FaultInjector faults;
    int port = 0;
    int plainPort = 0;
    bool tls = false;

private:
    struct Listener
    {
        std::unique_ptr<httplib::Server> server;
        std::thread thread;
    };

    bool listen(Listener& listener, int wanted, int& bound);
    void installRoutes(httplib::Server& server, bool secure);
    void serve(const httplib::Request& req, httplib::Response& res, bool secure);
    void answer(const RecordedRequest& request, const httplib::Request& req, httplib::Response& res, bool secure);
    static void stopListener(Listener& listener);

    Listener m_main;
    Listener m_plain;
};

} // namespace devservice
