#include "recipients/Converterprocess.h"

#include "recipients/Converterguard.h"
#include "recipients/Outputtail.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// How often the waiting hands the caller's hook a turn.
constexpr int kWaitStepMs = 100;
// Without a process descriptor the end is looked for this often.
constexpr int kPollStepMs = 10;
// How far the processor time reported at the end may fall short of what met the limit.
constexpr double kCpuReportSlackSeconds = 0.25;

// Everything the child needs, made before the fork: between the fork and the exec only
// system calls run, since another thread may have held a lock at the fork.
struct ChildPlan
{
    QByteArray program;
    std::vector<QByteArray> arguments;
    std::vector<char*> argv;
    QByteArray folder;
    rlim_t cpuSeconds = 0;
    rlim_t dataBytes = 0;
    rlim_t outputBytes = 0;
    int errorOutput = -1;
    int report = -1; // the exec's failure goes here; closed by a successful exec
    pid_t parent = 0;
};

// The child's plan for the command words, run in folder within bounds.
ChildPlan MakePlan(const QStringList& words, const QString& program, const QString& folder,
                   const ConverterProcess::Bounds& bounds, int errorOutput, int report)
{
    ChildPlan plan;
    plan.program = QFile::encodeName(program);
    for (const QString& word : words)
        plan.arguments.push_back(QFile::encodeName(word));
    for (QByteArray& argument : plan.arguments)
        plan.argv.push_back(argument.data());
    plan.argv.push_back(nullptr);
    plan.folder = QFile::encodeName(folder);
    plan.cpuSeconds = rlim_t(bounds.cpuSeconds);
    plan.dataBytes = rlim_t(bounds.dataBytes);
    plan.outputBytes = rlim_t(bounds.outputBytes);
    plan.errorOutput = errorOutput;
    plan.report = report;
    plan.parent = ::getpid();
    return plan;
}

// Lowers a limit of the calling process to at most soft and hard (a limit that is already
// lower stays).
void LowerLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0)
        return;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > hard)
        limit.rlim_max = hard;
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    ::setrlimit(resource, &limit);
}

void SetDefault(int signal)
{
    struct sigaction action
    {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// The program's own handling of signals is not the converter's: the bounds' signals and a
// broken pipe act as by default, and the program's end handlers (which would remove the
// program's folders) do not run in the child before its exec. An ignored end signal stays
// ignored.
void ResetSignals()
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current
        {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            SetDefault(signal);
    }
    for (int signal : {SIGPIPE, SIGXCPU, SIGXFSZ})
        SetDefault(signal);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void RunChild(const ChildPlan& plan)
{
    ResetSignals();
    ::setpgid(0, 0);
    // Dies with the thread that started it, so with the program however the program ends; a
    // program already gone before this took effect is seen in the new parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != plan.parent)
        ::_exit(127);
    LowerLimit(RLIMIT_CPU, plan.cpuSeconds, plan.cpuSeconds + ConverterProcess::kCpuGraceSeconds);
    LowerLimit(RLIMIT_DATA, plan.dataBytes, plan.dataBytes);
    LowerLimit(RLIMIT_FSIZE, plan.outputBytes, plan.outputBytes);
    LowerLimit(RLIMIT_CORE, 0, 0);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(plan.errorOutput >= 0 ? plan.errorOutput : null, STDERR_FILENO);
    if (::chdir(plan.folder.constData()) == 0)
        ::execve(plan.program.constData(), plan.argv.data(), environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(plan.report, &error, sizeof error);
    ::_exit(127);
}

// The program's path: as given when it names a folder, else found on PATH.
QString ProgramPath(const QString& word) { return word.contains(u'/') ? word : QStandardPaths::findExecutable(word); }

// Notes a quit asked of the application while the converter runs (the main window's close),
// so that the wait gives up and the program can end.
class QuitWatch : public QObject
{
public:
    QuitWatch()
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (application && application->thread() == QThread::currentThread()) {
            application->installEventFilter(this);
            m_application = application;
        }
    }
    ~QuitWatch() override
    {
        if (m_application)
            m_application->removeEventFilter(this);
    }
    bool Asked() const { return m_asked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_application && event->type() == QEvent::Quit)
            m_asked = true;
        return false;
    }

private:
    QCoreApplication* m_application = nullptr;
    bool m_asked = false;
};

// True once the child has ended; it is left unreaped, so its id (and its group's) stays its
// own until the group is stopped. A child that is no longer there to wait for (someone else
// reaped it) has ended too.
bool HasEnded(pid_t child)
{
    siginfo_t info{};
    if (::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid == child;
}

void WaitForEnd(int processFd, int timeoutMs)
{
    if (processFd < 0) {
        ::usleep(useconds_t(std::min(timeoutMs, kPollStepMs)) * 1000);
        return;
    }
    pollfd watched{processFd, POLLIN, 0};
    ::poll(&watched, 1, timeoutMs);
}

// The errno of a failed exec from the child's report, or 0 when the exec closed the report.
int ExecError(int report)
{
    int error = 0;
    ssize_t read;
    while ((read = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return read > 0 ? error : 0;
}

// A descriptor that becomes readable when the child ends; -1 where the kernel has none.
int OpenProcess(pid_t child) { return int(::syscall(SYS_pidfd_open, child, 0)); }

double Seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

} // namespace

ConverterProcess::ConverterProcess(QStringList words, QString folder, const Bounds& bounds)
    : m_words(std::move(words)), m_folder(std::move(folder)), m_bounds(bounds)
{
    m_bounds.cpuSeconds = std::max(m_bounds.cpuSeconds, 1);
}

ConverterProcess::End ConverterProcess::Run(const std::function<void()>& waitHook)
{
    m_endText.clear();
    OutputTail errors(kMaxErrorBytes);
    const pid_t child = Start(errors);
    if (child < 0)
        return End::NotStarted;
    const End end = Await(child, waitHook);
    const QByteArray lastWords = errors.Finish();
    if (!lastWords.isEmpty())
        m_endText += QStringLiteral(": ") + QString::fromUtf8(lastWords);
    return end;
}

pid_t ConverterProcess::Start(OutputTail& errors)
{
    const QString program = m_words.isEmpty() ? QString() : ProgramPath(m_words.first());
    if (program.isEmpty()) {
        m_endText = QStringLiteral("not found: ") + m_words.value(0);
        return -1;
    }
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return -1;
    const ChildPlan plan = MakePlan(m_words, program, m_folder, m_bounds, errors.WriteEnd(), report[1]);
    const pid_t child = ::fork();
    if (child == 0)
        RunChild(plan);
    int error = errno;
    ::close(report[1]);
    if (child > 0) {
        // Made here as well as in the child, so that the group stands from now on.
        ::setpgid(child, child);
        ConverterGuard::HoldGroup(child);
        errors.Start();
        error = ExecError(report[0]);
        if (error != 0)
            Await(child, {});
    }
    ::close(report[0]);
    if (child > 0 && error == 0)
        return child;
    m_endText =
        QStringLiteral("cannot start ") + program + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return -1;
}

ConverterProcess::End ConverterProcess::Await(pid_t child, const std::function<void()>& waitHook)
{
    const std::optional<End> stopped = Watch(child, waitHook);
    // The whole group, whether the converter ended by itself or is stopped now: whatever it
    // started goes with it.
    ::kill(-child, SIGKILL);
    const End end = Reap(child);
    ConverterGuard::ReleaseGroup(child);
    return stopped.value_or(end);
}

std::optional<ConverterProcess::End> ConverterProcess::Watch(pid_t child, const std::function<void()>& waitHook) const
{
    const int processFd = OpenProcess(child);
    QuitWatch quit;
    QElapsedTimer clock;
    clock.start();
    std::optional<End> stopped;
    while (!HasEnded(child)) {
        const qint64 left = m_bounds.timeoutMs - clock.elapsed();
        if (quit.Asked() || left <= 0) {
            stopped = quit.Asked() ? End::Abandoned : End::TooLong;
            break;
        }
        WaitForEnd(processFd, int(std::min<qint64>(left, kWaitStepMs)));
        if (waitHook)
            waitHook();
    }
    if (processFd >= 0)
        ::close(processFd);
    return stopped;
}

ConverterProcess::End ConverterProcess::Reap(pid_t child)
{
    int status = 0;
    rusage usage{};
    pid_t reaped;
    while ((reaped = ::wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    if (reaped != child) {
        m_endText = QStringLiteral("its end could not be read");
        return End::Failed;
    }
    return Classify(status, Seconds(usage.ru_utime) + Seconds(usage.ru_stime));
}

ConverterProcess::End ConverterProcess::Classify(int status, double cpuSeconds)
{
    if (WIFEXITED(status)) {
        m_endText = QStringLiteral("exit code %1").arg(WEXITSTATUS(status));
        if (WEXITSTATUS(status) == 0)
            return End::Finished;
    } else
        m_endText = QStringLiteral("signal %1").arg(WTERMSIG(status));
    m_endText += QStringLiteral(", %1 s of processor time").arg(cpuSeconds, 0, 'f', 2);
    // Past its processor time: its limit's signal, the kill at the hard limit, or an end that
    // the signal brought about in a converter that handles it. The time the kernel reports may
    // fall some milliseconds short of the time it held against the limit.
    if ((WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        || cpuSeconds + kCpuReportSlackSeconds >= m_bounds.cpuSeconds)
        return End::TooLong;
    return End::Failed;
}
