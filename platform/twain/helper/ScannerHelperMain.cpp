// plennix-scanner: the program's own helper that runs SANE's backends, so
// that a backend that blocks, crashes or leaves a lock held takes only this
// process with it. The program starts it with its socket as descriptor 3
// and its own pid; it serves the program (ScannerHelper.h) and ends with it.

#include "platform/twain/ScanMessage.h"
#include "platform/twain/helper/ScannerHelper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The program is gone, or the helper is told to end: what its backends
// started goes with it. They are in the group the helper leads (the program
// starts it so); killing that group kills the helper too.
void EndWithGroup(int iSignal)
{
    if (getpgrp() == getpid())
        kill(0, SIGKILL);
    signal(iSignal, SIG_DFL);
    raise(iSignal);
    _exit(128 + iSignal);
}
} // namespace

int main(int argc, char** argv)
{
    pid_t iParent = 0;
    if (argc == 2 && strncmp(argv[1], "--parent=", 9) == 0)
        iParent = (pid_t)strtol(argv[1] + 9, nullptr, 10);
    if (iParent <= 0)
    {
        fprintf(stderr, "%s: started by the program only\n", SCAN_HELPER_NAME);
        return 1;
    }
    // Ended, with whatever its backends started, when the program's thread
    // that started it ends; a program that is already gone is not waited for.
    struct sigaction kEnd = {};
    kEnd.sa_handler = EndWithGroup;
    sigemptyset(&kEnd.sa_mask);
    sigaction(SIGTERM, &kEnd, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != iParent)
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
