#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <sys/types.h>

class OutputTail;

// One run of the outside converter, waited for on the calling thread until it ends. It runs
// as the leader of a process group of its own, within its bounds (processor time, writable
// memory, the size of a file it writes, no core file), dies with the thread that started it
// (and so with the program, however the program ends), and writes its error output into a
// pipe drained off the calling thread. When it ends, however it ends, its whole group is
// stopped before the end is read, so nothing it started outlives it.
class ConverterProcess
{
public:
    enum class End {
        Finished,   // it exited with 0
        NotStarted, // the program could not be found or started
        Failed,     // another exit code, or a signal other than its time's
        TooLong,    // past its time: the clock, its processor limit's signal, or the kill at
                    // its hard limit
        Abandoned,  // the program was asked to quit while it ran
    };
    struct Bounds
    {
        int timeoutMs = 0;
        int cpuSeconds = 0; // the soft limit; the hard one kCpuGraceSeconds later
        qint64 dataBytes = 0;
        qint64 outputBytes = 0;
    };
    // Between the processor-time limit's signal and the kill that follows it.
    static constexpr int kCpuGraceSeconds = 2;
    // The converter's last words kept for the log.
    static constexpr qsizetype kMaxErrorBytes = 4096;

    // words: the program and its arguments, never read by a shell; folder: its working folder.
    ConverterProcess(QStringList words, QString folder, const Bounds& bounds);

    // Starts it and waits until it ends; waitHook runs about every tenth of a second meanwhile.
    End Run(const std::function<void()>& waitHook);
    // How it ended, for the log: the exit code or the signal, and its last words.
    QString EndText() const { return m_endText; }

private:
    // The child's process id, or -1 when it could not be started; its error output goes to
    // errors.
    pid_t Start(OutputTail& errors);
    // Waits until the child ends, the clock runs out or the program is to quit, then stops its
    // group and reaps it.
    End Await(pid_t child, const std::function<void()>& waitHook);
    // Waits until the child ends (nothing) or is to be stopped (why).
    std::optional<End> Watch(pid_t child, const std::function<void()>& waitHook) const;
    // Reaps the ended child and reads how it ended.
    End Reap(pid_t child);
    // How the reaped child ended.
    End Classify(int status, double cpuSeconds);

    QStringList m_words;
    QString m_folder;
    Bounds m_bounds;
    QString m_endText;
};
