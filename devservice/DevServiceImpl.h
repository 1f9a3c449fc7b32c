#pragma once

#include "devservice/DevService.h"
#include "devservice/FaultInjector.h"
#include "devservice/PlainFrontend.h"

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
    // One listener: the library's server, and in front of it, for plain http, the
    // frontend that keeps the raw request heads.
    struct Listener
    {
        std::unique_ptr<httplib::Server> server;
        std::unique_ptr<PlainFrontend> frontend;
        std::thread thread;
        bool secure = false;
        int port = 0; // the public port
    };

    bool listen(Listener& listener, int wanted);
    void installRoutes(Listener& listener);
    void serve(const Listener& listener, const httplib::Request& req, httplib::Response& res);
    void answer(const Listener& listener, const RecordedRequest& request, const httplib::Request& req, httplib::Response& res);
    static void stopListener(Listener& listener);

    Listener m_main;
    Listener m_plain;
};

} // namespace devservice
