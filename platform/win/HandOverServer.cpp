/*
 * Listens on a Unix socket and takes requests through one epoll descriptor that covers the
 * listening socket and the unfinished connections. Dispatch first reads the pending connections,
 * then accepts new ones, and only afterwards calls the receivers with the paths collected on the
 * way. Each connection ends in Answer or Drop, which close its descriptor; a connection object
 * does not close it by itself. Listen must have succeeded before Dispatch does anything.
 */
#include "platform/win/HandOverServer.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

CHandOverServer::CHandOverServer() : m_spAlive(std::make_shared<bool>(true)) {}

// The flag is cleared for a Dispatch that may still be on the stack below this destructor; it
// holds its own reference and stops before the next receiver.
CHandOverServer::~CHandOverServer()
{
    *m_spAlive = false;
    Close();
}

bool CHandOverServer::ReadPeerUid(int fd, uid_t& ruid)
{
    struct ucred kCred;
    socklen_t nLength = sizeof(kCred);
    // A result of another size would leave part of the structure unset, so it counts as unknown.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &kCred, &nLength) != 0 || nLength != sizeof(kCred))
        return false;
    ruid = kCred.uid;
    return true;
}

bool CHandOverServer::Listen(const std::string& kSocketPath, std::string& rkError)
{
    Close();
    struct sockaddr_un kAddress;
    memset(&kAddress, 0, sizeof(kAddress));
    kAddress.sun_family = AF_UNIX;
    if (kSocketPath.empty() || kSocketPath.size() >= sizeof(kAddress.sun_path))
    {
        rkError = "socket path too long: " + kSocketPath;
        return false;
    }
    memcpy(kAddress.sun_path, kSocketPath.c_str(), kSocketPath.size());

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        rkError = std::string("socket: ") + strerror(errno);
        return false;
    }
    // bind fails with EADDRINUSE when a file already stands at the path, even if nobody listens
    // there.
    unlink(kSocketPath.c_str());
    struct stat st;
    if (bind(fd, (struct sockaddr*)&kAddress, sizeof(kAddress)) != 0 || listen(fd, 16) != 0 ||
        stat(kSocketPath.c_str(), &st) != 0)
    {
        rkError = "cannot listen at " + kSocketPath + ": " + strerror(errno);
        close(fd);
        return false;
    }
    // The events are level-triggered, so the descriptor stays readable until what has arrived is
    // taken; a loop that calls Dispatch late loses nothing.
    int nPollFd = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event kEvent;
    memset(&kEvent, 0, sizeof(kEvent));
    kEvent.events = EPOLLIN;
    kEvent.data.fd = fd;
    if (nPollFd < 0 || epoll_ctl(nPollFd, EPOLL_CTL_ADD, fd, &kEvent) != 0)
    {
        rkError = std::string("epoll: ") + strerror(errno);
        if (nPollFd >= 0)
            close(nPollFd);
        close(fd);
        unlink(kSocketPath.c_str());
        return false;
    }
    // The members are set only after every step has succeeded, so a failed Listen leaves the
    // server closed. The device and inode identify the socket file for Close.
    m_nListenFd = fd;
    m_nPollFd = nPollFd;
    m_kSocketPath = kSocketPath;
    m_nSocketDevice = st.st_dev;
    m_nSocketInode = st.st_ino;
    return true;
}

void CHandOverServer::Close()
{
    for (auto& spConnection : m_kPending)
        close(spConnection->m_fd);
    m_kPending.clear();
    if (m_nListenFd >= 0)
    {
        close(m_nListenFd);
        m_nListenFd = -1;
        struct stat st;
        // Another instance may have put its own socket at this path since; comparing device and
        // inode keeps that one from being removed.
        if (stat(m_kSocketPath.c_str(), &st) == 0 && st.st_dev == m_nSocketDevice &&
            st.st_ino == m_nSocketInode)
            unlink(m_kSocketPath.c_str());
    }
    if (m_nPollFd >= 0)
    {
        close(m_nPollFd);
        m_nPollFd = -1;
    }
}

void CHandOverServer::Drop(int fd)
{
    // A peer refused for its user was never added to epoll; the removal then fails and the result
    // is ignored.
    if (m_nPollFd >= 0)
        epoll_ctl(m_nPollFd, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
}

void CHandOverServer::Answer(int fd, char cAnswer, const std::string& kPath,
                             std::vector<SAnswered>& rkReady)
{
    // The one byte is tried once without waiting. A refusal is counted even if the sender is gone,
    // an acceptance only when the byte went out.
    bool bSent = send(fd, &cAnswer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
    Drop(fd);
    if (cAnswer != HANDOVER_ACCEPTED)
    {
        ++m_nRefused;
        m_cLastRefusal = cAnswer;
    }
    else if (bSent)
        ++m_nAccepted;
    // Only what the sender has learnt goes on.
    if (bSent && (cAnswer == HANDOVER_ACCEPTED || cAnswer == HANDOVER_REFUSED_TOLD))
        rkReady.push_back({kPath, cAnswer});
}

// A true result means the descriptor is already closed, so the caller must discard the connection
// and not read or close it again.
bool CHandOverServer::ReadFrom(SConnection& rkConnection, std::vector<SAnswered>& rkReady)
{
    char acBuffer[4096];
    for (;;)
    {
        ssize_t n = recv(rkConnection.m_fd, acBuffer, sizeof(acBuffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        if (n <= 0)
        {
            // Gone before the message was whole.
            Drop(rkConnection.m_fd);
            return true;
        }
        switch (rkConnection.m_kReader.Feed(acBuffer, (size_t)n))
        {
        case CHandOverReader::READING:
            // This continues the outer loop and reads on until the socket is empty, closed or the
            // message is decided.
            continue;
        case CHandOverReader::COMPLETE:
        {
            // The reference points into the connection's reader; Answer copies the path before the
            // caller destroys the connection.
            const std::string& kPath = rkConnection.m_kReader.GetPath();
            char cAnswer = CheckHandOverPath(kPath);
            // The judge is asked only about paths that passed the check, the empty one included.
            if (cAnswer == HANDOVER_ACCEPTED && m_fnJudge)
                cAnswer = m_fnJudge(kPath);
            if (cAnswer == HANDOVER_REFUSED_TOLD && !m_fnTold)
                cAnswer = HANDOVER_REFUSED_BUSY;
            Answer(rkConnection.m_fd, cAnswer, kPath, rkReady);
            return true;
        }
        case CHandOverReader::TOO_LONG:
            Answer(rkConnection.m_fd, HANDOVER_REFUSED_LENGTH, "", rkReady);
            return true;
        case CHandOverReader::BAD_FORMAT:
            Answer(rkConnection.m_fd, HANDOVER_REFUSED_FORMAT, "", rkReady);
            return true;
        }
    }
}

void CHandOverServer::AcceptAll(std::vector<SAnswered>& rkReady)
{
    for (;;)
    {
        // Accepts until the queue is empty. A connection aborted before it was taken is passed
        // over so that those behind it still get their turn.
        int fd = accept4(m_nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        uid_t nPeer = 0;
        bool bKnown = m_fnPeerUid ? m_fnPeerUid(fd, nPeer) : ReadPeerUid(fd, nPeer);
        if (!bKnown || nPeer != geteuid())
        {
            Answer(fd, HANDOVER_REFUSED_USER, "", rkReady);
            continue;
        }
        // Entries are appended, so the front is the oldest. With 8 pending, a ninth connection
        // pushes it out without an answer, even if the new one turns out to be complete at once.
        if (m_kPending.size() >= MAX_PENDING)
        {
            Drop(m_kPending.front()->m_fd);
            m_kPending.erase(m_kPending.begin());
        }
        struct epoll_event kEvent;
        memset(&kEvent, 0, sizeof(kEvent));
        kEvent.events = EPOLLIN;
        kEvent.data.fd = fd;
        if (epoll_ctl(m_nPollFd, EPOLL_CTL_ADD, fd, &kEvent) != 0)
        {
            close(fd);
            continue;
        }
        auto spConnection = std::make_unique<SConnection>();
        spConnection->m_fd = fd;
        // The sender writes right after connecting; most messages are here.
        if (!ReadFrom(*spConnection, rkReady))
            m_kPending.push_back(std::move(spConnection));
    }
}

void CHandOverServer::Dispatch()
{
    if (m_nListenFd < 0)
        return;
    // All reading and answering first, with nothing of it left half done:
    // a receiver may run a dialog whose message loop calls Dispatch again.
    std::vector<SAnswered> kReady;
    // After an erase the next connection moves into position i, so i advances only when the
    // current one stays.
    for (size_t i = 0; i < m_kPending.size();)
    {
        if (ReadFrom(*m_kPending[i], kReady))
            m_kPending.erase(m_kPending.begin() + (std::ptrdiff_t)i);
        else
            ++i;
    }
    // Accepting comes after the pending reads, so a connection whose message has now arrived is
    // answered instead of being pushed out as the oldest.
    AcceptAll(kReady);

    // Copies: a receiver may destroy this server.
    std::shared_ptr<bool> spAlive = m_spAlive;
    ReceiveFn fnReceive = m_fnReceive;
    ReceiveFn fnTold = m_fnTold;
    for (const SAnswered& kAnswered : kReady)
    {
        // Checked before each call, since the previous receiver may have destroyed the server;
        // from here on only local copies are used.
        if (!*spAlive)
            return;
        const ReceiveFn& fnTo = kAnswered.m_cAnswer == HANDOVER_ACCEPTED ? fnReceive : fnTold;
        if (fnTo)
            fnTo(kAnswered.m_kPath);
    }
}
