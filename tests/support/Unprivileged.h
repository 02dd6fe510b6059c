#pragma once
// A check run in a child process as a user without privileges when the
// tests run as root: root may write into any folder, so a folder's write
// bits only count for an ordinary user. What the child must own is given
// to that user first (GiveToCheckUser); for an ordinary user that changes
// nothing.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace Unprivileged
{
// The user and group a check runs as: "nobody" under root, else the test's.
inline uid_t CheckUid()
{
    return geteuid() == 0 ? (uid_t)65534 : geteuid();
}
inline gid_t CheckGid()
{
    return geteuid() == 0 ? (gid_t)65534 : getegid();
}

inline bool GiveToCheckUser(const std::string& kPath)
{
    return lchown(kPath.c_str(), CheckUid(), CheckGid()) == 0;
}

// What fnCheck answers in the child, or a text beginning with "child:"
// when the child could not run it to its end.
inline std::string Run(const std::function<std::string()>& fnCheck)
{
    int aiPipe[2];
    if (pipe(aiPipe) != 0)
        return "child: no pipe";
    const pid_t nPid = fork();
    if (nPid < 0)
    {
        close(aiPipe[0]);
        close(aiPipe[1]);
        return "child: no fork";
    }
    if (nPid == 0)
    {
        close(aiPipe[0]);
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(CheckGid()) != 0 || setuid(CheckUid()) != 0))
            _exit(100);
        const std::string kAnswer = fnCheck();
        size_t nDone = 0;
        while (nDone < kAnswer.size())
        {
            const ssize_t n = write(aiPipe[1], kAnswer.data() + nDone, kAnswer.size() - nDone);
            if (n <= 0)
                _exit(101);
            nDone += (size_t)n;
        }
        _exit(0);
    }
    close(aiPipe[1]);
    std::string kAnswer;
    char acBuffer[4096];
    ssize_t n;
    while ((n = read(aiPipe[0], acBuffer, sizeof(acBuffer))) != 0)
    {
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        kAnswer.append(acBuffer, (size_t)n);
    }
    close(aiPipe[0]);
    int nStatus = 0;
    if (waitpid(nPid, &nStatus, 0) != nPid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        return "child: ended with " + std::to_string(nStatus);
    return kAnswer;
}
} // namespace Unprivileged
