/*
 * Answers questions about the machine from the environment, the password database, /proc and
 * statvfs. The functions keep no state of their own, so each call asks again. Failures come back
 * as a fallback path, an empty string, false or 0, never as an exception of their own.
 */
#include "platform/win/SystemPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform
{
std::string GetProgramFolder()
{
    char buf[4096];
    // readlink writes no terminating zero, so one byte of the buffer is kept back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return "./";
    buf[n] = 0;
    std::string s(buf);
    size_t slash = s.rfind('/');
    if (slash == std::string::npos)
        return "./";
    // The slash itself is kept: "/opt/app/run" gives "/opt/app/".
    return s.substr(0, slash + 1);
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetHomeFolder()
{
    const char* pcHome = getenv("HOME");
    if (pcHome && *pcHome == '/')
        return pcHome;
    struct passwd* pkEntry = getpwuid(getuid());
    if (pkEntry && pkEntry->pw_dir && *pkEntry->pw_dir == '/')
        return pkEntry->pw_dir;
    return std::string();
}

std::string GetConfigFolder()
{
    const char* pcConfig = getenv("XDG_CONFIG_HOME");
    if (pcConfig && *pcConfig == '/')
        return pcConfig;
    return GetHomeFolder() + "/.config";
}

std::string GetTempFolder()
{
    const char* t = getenv("TMPDIR");
    std::string s = (t && *t) ? t : "/tmp";
    if (s.back() != '/')
        s += '/';
    return s;
}

bool GetFreeDiskSpace(const std::string& path, uint64_t& bytes)
{
    struct statvfs st;
    if (statvfs(path.c_str(), &st) != 0)
        return false;
    // Blocks are counted in units of f_frsize; widening before the multiplication keeps large
    // volumes from overflowing 32 bits.
    bytes = (uint64_t)st.f_bavail * (uint64_t)st.f_frsize;
    return true;
}

uint64_t GetAvailableMemory()
{
    FILE* f = fopen("/proc/meminfo", "r");
    if (!f)
        return 0;
    char line[256];
    uint64_t kb = 0;
    while (fgets(line, sizeof(line), f))
    {
        if (strncmp(line, "MemAvailable:", 13) == 0)
        {
            // strtoull skips the padding before the number and stops at the unit; the figure is in
            // units of 1024 bytes.
            kb = strtoull(line + 13, nullptr, 10);
            break;
        }
    }
    fclose(f);
    return kb * 1024;
}
} // namespace Platform
