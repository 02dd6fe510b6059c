// plennix-scanner: the program's own helper that runs SANE's backends, so
// that a backend that blocks, crashes or leaves a lock held takes only this
// process with it. The program starts it with its socket as descriptor 3
// and its own pid; it serves the program (ScannerHelper.h) and ends with it.

#include "platform/twain/ScanMessage.h"
#include "platform/twain/helper/ScannerHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Whether the process has ended: gone, or dead and not yet collected.
bool HasEnded(pid_t iPid)
{
    char acPath[64];
    snprintf(acPath, sizeof acPath, "/proc/%d/stat", (int)iPid);
    const int iFd = open(acPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (iFd < 0)
        return true;
    char acStat[512];
    const ssize_t iRead = read(iFd, acStat, sizeof acStat - 1);
    close(iFd);
    if (iRead <= 0)
        return true;
    acStat[iRead] = 0;
    // The state follows the name, which is in parentheses and may hold any.
    const char* pcName = strrchr(acStat, ')');
    return !pcName || pcName[1] == 0 || pcName[2] == 'Z' || pcName[2] == 'X';
}

// The keeper: a process of the helper's group that runs no backend code and
// waits for the helper to end, however it ends (returning, crashing,
// killed), then kills the group, itself with it. Whatever a backend forked
// then goes too, whatever it did with its signals. Every signal that can be
// is blocked, so that one sent to the whole group cannot take the keeper
// before the helper.
[[noreturn]] void Keep(pid_t iHelper, int iHelperFd)
{
    sigset_t kAll;
    sigfillset(&kAll);
    sigprocmask(SIG_BLOCK, &kAll, nullptr);
    // Nothing of the helper's is held: not its socket, not its errors.
    if (iHelperFd != 0)
        close_range(0, iHelperFd < 0 ? ~0U : (unsigned)iHelperFd - 1, 0);
    if (iHelperFd >= 0)
        close_range((unsigned)iHelperFd + 1, ~0U, 0);
    // Without a pidfd (an older kernel) the helper is looked at now and
    // then; its pid names nobody else while its group, ours, lasts.
    pollfd kWatch{iHelperFd, POLLIN, 0};
    for (;;)
    {
        const int iReady = poll(&kWatch, iHelperFd >= 0 ? 1 : 0, iHelperFd >= 0 ? -1 : 100);
        if (iReady > 0 || HasEnded(iHelper))
            break;
        if (iReady < 0 && errno != EINTR)
            iHelperFd = -1;
    }
    kill(-iHelper, SIGKILL);
    _exit(1);
}

// Starts the keeper, a grandchild of the helper so that a backend waiting
// for any child of the helper never meets it. False when it could not be
// started.
bool StartKeeper()
{
    const pid_t iHelper = getpid();
#ifdef SYS_pidfd_open
    const int iHelperFd = (int)syscall(SYS_pidfd_open, iHelper, 0);
#else
    const int iHelperFd = -1;
#endif
    const pid_t iFirst = fork();
    if (iFirst == 0)
    {
        const pid_t iKeeper = fork();
        if (iKeeper == 0)
            Keep(iHelper, iHelperFd);
        _exit(iKeeper > 0 ? 0 : 1);
    }
    if (iHelperFd >= 0)
        close(iHelperFd);
    int iStatus = 0;
    while (iFirst > 0 && waitpid(iFirst, &iStatus, 0) < 0 && errno == EINTR)
        ;
    return iFirst > 0 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    pid_t iParent = 0;
    if (argc == 2 && strncmp(argv[1], "--parent=", 9) == 0)
        iParent = (pid_t)strtol(argv[1] + 9, nullptr, 10);
    // The group it leads is the one its keeper ends: never another's.
    if (iParent <= 0 || (getpgrp() != getpid() && setpgid(0, 0) != 0))
    {
        fprintf(stderr, "%s: started by the program only\n", SCAN_HELPER_NAME);
        return 1;
    }
    // Killed, beyond anything a backend can catch, when the program's thread
    // that started it ends; the keeper then ends the rest of the group. A
    // program that is already gone is not waited for.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != iParent)
        return 1;
    // Before any backend forks, and before any thread, so that the fork
    // copies no lock held.
    if (!StartKeeper())
        return 1;
    if (fcntl(SCAN_HELPER_SOCKET_FD, F_SETFD, FD_CLOEXEC) != 0)
        return 1;
    // A program that went away is seen as a failed write, not a signal.
    signal(SIGPIPE, SIG_IGN);
    // Its group is never a terminal's foreground one: a backend's message
    // on the program's terminal must not stop it there.
    signal(SIGTTOU, SIG_IGN);
    CScannerHelper kHelper(SCAN_HELPER_SOCKET_FD);
    return kHelper.Run();
}
