#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>

// Keeps the window alive during a long loop on the UI thread without running its events for
// every row: they run every few hundred rows (Row) and whenever a reader has read another part
// of its file (Look), but no sooner than the interval after they last ran. What must be
// consistent while events run (rows on their way into a grid) is settled first.
class EventPump
{
public:
    // An import's interval: the window stays responsive, while a list of a million rows runs
    // its events a few hundred times, not a million.
    static constexpr qint64 kImportIntervalMs = 40;

    // intervalMs 0: the events run at every look.
    explicit EventPump(qint64 intervalMs, std::function<void()> beforeEvents = {});

    void Row()
    {
        if (++m_rows % kRowsPerLook == 0)
            Look();
    }
    void Look();
    // Look, as the hook a reader calls after every part of a file it reads.
    std::function<void()> LookHook()
    {
        return [this] { Look(); };
    }

private:
    static constexpr int kRowsPerLook = 256;

    qint64 m_intervalMs;
    std::function<void()> m_beforeEvents;
    QElapsedTimer m_clock;
    int m_rows = 0;
};
