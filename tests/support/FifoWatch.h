#pragma once
// A FIFO in a test's folder, and a watch on a call that may open it. A
// reader that opens a FIFO waits for a writer; should the call do that, the
// watch lets it go (a writer opens and closes the FIFO, so the reader sees
// an empty file) and reports that it had to, so the test fails instead of
// hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class CFifoWatch
{
public:
    explicit CFifoWatch(const std::string& kPath) : m_kPath(kPath)
    {
        m_bMade = mkfifo(kPath.c_str(), 0600) == 0;
    }
    ~CFifoWatch() { unlink(m_kPath.c_str()); }
    CFifoWatch(const CFifoWatch&) = delete;
    CFifoWatch& operator=(const CFifoWatch&) = delete;

    bool IsMade() const { return m_bMade; }
    const std::string& Path() const { return m_kPath; }

    // Runs the call; true when it came back without being let go.
    template <class F> bool ReturnsWithoutWaiting(F&& fnCall)
    {
        std::atomic<bool> bDone{false};
        bool bReleased = false;
        std::thread kWatcher(
            [&]
            {
                // Far beyond what a refusal takes: only a wait comes near it.
                for (int i = 0; i < 100 && !bDone; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                while (!bDone)
                {
                    int iFd = open(m_kPath.c_str(), O_WRONLY | O_NONBLOCK);
                    if (iFd >= 0)
                    {
                        bReleased = true;
                        close(iFd);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
        fnCall();
        bDone = true;
        kWatcher.join();
        return !bReleased;
    }

private:
    std::string m_kPath;
    bool m_bMade = false;
};
