/*
 * Settles by an flock on a file whether this process is the first of its name, and otherwise
 * passes a path to the holder over a socket. Start alternates TryLock and SendHandOver until one
 * of them decides or the deadline passes. Listen works only while the lock descriptor that Start
 * stored is open, so Start has to come first. Start also fills in an empty folder, which both the
 * lock path and the socket path are built from.
 */
#include "platform/win/SingleInstance.h"

#include "platform/win/FullPath.h"
#include "platform/win/HandOverClient.h"
#include "platform/win/RuntimeFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// Between two tries while the running instance is not listening yet.
constexpr int RETRY_PAUSE_MS = 50;
} // namespace

CSingleInstance::CSingleInstance(std::string kName, std::string kFolder)
    : m_kName(std::move(kName)), m_kFolder(std::move(kFolder))
{
    if (!m_kFolder.empty() && m_kFolder.back() != '/')
        m_kFolder += '/';
}

CSingleInstance::~CSingleInstance()
{
    Release();
}

void CSingleInstance::Release()
{
    // The server goes before the descriptor, so that no other process can take the lock while this
    // one still listens on the same socket path.
    m_spServer.reset();
    if (m_nLockFd >= 0)
    {
        // Closing drops the lock but leaves the file in place: if it were unlinked, two processes
        // could each lock a different file under the same name.
        close(m_nLockFd);
        m_nLockFd = -1;
    }
}

CSingleInstance::ELock CSingleInstance::TryLock()
{
    // O_CLOEXEC keeps the lock from outliving this process in a program it executes, and
    // O_NOFOLLOW makes a symbolic link at this path an error.
    int fd = open(GetLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        m_kError = "cannot open " + GetLockPath() + ": " + strerror(errno);
        return LOCK_FAILED;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EINTR)
            continue;
        // Saved first because close may change errno.
        int nError = errno;
        close(fd);
        if (nError == EWOULDBLOCK)
            return LOCK_HELD_ELSEWHERE;
        m_kError = "cannot lock " + GetLockPath() + ": " + strerror(nError);
        return LOCK_FAILED;
    }
    m_nLockFd = fd;
    return LOCK_TAKEN;
}

EInstanceRole CSingleInstance::Start(const std::string& kPath, int nWaitMs)
{
    m_cRefusal = 0;
    m_kError.clear();
    if (HoldsLock())
        return INSTANCE_FIRST;
    if (m_kFolder.empty() && !Platform::GetPrivateRuntimeFolder(m_kFolder, m_kError))
        return INSTANCE_UNCHECKED;

    std::string kFull = Platform::GetFullPath(kPath);
    auto kDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
    for (;;)
    {
        switch (TryLock())
        {
        case LOCK_TAKEN:
            return INSTANCE_FIRST;
        case LOCK_FAILED:
            return INSTANCE_UNCHECKED;
        case LOCK_HELD_ELSEWHERE:
            break;
        }
        // Each hand-over gets only the time that remains: of 5000 ms with 1200 spent, 3800. With
        // nothing left it is still tried once, with 0.
        auto kLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
            kDeadline - std::chrono::steady_clock::now());
        int nLeftMs = kLeft.count() > 0 ? (int)kLeft.count() : 0;
        switch (SendHandOver(GetSocketPath(), kFull, nLeftMs, &m_cRefusal))
        {
        case HANDOVER_DELIVERED:
            m_cRefusal = 0;
            return INSTANCE_HANDED_OVER;
        case HANDOVER_REFUSED:
            return INSTANCE_REFUSED;
        case HANDOVER_NO_ANSWER:
        case HANDOVER_NO_LISTENER:
            break;
        }
        if (std::chrono::steady_clock::now() >= kDeadline)
        {
            m_kError = "the running instance did not answer";
            return INSTANCE_NOT_REACHED;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(RETRY_PAUSE_MS));
    }
}

bool CSingleInstance::Listen(CHandOverServer::ReceiveFn fnReceive, CHandOverServer::JudgeFn fnJudge,
                             CHandOverServer::ReceiveFn fnTold)
{
    if (!HoldsLock())
    {
        m_kError = "only the first instance listens";
        return false;
    }
    auto spServer = std::make_unique<CHandOverServer>();
    spServer->SetReceiver(std::move(fnReceive));
    spServer->SetJudge(std::move(fnJudge));
    spServer->SetToldReceiver(std::move(fnTold));
    if (!spServer->Listen(GetSocketPath(), m_kError))
        return false;
    m_spServer = std::move(spServer);
    return true;
}
