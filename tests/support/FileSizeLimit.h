#pragma once
// The file-size limit a helper program of the tests runs under, standing for
// a folder of that size: a file grown past it is refused as a full disk
// refuses it, in the same call; the signal that comes with it is not wanted.

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

// Sets the limit to the MiB the text names; false for none (0, or no number)
// or one the system refuses.
inline bool LimitFileSize(const char* mebibytes)
{
    const rlim_t limit = (rlim_t)strtoull(mebibytes, nullptr, 10) << 20;
    const rlimit bounds{limit, limit};
    signal(SIGXFSZ, SIG_IGN);
    return limit != 0 && setrlimit(RLIMIT_FSIZE, &bounds) == 0;
}
