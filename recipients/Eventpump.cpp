/*
 * Runs the pending events only once the interval has passed since they last ran, calling the hook
 * first, then restarts the clock.
 */
#include "Eventpump.h"

#include <QCoreApplication>

EventPump::EventPump(qint64 intervalMs, std::function<void()> beforeEvents)
    : m_intervalMs(intervalMs), m_beforeEvents(std::move(beforeEvents))
{
    m_clock.start();
}

void EventPump::Look()
{
    if (m_clock.elapsed() < m_intervalMs)
        return;
    if (m_beforeEvents)
        m_beforeEvents();
    QCoreApplication::processEvents();
    m_clock.restart();
}
