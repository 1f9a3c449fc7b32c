#pragma once

#include "devservice/DevService.h"

#include <QMap>

#include <condition_variable>
#include <mutex>

namespace httplib { struct Request; }

namespace devservice {

// Faults told per endpoint name, and the means to act them out.
class FaultInjector
{
public:
    void set(const QString& endpoint, Fault fault);
    void clear();
    Fault find(const QString& endpoint) const;
    // The fault for one request to endpoint; a counted fault is used up by it.
    Fault take(const QString& endpoint);

    // Waits ms milliseconds, or less when cancel() is called; false when cancelled.
    bool wait(int ms);
    void cancel();
    void reset();
    bool cancelled() const;

    // Closes the connection the request came on, so the client gets no reply at all.
    static void DropConnection(const httplib::Request& request);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cancelled;
    bool m_cancel = false;
    QMap<QString, Fault> m_faults;
};

} // namespace devservice
