#pragma once

// What the benches that run each case in a process of their own share: a private home for
// the program's settings, and the process's peak memory.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// HOME points at a fresh folder (with its Documents) for the bench's life, so that no
// setting of the user's is read or written; offscreen unless a platform is named.
class BenchHome
{
public:
    BenchHome()
    {
        QDir(m_home.path()).mkpath(QStringLiteral("Documents"));
        qputenv("HOME", m_home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private:
    QTemporaryDir m_home;
};

// The process's peak resident memory in MB (VmHWM counts this program only).
inline double PeakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
