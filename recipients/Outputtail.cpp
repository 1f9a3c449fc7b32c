/*
 * A pipe's read end is made non-blocking and drained by Drain on a thread of its own, which polls
 * the pipe and an eventfd together. Finish writes to the eventfd, joins the thread and copies out
 * the kept bytes. The calls go in this order: construct, give WriteEnd to the child, Start, then
 * Finish, which the destructor also calls.
 */
#include "recipients/Outputtail.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadBytes = 64 << 10;
// What is read after the stop at most: what waits in a pipe, not what a writer that lives on
// keeps adding.
constexpr int kReadsAfterStop = 64;

} // namespace

OutputTail::OutputTail(qsizetype keepBytes) : m_keepBytes(keepBytes)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    m_read = ends[0];
    m_write = ends[1];
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    ::fcntl(m_read, F_SETFL, ::fcntl(m_read, F_GETFL) | O_NONBLOCK);
    // Without the eventfd the drain could never be stopped, so both pipe ends are closed and Start
    // then starts no thread.
    if (m_stop < 0) {
        Close(m_read);
        Close(m_write);
    }
}

OutputTail::~OutputTail()
{
    Finish();
    Close(m_read);
    Close(m_write);
    Close(m_stop);
}

void OutputTail::Close(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void OutputTail::Start()
{
    // Once the program's copy of the write end is closed, a read returns 0 after every copy held
    // by a child is closed, and that ends the drain.
    Close(m_write);
    if (m_read >= 0 && !m_thread.joinable())
        m_thread = std::thread([this] { Drain(); });
}

QByteArray OutputTail::Finish()
{
    if (m_thread.joinable()) {
        const eventfd_t one = 1;
        ::eventfd_write(m_stop, one);
        m_thread.join();
    }
    return QByteArray(m_tail.data(), qsizetype(m_tail.size()));
}

void OutputTail::Keep(const char* bytes, qsizetype count)
{
    m_tail.append(bytes, std::size_t(count));
    // Cut now and then, not at every read: the copying stays in proportion to what is read.
    if (qsizetype(m_tail.size()) > 2 * m_keepBytes)
        m_tail.erase(0, m_tail.size() - std::size_t(m_keepBytes));
}

void OutputTail::Drain()
{
    std::string buffer(kReadBytes, '\0');
    pollfd watched[2] = {{m_stop, POLLIN, 0}, {m_read, POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const bool stopped = watched[0].revents != 0;
        ssize_t count = 0;
        for (int reads = 0; reads < (stopped ? kReadsAfterStop : 1); ++reads) {
            count = ::read(m_read, buffer.data(), buffer.size());
            if (count <= 0)
                break;
            Keep(buffer.data(), count);
        }
        if (stopped || count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
            break;
    }
    // Keep lets the tail grow to twice keepBytes, so this last cut leaves exactly the newest
    // keepBytes: with 100 kept and 180 held, the first 80 go.
    if (qsizetype(m_tail.size()) > m_keepBytes)
        m_tail.erase(0, m_tail.size() - std::size_t(m_keepBytes));
}
