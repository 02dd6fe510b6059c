#pragma once
// A scanner client whose helper is the test itself: each helper the client
// starts is one end of a socket pair that has said hello (unless told to
// play one that never does, or that says something else first), and the
// test reads the requests from the other end and writes what answers it
// likes, damaged ones included. The waits are bounds that only keep a
// broken build from hanging.

#include "platform/twain/ScanMessage.h"
#include "platform/twain/ScannerClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class CFakeScannerHelper
{
public:
    typedef std::vector<uint8_t> Bytes;
    // One message as it goes over the socket.
    static Bytes Message(uint16_t type, uint32_t id, const Bytes& payload)
    {
        Bytes bytes;
        AppendScanMessage(bytes, type, id, payload);
        return bytes;
    }
    // This build's hello.
    static Bytes Hello() { return Message(SCAN_HELLO, 0, ScanHelloPayload()); }

    explicit CFakeScannerHelper(bool greets = true) : CFakeScannerHelper(greets ? Hello() : Bytes())
    {
    }
    // Each helper writes these bytes first, in the place of the hello.
    explicit CFakeScannerHelper(Bytes first)
        : m_kFirst(std::move(first)),
          m_kClient([this](const std::vector<std::string>&, SScannerProcess& process)
                    { return Connect(process); })
    {
    }
    ~CFakeScannerHelper()
    {
        m_kClient.Shutdown();
        if (m_iFd >= 0)
            close(m_iFd);
    }

    CScannerClient& Client() { return m_kClient; }
    int Starts()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_iStarts;
    }

    // The next request the client wrote; false when none came in time or
    // the client closed its end.
    bool NextRequest(SScanMessage& request, int waitMs = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;)
        {
            if (m_kReader.Take(request))
                return true;
            const int fd = WaitForConnection(until);
            if (fd < 0)
                return false;
            const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                                 until - std::chrono::steady_clock::now())
                                 .count();
            pollfd watch{fd, POLLIN, 0};
            if (left <= 0 || poll(&watch, 1, left) <= 0)
                return false;
            uint8_t block[4096];
            const ssize_t got = recv(fd, block, sizeof block, MSG_DONTWAIT);
            if (got == 0)
                HangUp();
            if (got <= 0)
                return false;
            m_kReader.Feed(block, (size_t)got);
        }
    }

    // Raw bytes to the client, as a helper would write them.
    void Write(const std::vector<uint8_t>& bytes)
    {
        const int fd =
            WaitForConnection(std::chrono::steady_clock::now() + std::chrono::seconds(10));
        if (fd >= 0 && !bytes.empty()) [[maybe_unused]]
            const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void Answer(uint16_t type, uint32_t id, const std::vector<uint8_t>& payload)
    {
        std::vector<uint8_t> bytes;
        AppendScanMessage(bytes, type, id, payload);
        Write(bytes);
    }

    // The client closed (or shut the writing side of) its end: what a helper
    // sees as the end of its input. Requests still unread are skipped.
    bool SeesTheEnd(int waitMs = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        const int fd = WaitForConnection(until);
        for (;;)
        {
            const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                                 until - std::chrono::steady_clock::now())
                                 .count();
            pollfd watch{fd, POLLIN, 0};
            if (fd < 0 || left <= 0 || poll(&watch, 1, left) <= 0)
                return false;
            uint8_t block[4096];
            const ssize_t got = recv(fd, block, sizeof block, MSG_DONTWAIT);
            if (got == 0)
            {
                // This helper is done with; the next one is a new connection.
                HangUp();
                return true;
            }
            if (got < 0)
                return false;
        }
    }

    // The helper goes away, as one that crashed.
    void HangUp()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_iFd >= 0)
            close(m_iFd);
        m_iFd = -1;
    }

private:
    bool Connect(SScannerProcess& process)
    {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
            return false;
        // Started: it says hello first, as the helper does.
        if (!m_kFirst.empty() && send(pair[1], m_kFirst.data(), m_kFirst.size(), MSG_NOSIGNAL) !=
                                     (ssize_t)m_kFirst.size())
        {
            close(pair[0]);
            close(pair[1]);
            return false;
        }
        process.m_iPid = -1;
        process.m_iSocket = pair[0];
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_iFd >= 0)
            close(m_iFd);
        m_iFd = pair[1];
        m_kReader = CScanMessageReader();
        m_iStarts++;
        m_connected.notify_all();
        return true;
    }
    int WaitForConnection(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_connected.wait_until(guard, until, [this] { return m_iFd >= 0; });
        return m_iFd;
    }

    const Bytes m_kFirst;
    std::mutex m_lock;
    std::condition_variable m_connected;
    int m_iFd = -1;
    int m_iStarts = 0;
    CScanMessageReader m_kReader;
    // Last: it goes first, before the ends it uses.
    CScannerClient m_kClient;
};
