/*
 * Starts the helper with posix_spawn on one end of a socket pair, and later kills and collects it
 * without blocking. A successful start fills the caller's SScannerProcess with the pid, group,
 * socket and pidfd that the kill and collect calls then work from. Killing only sends signals, so
 * the record keeps its pid until ReapScannerHelper has collected the process. The helper's path is
 * the one state shared between threads here, and it is read and written under a lock.
 */
#include "platform/twain/ScannerProcess.h"

#include "platform/twain/ScanMessage.h"
#include "platform/win/SystemPaths.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace
{
std::mutex& PathLock()
{
    static std::mutex s_kLock;
    return s_kLock;
}

// The reference is to be used only while PathLock is held; GetScannerHelperPath hands out a copy
// for that reason.
std::string& PathSet()
{
    static std::string s_kPath;
    return s_kPath;
}

std::string NameOf(const std::string& kEntry)
{
    return kEntry.substr(0, kEntry.find('='));
}

// Names are compared up to the first '='. An override "LANG=C" drops the inherited LANG entry and
// is appended itself; a bare "LANG" drops it and adds nothing, so the variable is unset for the
// helper.
std::vector<std::string> Environment(const std::vector<std::string>& kOverrides)
{
    std::vector<std::string> kEntries;
    for (char** ppc = environ; ppc && *ppc; ++ppc)
    {
        const std::string kEntry = *ppc;
        bool bReplaced = false;
        for (const std::string& kOverride : kOverrides)
            bReplaced = bReplaced || NameOf(kOverride) == NameOf(kEntry);
        if (!bReplaced)
            kEntries.push_back(kEntry);
    }
    for (const std::string& kOverride : kOverrides)
        if (kOverride.find('=') != std::string::npos)
            kEntries.push_back(kOverride);
    return kEntries;
}

// A descriptor that tells when the process has ended; -1 where the kernel
// has none (the client then asks now and then).
int OpenPidFd(pid_t iPid)
{
#ifdef SYS_pidfd_open
    // The helper is still uncollected here, so its pid names it even if it has already ended. A
    // failed call also gives -1.
    return (int)syscall(SYS_pidfd_open, iPid, 0);
#else
    return -1;
#endif
}

// Never group 0 (the caller's own) nor the program's.
void EndGroup(pid_t iGroup)
{
    // A negative pid addresses a whole group. Group 1 is refused too, because kill(-1) would
    // signal every process the program may reach; an unset group of -1 stops here as well.
    if (iGroup > 1 && iGroup != getpgrp())
        kill(-iGroup, SIGKILL);
}
} // namespace

std::string GetScannerHelperPath()
{
    std::lock_guard<std::mutex> kGuard(PathLock());
    // An empty path means none was set, so setting an empty one goes back to the helper beside the
    // program.
    return PathSet().empty() ? Platform::GetProgramFolder() + SCAN_HELPER_NAME : PathSet();
}

void SetScannerHelperPath(const std::string& kPath)
{
    std::lock_guard<std::mutex> kGuard(PathLock());
    PathSet() = kPath;
}

bool StartScannerHelper(const std::string& kPath, const std::vector<std::string>& kOverrides,
                        SScannerProcess& rkProcess)
{
    rkProcess.m_kPath = kPath;
    rkProcess.m_iError = 0;
    int aiPair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, aiPair) != 0)
    {
        rkProcess.m_iError = errno;
        return false;
    }
    // The child's end is duplicated onto its descriptor 3, which clears its
    // close-on-exec flag there; it starts above 3 so that the duplication
    // never lands on itself or on a standard descriptor.
    int iChild = aiPair[1];
    if (iChild <= SCAN_HELPER_SOCKET_FD)
    {
        iChild = fcntl(aiPair[1], F_DUPFD_CLOEXEC, SCAN_HELPER_SOCKET_FD + 1);
        // Saved before close, which may overwrite errno.
        const int iDupError = errno;
        close(aiPair[1]);
        if (iChild < 0)
        {
            close(aiPair[0]);
            rkProcess.m_iError = iDupError;
            return false;
        }
    }

    // The child carries these out in the order they are added: the duplication has to come before
    // the closing from 4 up, which takes iChild with it. Descriptor 2 is left as inherited.
    posix_spawn_file_actions_t kActions;
    posix_spawn_file_actions_init(&kActions);
    posix_spawn_file_actions_adddup2(&kActions, iChild, SCAN_HELPER_SOCKET_FD);
    posix_spawn_file_actions_addopen(&kActions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&kActions, 1, "/dev/null", O_WRONLY, 0);
    // Whatever the program has open without close-on-exec stays behind.
    posix_spawn_file_actions_addclosefrom_np(&kActions, SCAN_HELPER_SOCKET_FD + 1);
    posix_spawnattr_t kAttr;
    posix_spawnattr_init(&kAttr);
    // A blocked or ignored signal stays so across exec, so the helper would otherwise inherit
    // whatever the calling thread blocks and the program ignores.
    sigset_t kNone, kDefault;
    sigemptyset(&kNone);
    sigemptyset(&kDefault);
    for (int iSignal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&kDefault, iSignal);
    posix_spawnattr_setsigmask(&kAttr, &kNone);
    posix_spawnattr_setsigdefault(&kAttr, &kDefault);
    // A group of its own, led by the helper, for whatever its backends fork.
    posix_spawnattr_setpgroup(&kAttr, 0);
    posix_spawnattr_setflags(&kAttr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                         POSIX_SPAWN_SETPGROUP);

    const std::string kParent = "--parent=" + std::to_string(getpid());
    // These arrays hold bare pointers into kPath, kParent and kEntries, which must stay alive and
    // unchanged until posix_spawn returns.
    std::vector<char*> kArgv = {const_cast<char*>(kPath.c_str()),
                                const_cast<char*>(kParent.c_str()), nullptr};
    const std::vector<std::string> kEntries = Environment(kOverrides);
    std::vector<char*> kEnvp;
    for (const std::string& kEntry : kEntries)
        kEnvp.push_back(const_cast<char*>(kEntry.c_str()));
    kEnvp.push_back(nullptr);

    pid_t iPid = -1;
    // posix_spawn returns the error number itself; errno is not what to read here.
    const int iError =
        posix_spawn(&iPid, kPath.c_str(), &kActions, &kAttr, kArgv.data(), kEnvp.data());
    posix_spawnattr_destroy(&kAttr);
    posix_spawn_file_actions_destroy(&kActions);
    // Were the program to keep its copy of the helper's end, its own end would never read end of
    // file once the helper is gone.
    close(iChild);
    if (iError != 0)
    {
        close(aiPair[0]);
        rkProcess.m_iError = iError;
        return false;
    }
    rkProcess.m_iError = 0;
    // The flag belongs to this end alone; the helper's end stays blocking.
    fcntl(aiPair[0], F_SETFL, fcntl(aiPair[0], F_GETFL) | O_NONBLOCK);
    rkProcess.m_iPid = iPid;
    rkProcess.m_iSocket = aiPair[0];
    rkProcess.m_iPidFd = OpenPidFd(iPid);
    rkProcess.m_iGroup = iPid;
    return true;
}

void KillScannerHelper(const SScannerProcess& kProcess)
{
    if (kProcess.m_iPid <= 0)
        return;
    EndGroup(kProcess.m_iGroup);
    kill(kProcess.m_iPid, SIGKILL);
}

bool ReapScannerHelper(SScannerProcess& rkProcess, int& riStatus)
{
    riStatus = 0;
    if (rkProcess.m_iPid > 0)
    {
        // While the ended helper waits to be collected its pid, and so its
        // group's id, cannot be taken by another process: the group is
        // ended before the helper is collected.
        siginfo_t kInfo{};
        // WNOWAIT leaves the ended process uncollected, for waitpid below to take. Success with
        // si_pid still 0 means that it is running. On an error such as ECHILD the group is left
        // alone, since its id may by then belong to others.
        const int iWait =
            waitid(P_PID, (id_t)rkProcess.m_iPid, &kInfo, WEXITED | WNOHANG | WNOWAIT);
        if ((iWait < 0 && errno == EINTR) || (iWait == 0 && kInfo.si_pid == 0))
            return false;
        if (iWait == 0)
            EndGroup(rkProcess.m_iGroup);
        const pid_t iDone = waitpid(rkProcess.m_iPid, &riStatus, WNOHANG);
        if (iDone == 0 || (iDone < 0 && errno == EINTR))
            return false;
        if (iDone < 0)
            riStatus = -1; // collected elsewhere
    }
    // Reached at once, with status 0, when there is no pid. The socket is not closed here.
    if (rkProcess.m_iPidFd >= 0)
        close(rkProcess.m_iPidFd);
    rkProcess.m_iPidFd = -1;
    rkProcess.m_iPid = -1;
    rkProcess.m_iGroup = -1;
    return true;
}

std::string DescribeScannerHelperEnd(int iStatus)
{
    // On Linux a wait status of 768 (3 times 256) gives "exited with status 3", and 9 gives "ended
    // by signal 9 (SIGKILL)".
    if (iStatus != -1 && WIFEXITED(iStatus))
        return "exited with status " + std::to_string(WEXITSTATUS(iStatus));
    if (iStatus != -1 && WIFSIGNALED(iStatus))
    {
        const int iSignal = WTERMSIG(iStatus);
        // Gives the name without its prefix, "KILL" for 9, and null for a number it does not know.
        const char* pcName = sigabbrev_np(iSignal);
        return "ended by signal " + std::to_string(iSignal) + " (" +
               (pcName ? "SIG" + std::string(pcName) : std::string("unknown")) + ")";
    }
    return "ended";
}
