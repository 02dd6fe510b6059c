/*
 * Sends one encoded path over a non-blocking Unix socket and turns the single answer byte into a
 * result. The length check comes first, then connect, send and recv on the same socket. Send and
 * recv are tried at once and wait in poll only when the socket is not ready. Both waits share one
 * deadline, so time spent sending shortens the wait for the answer.
 */
#include "platform/win/HandOverClient.h"

#include "platform/win/HandOverMessage.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace
{
using CClock = std::chrono::steady_clock;

int RemainingMs(CClock::time_point kDeadline)
{
    // The cast cuts to whole milliseconds, so with 0.9 ms left the result is 0 and poll looks once
    // without waiting. A deadline already past must also give 0, because a negative timeout makes
    // poll wait forever.
    auto kLeft = std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline - CClock::now());
    return kLeft.count() > 0 ? (int)kLeft.count() : 0;
}

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short nEvents, CClock::time_point kDeadline)
{
    for (;;)
    {
        struct pollfd kPoll = {fd, nEvents, 0};
        int n = poll(&kPoll, 1, RemainingMs(kDeadline));
        // A signal restarts the wait with the time still left, not with the full timeout. An error
        // or hang-up on the socket counts as ready too; the caller's next send or recv then meets
        // it.
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

class CSocket
{
public:
    CSocket() : m_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~CSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};
} // namespace

EHandOverResult SendHandOver(const std::string& kSocketPath, const std::string& kPath,
                             int nTimeoutMs, char* pcAnswer)
{
    if (pcAnswer)
        *pcAnswer = 0;
    if (kPath.size() > HANDOVER_MAX_PATH_BYTES)
    {
        if (pcAnswer)
            *pcAnswer = HANDOVER_REFUSED_LENGTH;
        return HANDOVER_REFUSED;
    }
    auto kDeadline = CClock::now() + std::chrono::milliseconds(nTimeoutMs > 0 ? nTimeoutMs : 0);

    struct sockaddr_un kAddress;
    memset(&kAddress, 0, sizeof(kAddress));
    kAddress.sun_family = AF_UNIX;
    // The name must leave room for its ending zero, which the memset above supplies: with a
    // sun_path of 108 bytes, 107 is the longest name that fits.
    if (kSocketPath.size() >= sizeof(kAddress.sun_path))
        return HANDOVER_NO_LISTENER;
    memcpy(kAddress.sun_path, kSocketPath.c_str(), kSocketPath.size());

    CSocket kSocket;
    if (kSocket.Get() < 0)
        return HANDOVER_NO_LISTENER;
    // A missing socket, one left by a dead instance, and a full backlog all
    // mean: nobody takes it now.
    if (connect(kSocket.Get(), (struct sockaddr*)&kAddress, sizeof(kAddress)) != 0)
        return HANDOVER_NO_LISTENER;

    std::string kMessage = EncodeHandOver(kPath);
    size_t nDone = 0;
    while (nDone < kMessage.size())
    {
        // MSG_NOSIGNAL turns a closed receiver into an error here instead of a SIGPIPE, which by
        // default ends the program.
        ssize_t n =
            send(kSocket.Get(), kMessage.data() + nDone, kMessage.size() - nDone, MSG_NOSIGNAL);
        if (n > 0)
        {
            nDone += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(kSocket.Get(), POLLOUT, kDeadline))
            continue;
        // The receiver may have refused from the header alone and closed;
        // its answer can still be waiting to be read.
        break;
    }

    char cAnswer = 0;
    for (;;)
    {
        ssize_t n = recv(kSocket.Get(), &cAnswer, 1, 0);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(kSocket.Get(), POLLIN, kDeadline))
            continue;
        // Closed without a word, or out of time.
        return n == 0 ? HANDOVER_NO_LISTENER : HANDOVER_NO_ANSWER;
    }
    if (!IsHandOverAnswer(cAnswer))
        cAnswer = HANDOVER_REFUSED_FORMAT;
    if (pcAnswer)
        *pcAnswer = cAnswer;
    return cAnswer == HANDOVER_ACCEPTED ? HANDOVER_DELIVERED : HANDOVER_REFUSED;
}
