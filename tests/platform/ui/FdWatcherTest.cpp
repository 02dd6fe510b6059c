#include "platform/ui/FdWatcher.h"

#include "platform/win/HandOverClient.h"
#include "platform/win/HandOverServer.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
// Runs the message loop until done says so; a hang guard, not a timing.
bool PumpUntil(const std::function<bool()>& fnDone)
{
    QElapsedTimer kTimer;
    kTimer.start();
    while (!fnDone())
    {
        if (kTimer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the loop run a while with nothing expected to happen.
void PumpIdle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class CSocketPair
{
public:
    CSocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_ai); }
    ~CSocketPair()
    {
        close(m_ai[0]);
        close(m_ai[1]);
    }
    int Watched() const { return m_ai[0]; }
    void Write() const { (void)!write(m_ai[1], "x", 1); }
    void Drain() const
    {
        char acBuffer[16];
        while (read(m_ai[0], acBuffer, sizeof(acBuffer)) > 0)
        {
        }
    }

private:
    int m_ai[2] = {-1, -1};
};
} // namespace

TEST(FdWatcher, CallsWhenThereIsDataAndNotWhenDisabled)
{
    CSocketPair kPair;
    int nCalls = 0;
    CFdWatcher kWatcher(kPair.Watched(),
                        [&]()
                        {
                            ++nCalls;
                            kPair.Drain();
                        });
    PumpIdle();
    EXPECT_EQ(0, nCalls);

    kPair.Write();
    ASSERT_TRUE(PumpUntil([&]() { return nCalls == 1; }));
    PumpIdle();
    EXPECT_EQ(1, nCalls); // drained: no further calls

    kWatcher.SetEnabled(false);
    kPair.Write();
    PumpIdle();
    EXPECT_EQ(1, nCalls);
    kWatcher.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&]() { return nCalls == 2; }));
}

// A function that runs a dialog's loop still sees the descriptor: data that
// arrives meanwhile is handled inside that loop.
TEST(FdWatcher, StaysWatchedWhileTheFunctionRunsALoop)
{
    CSocketPair kPair;
    int nDepth = 0, nMaxDepth = 0, nCalls = 0;
    CFdWatcher kWatcher(kPair.Watched(),
                        [&]()
                        {
                            ++nCalls;
                            ++nDepth;
                            nMaxDepth = std::max(nMaxDepth, nDepth);
                            kPair.Drain();
                            if (nCalls == 1)
                            {
                                // As a message box would: a nested loop until more data came.
                                kPair.Write();
                                PumpUntil([&]() { return nCalls >= 2; });
                            }
                            --nDepth;
                        });
    kPair.Write();
    ASSERT_TRUE(PumpUntil([&]() { return nCalls >= 2 && nDepth == 0; }));
    EXPECT_EQ(2, nMaxDepth);
}

// The running instance's side as the program will use it: the hand-over
// socket watched by the message loop, a second start on another thread.
TEST(FdWatcher, HandOverArrivesThroughTheMessageLoop)
{
    CTempFolder kFolder("plnx-fdw");
    const std::string kDir = kFolder.Path();
    ASSERT_FALSE(kDir.empty());
    std::string kSocket = kDir + "/mode.sock";

    CHandOverServer kServer;
    std::string kError;
    ASSERT_TRUE(kServer.Listen(kSocket, kError)) << kError;
    std::vector<std::string> kReceived;
    kServer.SetReceiver([&](const std::string& kPath) { kReceived.push_back(kPath); });
    CFdWatcher kWatcher(kServer.GetFd(), [&]() { kServer.Dispatch(); });

    std::atomic<int> nResult{-1};
    std::thread kSecondStart([&]() { nResult = SendHandOver(kSocket, kDir, 20000); });
    bool bArrived = PumpUntil([&]() { return !kReceived.empty(); });
    kSecondStart.join();
    kServer.Close();

    ASSERT_TRUE(bArrived);
    EXPECT_EQ(HANDOVER_DELIVERED, nResult.load());
    EXPECT_EQ((std::vector<std::string>{kDir}), kReceived);
}
