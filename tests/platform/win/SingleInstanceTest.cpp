#include "platform/win/SingleInstance.h"

#include "support/EnvOverride.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <thread>

extern char** environ;

namespace
{
// A hang guard only: a probe that says nothing for this long has failed.
constexpr int PROBE_PATIENCE_MS = 30000;

// One run of the stand-in program (tests/support/InstanceProbe.cpp) with
// pipes on its standard input and output.
class CProbe
{
public:
    CProbe(const std::string& kName, const std::string& kPath, int nWaitMs = 5000,
           const std::string& kFolder = "")
    {
        int aiIn[2], aiOut[2];
        if (pipe2(aiIn, O_CLOEXEC) != 0 || pipe2(aiOut, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t kActions;
        posix_spawn_file_actions_init(&kActions);
        posix_spawn_file_actions_adddup2(&kActions, aiIn[0], 0);
        posix_spawn_file_actions_adddup2(&kActions, aiOut[1], 1);
        if (!kFolder.empty())
            posix_spawn_file_actions_addchdir_np(&kActions, kFolder.c_str());
        std::string kWait = std::to_string(nWaitMs);
        const char* apcArgs[] = {INSTANCE_PROBE_PATH, kName.c_str(),
                                 kPath.empty() ? "-" : kPath.c_str(), kWait.c_str(), nullptr};
        if (posix_spawn(&m_nPid, INSTANCE_PROBE_PATH, &kActions, nullptr, (char**)apcArgs,
                        environ) != 0)
            m_nPid = -1;
        posix_spawn_file_actions_destroy(&kActions);
        close(aiIn[0]);
        close(aiOut[1]);
        m_nIn = aiIn[1];
        m_nOut = aiOut[0];
    }
    ~CProbe()
    {
        if (m_nPid > 0 && !m_bEnded)
        {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, nullptr, 0);
        }
        if (m_nIn >= 0)
            close(m_nIn);
        if (m_nOut >= 0)
            close(m_nOut);
    }
    CProbe(const CProbe&) = delete;
    CProbe& operator=(const CProbe&) = delete;

    // The next line of output without its line feed; empty at the end.
    std::string ReadLine()
    {
        auto kGiveUp =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(PROBE_PATIENCE_MS);
        for (;;)
        {
            size_t nEnd = m_kBuffered.find('\n');
            if (nEnd != std::string::npos)
            {
                std::string kLine = m_kBuffered.substr(0, nEnd);
                m_kBuffered.erase(0, nEnd + 1);
                return kLine;
            }
            struct pollfd kPoll = {m_nOut, POLLIN, 0};
            if (std::chrono::steady_clock::now() > kGiveUp || poll(&kPoll, 1, 100) < 0)
                return "";
            if (!kPoll.revents)
                continue;
            char acBuffer[512];
            ssize_t n = read(m_nOut, acBuffer, sizeof(acBuffer));
            if (n <= 0)
                return "";
            m_kBuffered.append(acBuffer, (size_t)n);
        }
    }

    // Closes its input (a first instance ends then) and answers its exit
    // code, -1 when it did not exit normally.
    int Finish()
    {
        if (m_nIn >= 0)
        {
            close(m_nIn);
            m_nIn = -1;
        }
        int nStatus = 0;
        if (m_nPid <= 0 || waitpid(m_nPid, &nStatus, 0) != m_nPid)
            return -1;
        m_bEnded = true;
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }

    void Kill()
    {
        kill(m_nPid, SIGKILL);
        waitpid(m_nPid, nullptr, 0);
        m_bEnded = true;
    }

private:
    pid_t m_nPid = -1;
    int m_nIn = -1;
    int m_nOut = -1;
    bool m_bEnded = false;
    std::string m_kBuffered;
};

constexpr int EXIT_HANDED_OVER = 10;
constexpr int EXIT_REFUSED = 11;
} // namespace

// One lock per mode and user: a second of the same mode finds it taken, the
// other mode's is free. A first instance that holds the lock but does not
// listen yet is tried for a while and then reported, not silently passed by.
TEST(SingleInstance, OneLockPerModeAndAnUnreachableFirstIsReported)
{
    CTempFolder kFolder;
    std::string kFile = kFolder.Write("page.jpg", "x");
    CSingleInstance kBook(CSingleInstance::BOOK_NAME, kFolder.Path());
    ASSERT_EQ(INSTANCE_FIRST, kBook.Start(""));
    EXPECT_TRUE(kBook.HoldsLock());

    CSingleInstance kSecond(CSingleInstance::BOOK_NAME, kFolder.Path());
    EXPECT_EQ(INSTANCE_NOT_REACHED, kSecond.Start(kFile, 300));
    EXPECT_FALSE(kSecond.HoldsLock());
    EXPECT_FALSE(kSecond.GetError().empty());
    EXPECT_FALSE(kSecond.Listen([](const std::string&) {}));

    CSingleInstance kBoard(CSingleInstance::BOARD_NAME, kFolder.Path());
    EXPECT_EQ(INSTANCE_FIRST, kBoard.Start(kFile));

    // Once the first has gone, the next start is the first.
    kBook.Release();
    EXPECT_EQ(INSTANCE_FIRST, kSecond.Start(kFile, 300));
}

// A second start that comes while the first is still making its window
// waits for it to listen and then hands its file over.
TEST(SingleInstance, SecondStartWaitsForTheFirstToListen)
{
    CTempFolder kFolder;
    std::string kFile = kFolder.Write("page.jpg", "x");
    CSingleInstance kFirst(CSingleInstance::BOOK_NAME, kFolder.Path());
    ASSERT_EQ(INSTANCE_FIRST, kFirst.Start(""));

    std::atomic<int> nRole{-1};
    std::thread kSecondStart(
        [&]()
        {
            CSingleInstance kSecond(CSingleInstance::BOOK_NAME, kFolder.Path());
            nRole = kSecond.Start(kFile, 60000);
        });
    // Not listening yet: the second start's first tries find nobody.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::string> kReceived;
    ASSERT_TRUE(kFirst.Listen([&](const std::string& kPath) { kReceived.push_back(kPath); }));
    while (nRole < 0)
    {
        struct pollfd kPoll = {kFirst.GetServer()->GetFd(), POLLIN, 0};
        poll(&kPoll, 1, 20);
        kFirst.GetServer()->Dispatch();
    }
    kSecondStart.join();
    EXPECT_EQ(INSTANCE_HANDED_OVER, nRole.load());
    EXPECT_EQ((std::vector<std::string>{kFile}), kReceived);
}

// With no private folder to be had, the check cannot be made: said plainly,
// so the caller can run on without it.
TEST(SingleInstance, NoPrivateFolderMeansUnchecked)
{
    CTempFolder kFolder;
    CEnvOverride kRuntime("XDG_RUNTIME_DIR", nullptr);
    CEnvOverride kTemp("TMPDIR", kFolder.Path().c_str());
    mkdir((kFolder / ("plennix-" + std::to_string(geteuid()))).c_str(), 0777);
    chmod((kFolder / ("plennix-" + std::to_string(geteuid()))).c_str(), 0777);
    CSingleInstance kInstance(CSingleInstance::BOOK_NAME);
    EXPECT_EQ(INSTANCE_UNCHECKED, kInstance.Start(""));
    EXPECT_NE(std::string::npos, kInstance.GetError().find("open to other users"));
}

// Real processes: the second start of a mode hands its file to the first and
// ends; a relative path arrives whole; the other mode starts on its own; a
// path that does not exist is refused and the second start learns why; a
// first instance that was killed leaves nothing that stops the next.
TEST(SingleInstance, SecondProcessHandsItsFileToTheFirst)
{
    CTempFolder kFolder;
    mkdir((kFolder / "run").c_str(), 0700);
    CEnvOverride kRuntime("XDG_RUNTIME_DIR", (kFolder / "run").c_str());
    std::string kFile = kFolder.Write("a page.jpg", "x");

    CProbe kFirst(CSingleInstance::BOOK_NAME, "");
    ASSERT_EQ("listening", kFirst.ReadLine());

    {
        CProbe kSecond(CSingleInstance::BOOK_NAME, kFile);
        EXPECT_EQ(EXIT_HANDED_OVER, kSecond.Finish());
    }
    EXPECT_EQ("received " + kFile, kFirst.ReadLine());
    {
        CProbe kSecond(CSingleInstance::BOOK_NAME, "a page.jpg", 5000, kFolder.Path());
        EXPECT_EQ(EXIT_HANDED_OVER, kSecond.Finish());
    }
    EXPECT_EQ("received " + kFile, kFirst.ReadLine());
    {
        // No path: only bring the window forward.
        CProbe kSecond(CSingleInstance::BOOK_NAME, "");
        EXPECT_EQ(EXIT_HANDED_OVER, kSecond.Finish());
    }
    EXPECT_EQ("received ", kFirst.ReadLine());
    {
        CProbe kMissing(CSingleInstance::BOOK_NAME, kFolder / "missing.jpg");
        EXPECT_EQ("refused N", kMissing.ReadLine());
        EXPECT_EQ(EXIT_REFUSED, kMissing.Finish());
    }
    {
        CProbe kBoard(CSingleInstance::BOARD_NAME, kFile);
        EXPECT_EQ("listening", kBoard.ReadLine());
        EXPECT_EQ(0, kBoard.Finish());
    }

    kFirst.Kill();
    CProbe kNext(CSingleInstance::BOOK_NAME, "");
    ASSERT_EQ("listening", kNext.ReadLine());
    {
        CProbe kSecond(CSingleInstance::BOOK_NAME, kFile);
        EXPECT_EQ(EXIT_HANDED_OVER, kSecond.Finish());
    }
    EXPECT_EQ("received " + kFile, kNext.ReadLine());
    EXPECT_EQ(0, kNext.Finish());
    // A first instance that ends normally takes its socket with it.
    EXPECT_NE(0, access((kFolder / "run/plennix/QRandZV_Qr.sock").c_str(), F_OK));
}
