#pragma once

#include <QString>
#include <QStringList>

// Starts a program detached, with an argument list and without a shell. The updater starts
// the installer through it; tests put a recording fake in its place.
class IProcessStarter
{
public:
    virtual ~IProcessStarter() = default;
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

class ProcessStarter
{
public:
    // The installed starter; the system's detached start unless a test has installed another.
    static IProcessStarter* Instance();
    // Installs a starter (not owned; null restores the default) and returns the old one.
    static IProcessStarter* SetInstance(IProcessStarter* starter);
};
