#include "Fontconfigwarmup.h"

#include <fontconfig/fontconfig.h>

// FcInit is thread-safe and made once per process: Qt's own call then finds the
// configuration in place (or, should it come first, builds its own as it always did).
FontconfigWarmup::FontconfigWarmup() : m_thread([] { FcInit(); }) {}

FontconfigWarmup::~FontconfigWarmup()
{
    m_thread.join();
}
