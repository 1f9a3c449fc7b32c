#include "platform/SingleInstance.h"

#include "tests/common/EventWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The socket address of a path, cut to what the address holds (as a careless caller would).
sockaddr_un AddressOf(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
    return address;
}

// A socket of the test's own at a path: bound only (then closed, as a crashed instance
// leaves it) or listening.
int BindAt(const QByteArray& path, bool listening)
{
    const sockaddr_un address = AddressOf(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0
        || (listening && ::listen(fd, 4) < 0))
        ADD_FAILURE() << "cannot bind " << path.constData() << ": " << std::strerror(errno);
    return fd;
}

// A peer of the first instance that is not a later start: it holds the connection open,
// sends what it likes and sees when the first instance closes it.
class ForeignPeer
{
public:
    explicit ForeignPeer(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        const sockaddr_un address = AddressOf(QFile::encodeName(path));
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~ForeignPeer() { ::close(m_fd); }
    bool Connected() const { return m_connected; }
    bool Send(const QByteArray& bytes)
    {
        return ::send(m_fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
    }
    void EndSending() { ::shutdown(m_fd, SHUT_WR); }
    // Sends filler bytes as far as the socket takes them now; false once the first instance
    // has closed the connection.
    bool PushFiller()
    {
        const QByteArray filler(4096, 'x');
        while (::send(m_fd, filler.constData(), filler.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0) {
        }
        return errno != EPIPE && errno != ECONNRESET;
    }
    // True once the first instance has closed the connection. A peer without end pushes
    // more bytes each time it looks.
    bool ClosedByFirst(bool endless)
    {
        if (endless)
            return !PushFiller();
        char byte;
        const ssize_t got = ::recv(m_fd, &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }

private:
    int m_fd;
    bool m_connected = false;
};

// The lock and the socket live in the runtime folder: a private one per test.
class RuntimeFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        m_saved.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", m_saved);
    }
    QTemporaryDir dir;

private:
    QByteArray m_saved;
};

TEST_F(RuntimeFolder, SecondInstanceAsksTheFirstToRaise)
{
    SingleInstance first(QStringLiteral("Quillon_Test"));
    ASSERT_TRUE(first.IsFirst());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
    SingleInstance second(QStringLiteral("Quillon_Test"));
    EXPECT_FALSE(second.IsFirst());
    EXPECT_TRUE(second.AskFirstToRaise());
    EXPECT_TRUE(raised.wait(kEventWaitMs));
}

TEST_F(RuntimeFolder, TheProgramStartedTwiceEndsAndRaisesTheFirst)
{
    SingleInstance first(QStringLiteral("Quillon_Brixel"));
    ASSERT_TRUE(first.IsFirst());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/quillon"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLON_CONFIG"), dir.filePath(QStringLiteral("none.conf")));
    program.setProcessEnvironment(env);
    program.start();
    ASSERT_TRUE(program.waitForStarted(kEventWaitMs));
    EXPECT_TRUE(raised.wait(kEventWaitMs));
    ASSERT_TRUE(program.waitForFinished(kEventWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The raised window may be out of sight: the terminal is told, in one line.
    const QStringList told = QString::fromUtf8(program.readAllStandardError())
                                 .split(u'\n', Qt::SkipEmptyParts)
                                 .filter(QStringLiteral("이미 실행 중"));
    EXPECT_EQ(told, QStringList{QStringLiteral("퀼론 프로그램이 이미 실행 중입니다. 실행 중인 창을 앞으로 가져왔습니다.")});
}

TEST_F(RuntimeFolder, ALockLeftByAnEndedInstanceIsTakenOver)
{
    {
        SingleInstance gone(QStringLiteral("Quillon_Test"));
        ASSERT_TRUE(gone.IsFirst());
    }
    SingleInstance next(QStringLiteral("Quillon_Test"));
    EXPECT_TRUE(next.IsFirst());
}

TEST_F(RuntimeFolder, ASocketLeftByACrashedInstanceDoesNotBlockTheFirst)
{
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("Quillon_Test")));
    ::close(BindAt(path, false));
    const sockaddr_un address = AddressOf(path);
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_NE(::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << "the file must be dead";
    ::close(probe);

    SingleInstance first(QStringLiteral("Quillon_Test"));
    ASSERT_TRUE(first.IsFirst());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
    SingleInstance second(QStringLiteral("Quillon_Test"));
    ASSERT_TRUE(second.AskFirstToRaise());
    EXPECT_TRUE(raised.wait(kEventWaitMs));
}

// Whatever a peer does, the first instance reads without waiting on it, drops it without a
// raise, and still hears a real later start while the peer is there.
TEST_F(RuntimeFolder, PeersThatAreNoLaterStartAreDroppedWithoutARaise)
{
    struct Case
    {
        const char* what;
        QByteArray sends;
        bool endsSending;
        bool endless;
    };
    const Case cases[] = {
        {"connects and sends nothing", "", false, false},
        {"sends bytes without end", "", false, true},
        {"starts like a request but never ends the line", "raise", false, true},
        {"ends after part of the word", "rai", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SingleInstance first(QStringLiteral("Quillon_Test"));
        ASSERT_TRUE(first.IsFirst());
        QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
        ForeignPeer peer(dir.filePath(QStringLiteral("Quillon_Test")));
        ASSERT_TRUE(peer.Connected());
        if (!c.sends.isEmpty()) {
            ASSERT_TRUE(peer.Send(c.sends));
        }
        if (c.endsSending)
            peer.EndSending();
        if (c.endless)
            peer.PushFiller();

        SingleInstance second(QStringLiteral("Quillon_Test"));
        ASSERT_TRUE(second.AskFirstToRaise());
        EXPECT_TRUE(raised.wait(kEventWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.ClosedByFirst(c.endless); }, kEventWaitMs));
        EXPECT_EQ(raised.count(), 1);
    }
}

TEST_F(RuntimeFolder, TheSocketIsTheUsersAloneAndGoesWithTheInstance)
{
    const QString path = dir.filePath(QStringLiteral("Quillon_Test"));
    {
        // The widest mask, so that only the instance's own care keeps the socket private.
        const mode_t savedMask = ::umask(0);
        SingleInstance first(QStringLiteral("Quillon_Test"));
        ::umask(savedMask);
        ASSERT_TRUE(first.IsFirst());
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, mode_t(0600));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A socket path longer than a socket address holds is refused, never cut short: the first
// instance goes on without listening, and a later one does not reach whatever listens at
// the shortened path.
TEST_F(RuntimeFolder, APathTooLongForASocketLeavesTheFirstWithoutAListener)
{
    const QString name = QStringLiteral("Quillon_") + QString(120, u'n');
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    ASSERT_GE(size_t(path.size()), sizeof(sockaddr_un::sun_path));
    const QByteArray shortened = path.left(sizeof(sockaddr_un::sun_path) - 1);
    const int other = BindAt(shortened, true);
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(dir.path()).entryList(everything);

    SingleInstance first(name);
    EXPECT_TRUE(first.IsFirst());
    SingleInstance second(name);
    EXPECT_FALSE(second.IsFirst());
    EXPECT_FALSE(second.AskFirstToRaise());
    EXPECT_EQ(QDir(dir.path()).entryList(everything), QStringList(before) << name + QStringLiteral(".lock"));
    ::close(other);
}

// A running older build and this one understand each other: the older one served the same
// path with Qt's local socket and spoke the same line.
TEST_F(RuntimeFolder, AnOlderBuildAndThisOneUnderstandEachOther)
{
    const QString path = dir.filePath(QStringLiteral("Quillon_Test"));
    {
        SingleInstance first(QStringLiteral("Quillon_Test"));
        ASSERT_TRUE(first.IsFirst());
        QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
        QLocalSocket older;
        older.connectToServer(path);
        ASSERT_TRUE(older.waitForConnected(kEventWaitMs));
        older.write("raise\n");
        ASSERT_TRUE(older.waitForBytesWritten(kEventWaitMs));
        EXPECT_TRUE(raised.wait(kEventWaitMs));
    }
    QLockFile olderLock(path + QStringLiteral(".lock"));
    ASSERT_TRUE(olderLock.tryLock(0));
    QLocalServer older;
    older.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(older.listen(path));
    QByteArray heard;
    QObject::connect(&older, &QLocalServer::newConnection, [&] {
        QLocalSocket* peer = older.nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, [&heard, peer] { heard += peer->readAll(); });
    });
    SingleInstance later(QStringLiteral("Quillon_Test"));
    ASSERT_FALSE(later.IsFirst());
    ASSERT_TRUE(later.AskFirstToRaise());
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard == "raise\n"; }, kEventWaitMs)) << heard.constData();
}

} // namespace
