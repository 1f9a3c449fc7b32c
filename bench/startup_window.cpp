// From launch to the login window on the screen: the program (build/bin/quillon against a
// devservice of its own, which the version check before the login needs) beside a bare Qt
// widget window of the same caption and size (bare_window), each started as a fresh process
// on the same X server, in turns, so that both meet the same machine.
//
// The window counts as up when the X server has its first picture: the bench watches the
// server itself (a new top-level window of the launched process, captioned "로그인", mapped,
// then its first damage report), so the program is measured as it ships, with nothing added
// to it and no log turned on. The peak memory is that of the launched process and any
// process it started, read at that moment. Each launch is then ended (SIGTERM to its process
// group).
//
//   build/bin/startup_window [--runs 5] [--display :N] [--program PATH]
//
// Without --display the bench starts its own Xvfb (1280x1024x24). --program measures another
// build of the program (e.g. an older one) against the same bare window. Prints every run, the
// medians, the ratio program / bare window against the goal (at most 1.5x) and the machine's
// load.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kLoginCaption = "로그인";
// Generous: a launch on a loaded machine may take seconds; a broken one must not hang.
constexpr auto kLaunchCeiling = std::chrono::seconds(120);

// Thrown so that the servers and the launch still running are ended on the way out.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& text)
{
    throw Failure(text);
}

std::string LoadLine()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return "load " + one + " / " + five + " / " + fifteen + " (1 / 5 / 15 min) on " +
           std::to_string(std::thread::hardware_concurrency()) + " cores";
}

// Starts a program with the given environment in a process group of its own (so that it
// can be ended with whatever it started); its output and its errors go to the given files,
// or stay.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd = -1,
            int errFd = -1, const std::vector<int>& keepFds = {})
{
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    for (int fd : keepFds)
        posix_spawn_file_actions_adddup2(&actions, fd, fd); // clears close-on-exec
    std::vector<char*> args, vars;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : env)
        vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0)
        Fail("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

// Ends the process group the bench started and reaps its leader.
void End(pid_t pid)
{
    kill(-pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Reads one line from a pipe, giving up after the ceiling.
std::optional<std::string> ReadLine(int fd, std::chrono::seconds ceiling)
{
    std::string line;
    const auto deadline = Clock::now() + ceiling;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

std::vector<std::string> EnvironmentWithout(std::initializer_list<const char*> names)
{
    std::vector<std::string> env;
    for (char** at = environ; *at; ++at) {
        const std::string entry = *at;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(names.begin(), names.end(), [&](const char* n) { return name == n; }))
            env.push_back(entry);
    }
    return env;
}

// Peak resident memory (VmHWM) of a process and of every process below it, in bytes.
long long TreePeak(pid_t root)
{
    std::map<pid_t, pid_t> parents;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = std::atoi(entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text;
            std::getline(stat, text);
            const size_t close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(text.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            parents[pid] = parent;
        }
        closedir(proc);
    }
    long long total = 0;
    for (const auto& [pid, parent] : parents) {
        bool below = pid == root;
        for (pid_t up = parent; !below && up > 1; up = parents.count(up) ? parents[up] : 0)
            below = up == root;
        if (!below)
            continue;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0)
                total += std::atoll(line.c_str() + 6) * 1024;
    }
    return total;
}

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0; // a window that went away between its event and our question about it
}

class Screen
{
public:
    explicit Screen(const std::string& name)
    {
        m_display = XOpenDisplay(name.c_str());
        if (!m_display)
            Fail("cannot open display " + name);
        fcntl(ConnectionNumber(m_display), F_SETFD, FD_CLOEXEC); // not handed to the launches
        int error = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &error))
            Fail("the X server has no DAMAGE extension");
        XSetErrorHandler(IgnoreXErrors);
        m_root = DefaultRootWindow(m_display);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        m_nameAtom = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8Atom = XInternAtom(m_display, "UTF8_STRING", False);
        XSync(m_display, False);
    }
    ~Screen() { XCloseDisplay(m_display); }

    struct Shown
    {
        double mapped = 0;
        double seconds = 0;
        int width = 0;
        int height = 0;
    };

    // Launches the program and waits for its window captioned kLoginCaption to be mapped
    // and drawn; the time from the launch to that first picture. Every top-level window is
    // watched for damage from its creation on, so a picture drawn right after the mapping
    // cannot slip by.
    std::optional<Shown> LaunchAndWait(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                       pid_t& pid, int logFd)
    {
        Drain();
        const auto start = Clock::now();
        pid = Spawn(argv, env, logFd, logFd);
        Window target = 0;
        Shown shown;
        while (Clock::now() - start < kLaunchCeiling) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == CreateNotify && event.xcreatewindow.parent == m_root) {
                    XDamageCreate(m_display, event.xcreatewindow.window, XDamageReportNonEmpty);
                } else if (event.type == MapNotify && event.xmap.event == m_root && !target) {
                    const Window window = event.xmap.window;
                    if (WindowPid(window) == pid && WindowName(window) == kLoginCaption) {
                        target = window;
                        shown.mapped = std::chrono::duration<double>(Clock::now() - start).count();
                        XWindowAttributes attributes{};
                        XGetWindowAttributes(m_display, window, &attributes);
                        shown.width = attributes.width;
                        shown.height = attributes.height;
                    }
                } else if (event.type == m_damageEvent + XDamageNotify && target &&
                           reinterpret_cast<XDamageNotifyEvent&>(event).drawable == target) {
                    shown.seconds = std::chrono::duration<double>(Clock::now() - start).count();
                    return shown;
                }
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return std::nullopt;
            }
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            poll(&p, 1, 20);
        }
        return std::nullopt;
    }

private:
    void Drain()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    long WindowPid(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && count == 1 && format == 32)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    std::string WindowName(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string name;
        if (XGetWindowProperty(m_display, window, m_nameAtom, 0, 256, False, m_utf8Atom, &type, &format, &count,
                               &after, &data) == Success &&
            data && format == 8)
            name.assign(reinterpret_cast<char*>(data), count);
        if (data)
            XFree(data);
        return name;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    int m_damageEvent = 0;
    Atom m_pidAtom = 0;
    Atom m_nameAtom = 0;
    Atom m_utf8Atom = 0;
};

// A private X server on a free display number.
class OwnXvfb
{
public:
    OwnXvfb()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            Fail("pipe");
        m_pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                       "tcp"},
                      EnvironmentWithout({}), -1, -1, {fds[1]});
        close(fds[1]);
        const std::optional<std::string> number = ReadLine(fds[0], std::chrono::seconds(30));
        close(fds[0]);
        if (!number)
            Fail("Xvfb did not start");
        m_name = ":" + *number;
    }
    ~OwnXvfb() { End(m_pid); }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = 0;
    std::string m_name;
};

// A session bus of the bench's own, as a desktop session has one: the program's text widgets
// make Qt's accessibility bridge connect to it. Without a bus the bridge tries to launch
// one (dbus-launch --autolaunch), which a desktop never makes it do. None when dbus-daemon
// is not installed; the program then meets what it would meet without a bus.
class OwnSessionBus
{
public:
    OwnSessionBus()
    {
        if (access("/usr/bin/dbus-daemon", X_OK) != 0)
            return;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            Fail("pipe");
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        m_pid = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=" +
                                                                                    std::to_string(fds[1])},
                      EnvironmentWithout({}), quiet, quiet, {fds[1]});
        close(fds[1]);
        close(quiet);
        const std::optional<std::string> address = ReadLine(fds[0], std::chrono::seconds(30));
        close(fds[0]);
        if (address)
            m_address = *address;
    }
    ~OwnSessionBus()
    {
        if (m_pid > 0)
            End(m_pid);
    }
    // Empty when there is no bus.
    const std::string& Address() const { return m_address; }

private:
    pid_t m_pid = 0;
    std::string m_address;
};

// The devservice the program's version check talks to, over HTTPS with a certificate made
// for it, and the deployment file that points the program at it.
class Service
{
public:
    Service(const fs::path& bin, const fs::path& dir)
    {
        const std::string certs = (dir / "certs").string();
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_t maker = Spawn({(bin / "quillon-devservice").string(), "--make-cert", certs}, EnvironmentWithout({}), quiet,
                            quiet);
        int status = 0;
        waitpid(maker, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Fail("the devservice could not make its certificate");
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            Fail("pipe");
        m_pid = Spawn({(bin / "quillon-devservice").string(), "--cert", certs + "/server.pem", "--key",
                       certs + "/server.key", "--port", "0", "--plain-port", "0"},
                      EnvironmentWithout({}), fds[1], quiet);
        close(fds[1]);
        close(quiet);
        const auto tls = ReadLine(fds[0], std::chrono::seconds(30));
        const auto plain = ReadLine(fds[0], std::chrono::seconds(30));
        close(fds[0]);
        if (!tls || !plain)
            Fail("the devservice did not start");
        const std::string https = tls->substr(tls->find("//") + 2);
        const std::string http = plain->substr(plain->find("//") + 2);
        m_config = dir / "quillon.conf";
        std::ofstream(m_config) << "[hosts]\nmain=" << https << "\nmain_http=" << http << "\ntovik=" << http
                                << "\nzepra=" << https << "\nmerlo=" << https << "\n[manager]\nurl=https://" << https
                                << "\n[tls]\nca_file=" << certs << "/ca.pem\n";
    }
    ~Service() { End(m_pid); }
    const fs::path& Config() const { return m_config; }

private:
    pid_t m_pid = 0;
    fs::path m_config;
};

struct Sample
{
    double seconds = 0;
    double megabytes = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Run(int argc, char** argv)
{
    int runs = 5;
    std::string display;
    std::string program;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--display" && i + 1 < argc)
            display = argv[++i];
        else if (arg == "--program" && i + 1 < argc)
            program = argv[++i];
        else
            Fail("usage: startup_window [--runs N] [--display :N] [--program PATH]");
    }
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    for (const char* program : {"quillon", "bare_window", "quillon-devservice"})
        if (access((bin / program).c_str(), X_OK) != 0)
            Fail((bin / program).string() + " is missing: cmake --build BUILD --target quillon bare_window quillon-devservice");

    char dirTemplate[] = "/tmp/startup_window.XXXXXX";
    if (!mkdtemp(dirTemplate))
        Fail("cannot make a temporary folder");
    const fs::path dir = dirTemplate;
    fs::create_directories(dir / "home/Documents");
    // The runtime folder lies in memory, as a desktop session's /run/user/<uid> does: the
    // single-instance lock is written and synced there at every start, which on a disk takes
    // from a few to a hundred milliseconds, none of them the program's.
    char runtimeTemplate[] = "/dev/shm/startup_window_runtime.XXXXXX";
    fs::path runtime;
    if (mkdtemp(runtimeTemplate)) {
        runtime = runtimeTemplate;
    } else {
        runtime = dir / "runtime";
        fs::create_directories(runtime);
    }
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

    std::optional<OwnXvfb> xvfb;
    if (display.empty())
        display = xvfb.emplace().Name();
    Screen screen(display);
    Service service(bin, dir);

    // Both start the same way: the same X server, a private home and runtime folder, the
    // caller's locale. The web pages' sandbox refuses root, as in the demo start.
    OwnSessionBus bus;
    std::vector<std::string> env = EnvironmentWithout({"DISPLAY", "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                                       "DBUS_SESSION_BUS_ADDRESS",
                                                       "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_QPA_PLATFORM",
                                                       "QUILLON_CONFIG", "QT_LOGGING_RULES"});
    env.push_back("DISPLAY=" + display);
    env.push_back("HOME=" + (dir / "home").string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    env.push_back("QT_QPA_PLATFORM=xcb");
    if (!bus.Address().empty())
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.Address());
    env.push_back("QUILLON_CONFIG=" + service.Config().string());
    if (getuid() == 0)
        env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    const int log = open((dir / "launches.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    struct Side
    {
        const char* label;
        std::vector<std::string> argv;
        std::vector<Sample> samples;
    };
    if (program.empty())
        program = (bin / "quillon").string();
    Side sides[2] = {{"bare window", {(bin / "bare_window").string()}, {}}, {"program", {program}, {}}};

    const auto launch = [&](Side& side, bool keep, int run) {
        pid_t pid = 0;
        const auto shown = screen.LaunchAndWait(side.argv, env, pid, log);
        const long long peak = pid > 0 ? TreePeak(pid) : 0;
        if (pid > 0)
            End(pid);
        if (!shown)
            Fail(std::string(side.label) + ": no window captioned \"" + kLoginCaption + "\" was drawn (log: " +
                 (dir / "launches.log").string() + ")");
        if (keep) {
            side.samples.push_back({shown->seconds, double(peak) / (1024 * 1024)});
            std::printf("run %d  %-11s %7.3f s  %6.1f MB  (%dx%d, mapped at %.3f s)\n", run, side.label,
                        shown->seconds, double(peak) / (1024 * 1024), shown->width, shown->height, shown->mapped);
            std::fflush(stdout);
        }
        // Let the server and the machine settle after the process ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };

    std::printf("X server %s, %s; machine: %s at the start\n", display.c_str(),
                bus.Address().empty() ? "no session bus" : "a session bus of its own", LoadLine().c_str());
    // One launch of each first, not counted: the first start of a program reads its libraries
    // from the disk and its settings file does not exist yet.
    launch(sides[0], false, 0);
    launch(sides[1], false, 0);
    for (int run = 1; run <= runs; ++run) {
        // Turns alternate which side goes first.
        const int first = run % 2;
        launch(sides[first], true, run);
        launch(sides[1 - first], true, run);
    }

    const auto median = [](const Side& side, double Sample::*field) {
        std::vector<double> values;
        for (const Sample& s : side.samples)
            values.push_back(s.*field);
        return Median(values);
    };
    std::vector<double> pairRatios;
    for (int i = 0; i < runs; ++i)
        pairRatios.push_back(sides[1].samples[size_t(i)].seconds / sides[0].samples[size_t(i)].seconds);
    const double bareTime = median(sides[0], &Sample::seconds);
    const double programTime = median(sides[1], &Sample::seconds);
    const double bareMemory = median(sides[0], &Sample::megabytes);
    const double programMemory = median(sides[1], &Sample::megabytes);
    std::printf("\nmedians of %d runs: bare window %.3f s, %.1f MB; program %.3f s, %.1f MB\n", runs, bareTime,
                bareMemory, programTime, programMemory);
    std::printf("launch to login window, program / bare window: %.2fx (median of the runs' ratios %.2fx; goal: at most "
                "1.5x); peak memory %.2fx\n",
                programTime / bareTime, Median(pairRatios), programMemory / bareMemory);
    std::printf("machine: %s at the end\n", LoadLine().c_str());
    close(log);
    // Kept when a launch failed: its log tells why.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::remove_all(runtime, ignored);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "startup_window: %s\n", failure.what());
        return 1;
    }
}
