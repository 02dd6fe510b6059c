#include "platform/win/SingleInstance.h"

#include "support/EnvOverride.h"
#include "support/InstanceProbeRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// The stand-in program as a start of a mode with a path ("-": none).
class CProbe : public CInstanceProbeRun
{
public:
    CProbe(const std::string& kName, const std::string& kPath, int nWaitMs = 5000,
           const std::string& kFolder = "")
        : CInstanceProbeRun({kName, kPath.empty() ? "-" : kPath, std::to_string(nWaitMs)}, kFolder)
    {
    }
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
