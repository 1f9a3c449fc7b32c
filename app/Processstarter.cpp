/*
 * Hands out the process starter: the installed replacement when one is set, otherwise the static
 * detached start through RunProcess.
 */
#include "app/Processstarter.h"

#include "service/Systemutil.h"

namespace {

class DetachedProcessStarter : public IProcessStarter
{
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override
    {
        // A negative RunProcess result counts as failure.
        return RunProcess(program, arguments) >= 0;
    }
};

IProcessStarter* g_installed = nullptr;

} // namespace

IProcessStarter* ProcessStarter::Instance()
{
    static DetachedProcessStarter system;
    return g_installed ? g_installed : &system;
}

IProcessStarter* ProcessStarter::SetInstance(IProcessStarter* starter)
{
    IProcessStarter* old = g_installed;
    g_installed = starter;
    return old;
}
