#pragma once
// The process's memory as the benchmarks report it, from /proc/self.

#include <cstdio>
#include <cstdlib>
#include <cstring>

// One line of the process status in KiB ("VmHWM:", "RssAnon:"), 0 when it
// cannot be read.
inline long StatusKb(const char* field)
{
    long kb = 0;
    if (FILE* f = fopen("/proc/self/status", "r"))
    {
        char line[256];
        const size_t length = strlen(field);
        while (fgets(line, sizeof(line), f))
            if (strncmp(line, field, length) == 0)
                kb = atol(line + length);
        fclose(f);
    }
    return kb;
}

// The peak so far becomes the present size, so that what is measured next
// has a peak of its own.
inline void ResetPeak()
{
    if (FILE* f = fopen("/proc/self/clear_refs", "w"))
    {
        fputs("5", f);
        fclose(f);
    }
}
