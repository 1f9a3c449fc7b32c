#pragma once

#include <QByteArray>

#include <string>
#include <thread>

// A pipe that a child process writes to, drained on a thread of its own so that a child that
// writes without end costs the window's thread nothing; only the last bytes are kept (for the
// log), so memory stays flat however much it writes.
class OutputTail
{
public:
    explicit OutputTail(qsizetype keepBytes);
    ~OutputTail();
    OutputTail(const OutputTail&) = delete;
    OutputTail& operator=(const OutputTail&) = delete;

    // The end the child writes to; -1 when no pipe could be made (the child then writes
    // nowhere). Closed on exec, so only a child that duplicates it keeps it.
    int WriteEnd() const { return m_write; }
    // Once the child holds its copy: the program's copy of the write end is closed and the
    // draining starts.
    void Start();
    // Stops the draining, after reading what already waits in the pipe, and gives the last
    // bytes read. A writer that lives on (a process that left the converter's group) holds
    // nothing up.
    QByteArray Finish();

private:
    void Drain();
    void Keep(const char* bytes, qsizetype count);
    void Close(int& fd);

    qsizetype m_keepBytes;
    int m_read = -1;
    int m_write = -1;
    int m_stop = -1;
    std::string m_tail;
    std::thread m_thread;
};
