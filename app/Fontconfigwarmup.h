#pragma once

#include <thread>

// Reads the font configuration and the font caches (fontconfig's own set-up, which Qt asks
// for at the first text it lays out) on a thread of its own from the program's start, so
// that the first window's Korean text finds it done. Its end waits for that thread.
class FontconfigWarmup
{
public:
    FontconfigWarmup();
    ~FontconfigWarmup();
    FontconfigWarmup(const FontconfigWarmup&) = delete;
    FontconfigWarmup& operator=(const FontconfigWarmup&) = delete;

private:
    std::thread m_thread;
};
