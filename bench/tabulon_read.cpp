// Reads every cell of a workbook through Tabulon's exported interface and reports the time
// and the peak memory of the process: tabulon_read <file.xlsx>
// Prints one line: "cells=<n> nonempty=<n> units=<n> load_s=<s> walk_s=<s> cpu_s=<s>
// peak_rss_mb=<mb>" (cpu_s: user and system time of the whole process).

#include "xlsxreader/Tabulon.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The process's peak resident memory in MB. VmHWM counts this program only; ru_maxrss would
// also count the memory of the process that started it (it survives exec).
double PeakResidentMb()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kb = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atof(line + 6);
    if (status)
        std::fclose(status);
    return kb / 1024.0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tabulon_read <file.xlsx>\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    TabulonWorkbook* book = LoadXLSX_(argv[1]);
    const auto loaded = Clock::now();
    if (!book)
    {
        std::fprintf(stderr, "tabulon_read: %s did not load\n", argv[1]);
        return 1;
    }
    long long cells = 0, nonEmpty = 0, units = 0;
    for (int s = 0; s < GetSheetCount_(book); ++s)
    {
        const TabulonSheet* sheet = GetSheetByIndex_(book, s);
        for (int r = 0; r < GetRecordCount_(sheet); ++r)
        {
            const TabulonRecord* record = GetRecordByIndex_(sheet, r);
            for (int v = 0; v < GetValueCount_(record); ++v)
            {
                const char16_t* text = GetValue_(record, v);
                long long n = 0;
                while (text[n])
                    ++n;
                ++cells;
                nonEmpty += n > 0;
                units += n;
            }
        }
    }
    const auto walked = Clock::now();
    const double peak = PeakResidentMb();
    UnloadXLSX_(book);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                       usage.ru_stime.tv_usec / 1e6;
    std::printf("cells=%lld nonempty=%lld units=%lld load_s=%.4f walk_s=%.4f cpu_s=%.4f peak_rss_mb=%.1f\n",
                cells, nonEmpty, units, std::chrono::duration<double>(loaded - start).count(),
                std::chrono::duration<double>(walked - loaded).count(), cpu, peak);
    return 0;
}
