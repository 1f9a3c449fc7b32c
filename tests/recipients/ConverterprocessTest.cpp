// The outside converter's run from the program's side: what it leaves running, how its end
// is read, its private folder, and what the program's end does to both. The converters are
// small shell scripts; a program of the tests' own (ConverterHost.cpp) converts a workbook
// so that it can be ended in the middle of it.
#include "recipients/Converterprocess.h"

#include "recipients/Converterworkspace.h"
#include "recipients/Excelconverte.h"
#include "service/Deployment.h"
#include "tests/recipients/SheetFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using sheets_test::ProcessEnds;
using sheets_test::ReadAll;
using sheets_test::WriteFile;
using sheets_test::WriteScript;

namespace {

using End = ConverterProcess::End;

// How long an awaited event may take on a busy machine before the test gives up on it.
constexpr int kCeilingMs = 60000;

std::vector<pid_t> Pids(const QString& path)
{
    std::vector<pid_t> pids;
    for (const QByteArray& line : ReadAll(path).split('\n'))
        if (!line.trimmed().isEmpty())
            pids.push_back(pid_t(line.trimmed().toInt()));
    return pids;
}

class ConverterProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The converter's bounds for a small workbook.
    static ConverterProcess::Bounds Bounds(int cpuSeconds = 5, int timeoutMs = kCeilingMs)
    {
        ConverterProcess::Bounds bounds;
        bounds.timeoutMs = timeoutMs;
        bounds.cpuSeconds = cpuSeconds;
        bounds.dataBytes = CExcelConverte::kMaxDataBytes;
        bounds.outputBytes = CExcelConverte::kOutputFloorBytes;
        return bounds;
    }
    End Run(const QByteArray& body, int cpuSeconds = 5, int timeoutMs = kCeilingMs)
    {
        process =
            std::make_unique<ConverterProcess>(QStringList{WriteScript(dir.filePath(QStringLiteral("conv")), body)},
                                               dir.path(), Bounds(cpuSeconds, timeoutMs));
        return process->Run({});
    }

    QTemporaryDir dir;
    std::unique_ptr<ConverterProcess> process;
};

// Whatever the converter started is stopped with it when it ends, however it ends: by itself
// (well or not), at its processor limit or on the clock.
TEST_F(ConverterProcessTest, WhatTheConverterStartedEndsWithItHoweverItEnds)
{
    const struct
    {
        const char* name;
        QByteArray ending;
        int timeoutMs;
        End end;
    } cases[] = {
        {"exits well", "exit 0", kCeilingMs, End::Finished},
        {"fails", "exit 3", kCeilingMs, End::Failed},
        {"past its processor time", "ulimit -S -t 1\nwhile :; do :; done", kCeilingMs, End::TooLong},
        {"past the clock", "exec sleep 60", 300, End::TooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString kids = dir.filePath(QStringLiteral("kids"));
        QFile::remove(kids);
        // Children that would outlive any wait of the test: a sleep, and a shell that waits for
        // its own.
        EXPECT_EQ(Run("sleep 300 &\necho $! >> kids\n(sleep 300; :) &\necho $! >> kids\n" + c.ending, 5, c.timeoutMs),
                  c.end);
        const std::vector<pid_t> started = Pids(kids);
        ASSERT_EQ(started.size(), 2u);
        for (pid_t pid : started)
            EXPECT_TRUE(ProcessEnds(pid)) << pid;
    }
}

// Every end past the processor limit is one past its time: the limit's signal, the kill at
// the hard limit when the signal is ignored, and an exit the signal brought about. A kill or
// a crash before the limit is a failure.
TEST_F(ConverterProcessTest, EveryEndPastTheProcessorLimitIsTooLong)
{
    const struct
    {
        const char* name;
        QByteArray body;
        End end;
        const char* said;
    } cases[] = {
        {"its limit's signal", "while :; do :; done", End::TooLong, "signal 24"},
        {"the kill at the hard limit", "trap '' XCPU\nwhile :; do :; done", End::TooLong, "signal 9"},
        {"an exit on the signal", "trap 'exit 4' XCPU\nwhile :; do :; done", End::TooLong, "exit code 4"},
        {"a kill before the limit", "kill -KILL $$", End::Failed, "signal 9"},
        {"a crash", "kill -SEGV $$", End::Failed, "signal 11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.body, 1), c.end) << process->EndText().toStdString();
        EXPECT_TRUE(process->EndText().startsWith(QString::fromLatin1(c.said))) << process->EndText().toStdString();
    }
}

// A program it cannot start is told apart from one that fails.
TEST_F(ConverterProcessTest, AConverterThatCannotStartIsNotStarted)
{
    for (const QString& program : {QStringLiteral("quillon-no-such-converter"), dir.filePath(QStringLiteral("none")),
                                   WriteFile(dir.filePath(QStringLiteral("not-executable")), "exit 0")}) {
        SCOPED_TRACE(program.toStdString());
        ConverterProcess converter({program}, dir.path(), Bounds());
        EXPECT_EQ(converter.Run({}), End::NotStarted);
    }
}

// Its error output is read off the waiting thread: a converter that writes hundreds of
// megabytes of it leaves the program's memory as it was, and only its last words reach the
// log.
TEST_F(ConverterProcessTest, AFloodOfErrorOutputLeavesOnlyItsLastWords)
{
    const qint64 before = sheets_test::ResetPeakMemoryKiB();
    ASSERT_GT(before, 0);
    EXPECT_EQ(Run("head -c 268435456 /dev/zero | tr '\\0' x >&2\necho 'the last words' >&2\nexit 2"), End::Failed);
    EXPECT_LT(sheets_test::PeakMemoryKiB() - before, 64 << 10) << "KiB more at the peak";
    const QString said = process->EndText();
    EXPECT_TRUE(said.endsWith(QStringLiteral("the last words\n"))) << said.right(80).toStdString();
    EXPECT_LE(said.size(), ConverterProcess::kMaxErrorBytes + 80);
}

// The converter's private folder: its own (mode 0700), gone with what the converter left in
// it when the conversion ends, links inside never followed.
TEST_F(ConverterProcessTest, TheWorkspaceGoesWithWhatTheConverterLeftInIt)
{
    const QString outside = WriteFile(dir.filePath(QStringLiteral("outside.txt")), "kept");
    QString path;
    {
        const ConverterWorkspace work;
        ASSERT_TRUE(work.IsValid());
        path = work.Path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String(ConverterWorkspace::kNamePrefix)));
        struct stat info
        {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        const QString script =
            WriteScript(dir.filePath(QStringLiteral("litter")),
                        "mkdir -p a/b/c && touch a/b/c/f .hidden && ln -s '" + QFile::encodeName(dir.path())
                            + "' away && ln -s '" + QFile::encodeName(outside) + "' file");
        EXPECT_EQ(ConverterProcess({script}, path, Bounds()).Run({}), End::Finished);
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/a/b/c/f")));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(ReadAll(outside), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("litter"))));
}

// A private temporary folder for the folders of the conversions.
class TemporaryFolderTest : public ConverterProcessTest
{
protected:
    void SetUp() override
    {
        ConverterProcessTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    }
    void TearDown() override
    {
        if (previous.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previous);
    }
    QString Named(const QString& suffix) const
    {
        return tmp.filePath(QLatin1String(ConverterWorkspace::kNamePrefix) + suffix);
    }
    QStringList Leftovers() const
    {
        return QDir(tmp.path())
            .entryList({QLatin1String(ConverterWorkspace::kNamePrefix) + u'*'},
                       QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir tmp;
    QByteArray previous;
};

// A conversion removes the folders of this user's earlier conversions that were killed, and
// only those: one held by a running conversion, a link by that name, a file, another user's
// folder and other folders stay.
TEST_F(TemporaryFolderTest, ALaterConversionRemovesOnlyTheLeftoversNobodyHolds)
{
    ASSERT_TRUE(QDir().mkpath(Named(QStringLiteral("killed/deep/er"))));
    WriteFile(Named(QStringLiteral("killed/deep/er/csvConvert.xlsx")), "x");
    ASSERT_TRUE(QDir().mkpath(Named(QStringLiteral("held"))));
    const int held = ::open(QFile::encodeName(Named(QStringLiteral("held"))).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("target"))));
    const QString targetFile = WriteFile(dir.filePath(QStringLiteral("target/f")), "kept");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("target")), Named(QStringLiteral("link"))));
    WriteFile(Named(QStringLiteral("file")), "kept");
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("other-folder"))));
    QStringList kept{Named(QStringLiteral("file")), Named(QStringLiteral("held")), Named(QStringLiteral("link"))};
    if (::geteuid() == 0) {
        ASSERT_TRUE(QDir().mkpath(Named(QStringLiteral("nobodys"))));
        ASSERT_EQ(::chown(QFile::encodeName(Named(QStringLiteral("nobodys"))).constData(), 65534, 65534), 0);
        kept.append(Named(QStringLiteral("nobodys")));
    }

    QString made;
    {
        const ConverterWorkspace later;
        ASSERT_TRUE(later.IsValid());
        made = later.Path();
        EXPECT_EQ(QFileInfo(made).path(), tmp.path());
    }
    QStringList left;
    for (const QString& name : Leftovers())
        left.append(tmp.filePath(name));
    kept.sort();
    EXPECT_EQ(left, kept);
    EXPECT_EQ(ReadAll(targetFile), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("other-folder"))));
    ::close(held);
}

// The program's end in the middle of a conversion, as a user or the system ends it. A signal
// that ends the program stops the converter's group and removes its private folder on the
// way out; a kill that gives the program no say still takes the converter with it (it dies
// with its parent), and the folder left behind goes with the next conversion.
class ProgramEndTest : public TemporaryFolderTest
{
protected:
    struct Started
    {
        pid_t converter = 0;
        pid_t child = 0;
        QString folder;
    };

    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        said = dir.filePath(QStringLiteral("said"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(said).constData(), 0600), 0);
        // The converter tells who it is and where it works, then hangs with a child.
        const QString script =
            WriteScript(dir.filePath(QStringLiteral("hang")),
                        "sleep 300 &\necho \"$$ $! $(pwd)\" > '" + QFile::encodeName(said) + "'\nwait");
        config = WriteFile(dir.filePath(QStringLiteral("quillon.conf")),
                           "[converter]\ncommand=" + QFile::encodeName(script) + "\n");
        workbook = WriteFile(dir.filePath(QStringLiteral("명단.xlsx")), "not a zip");
    }

    // Starts the program and waits until its converter has said who it is.
    Started Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tmp.path());
        environment.insert(QStringLiteral("QUILLON_CONFIG"), config);
        host.setProcessEnvironment(environment);
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(QStringLiteral(CONVERTER_HOST_PATH), {workbook});
        EXPECT_TRUE(host.waitForStarted(kCeilingMs));
        const int fd = ::open(QFile::encodeName(said).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        pollfd watched{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&watched, 1, kCeilingMs), 1) << "the converter never started";
        char line[4096] = {};
        const ssize_t length = ::read(fd, line, sizeof line - 1);
        ::close(fd);
        const QList<QByteArray> words = QByteArray(line, length > 0 ? length : 0).trimmed().split(' ');
        Started started;
        if (words.size() == 3)
            started = {pid_t(words[0].toInt()), pid_t(words[1].toInt()), QFile::decodeName(words[2])};
        return started;
    }

    QString said;
    QString config;
    QString workbook;
    QProcess host;
};

TEST_F(ProgramEndTest, ASignalThatEndsTheProgramStopsTheConverterAndRemovesItsFolder)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const Started started = Start();
        ASSERT_GT(started.converter, 0);
        EXPECT_TRUE(started.folder.startsWith(Named(QString())));
        ::kill(pid_t(host.processId()), signal);
        ASSERT_TRUE(host.waitForFinished(kCeilingMs));
        EXPECT_EQ(host.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(host.exitCode(), signal) << "the program ends as the signal says";
        EXPECT_TRUE(ProcessEnds(started.converter));
        EXPECT_TRUE(ProcessEnds(started.child));
        EXPECT_FALSE(QFileInfo::exists(started.folder));
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    }
}

TEST_F(ProgramEndTest, AKilledProgramTakesTheConverterAlongAndTheNextConversionItsFolder)
{
    const Started started = Start();
    ASSERT_GT(started.converter, 0);
    ::kill(pid_t(host.processId()), SIGKILL);
    ASSERT_TRUE(host.waitForFinished(kCeilingMs));
    EXPECT_TRUE(ProcessEnds(started.converter)) << "the converter dies with the program";
    // What the converter started is no longer the program's to stop.
    ::kill(started.child, SIGKILL);
    EXPECT_TRUE(QFileInfo::exists(started.folder));

    const ConverterWorkspace next;
    EXPECT_FALSE(QFileInfo::exists(started.folder));
    EXPECT_EQ(Leftovers(), QStringList{QFileInfo(next.Path()).fileName()});
}

} // namespace
