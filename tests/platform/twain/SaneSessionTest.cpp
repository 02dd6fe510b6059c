#include "platform/twain/SaneSession.h"

#include "platform/twain/SaneTestUtil.h"
#include "support/TestScanners.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <iterator>

using namespace std::chrono_literals;

// The project's SANE configuration lists the test backend's two devices;
// the look-up runs in the background, tells its listeners, and is kept.
TEST(SaneSession, LooksUpTheDevicesInTheBackground)
{
    UseTestScanners();
    CSaneSession* session = CSaneSession::Get();
    ASSERT_NE(nullptr, session);
    CWakeCounter told;
    CWakeCounter removed;
    int listener = session->AddListener([&] { told.Post(); });
    int gone = session->AddListener([&] { removed.Post(); });
    session->RemoveListener(gone);

    uint64_t before = session->GetGeneration();
    session->Refresh();
    session->Refresh(); // one look-up runs at a time
    ASSERT_TRUE(told.WaitFor(1));
    session->WaitForLookup();
    EXPECT_TRUE(session->IsKnown());
    EXPECT_FALSE(session->IsLookingUp());
    EXPECT_GT(session->GetGeneration(), before);
    EXPECT_EQ(0, removed.Count());

    std::vector<SScanDevice> devices = session->GetDevices();
    ASSERT_EQ(2u, devices.size());
    EXPECT_EQ("test:0", devices[0].m_kName);
    EXPECT_EQ("test:1", devices[1].m_kName);
    EXPECT_EQ("Noname", devices[0].m_kVendor);
    EXPECT_EQ("frontend-tester", devices[0].m_kModel);
    EXPECT_EQ("virtual device", devices[0].m_kType);

    // A known list is not looked up again unless asked.
    uint64_t known = session->GetGeneration();
    session->EnsureLookup();
    session->WaitForLookup();
    EXPECT_EQ(known, session->GetGeneration());
    session->RemoveListener(listener);
}

// SANE runs in the helpers, never in the test's process: while a look-up is
// under way in the stalling backend, the process has no SANE library mapped,
// and a helper has.
TEST(SaneSession, SaneRunsInTheHelperNeverInTheProgram)
{
    CStallScanners stall(2000);
    ASSERT_TRUE(stall.StartLookUp());
    std::ifstream own("/proc/self/maps");
    const std::string ownMaps((std::istreambuf_iterator<char>(own)), {});
    EXPECT_EQ(std::string::npos, ownMaps.find("libsane")) << "SANE is loaded into the program";

    bool helperHasSane = false;
    for (pid_t pid : CScannerClient::Get().GetHelperPids())
    {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        const std::string text((std::istreambuf_iterator<char>(maps)), {});
        helperHasSane = helperHasSane || text.find("libsane-plennixstall") != std::string::npos;
    }
    EXPECT_TRUE(helperHasSane);
}

// A look-up that never comes back: past its limit (made short here) its
// helper is killed and the list is known and empty; the next look-up runs
// as usual.
TEST(SaneSession, ALookUpPastItsLimitLeavesAKnownEmptyList)
{
    CSaneSession* session = CSaneSession::Get();
    CStallScanners stall(-1, 300ms);
    ASSERT_TRUE(stall.WaitForTheLookUp());
    const uint64_t before = session->GetGeneration();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(stall.StartLookUp());
    const std::vector<pid_t> helpers = CScannerClient::Get().GetHelperPids();
    ASSERT_TRUE(WaitWithin(20s, [session] { return !session->IsLookingUp(); }))
        << "the look-up did not end";
    EXPECT_GE(std::chrono::steady_clock::now() - started, session->GetLookupLimit());
    EXPECT_TRUE(session->IsKnown());
    EXPECT_TRUE(session->GetDevices().empty());
    EXPECT_EQ(before + 1, session->GetGeneration());
    for (pid_t pid : helpers)
        EXPECT_TRUE(WaitUntil([pid] { return kill(pid, 0) != 0; })) << pid;

    // Asked again, it looks again; with SANE's test devices back, it finds them.
    CScannerClient::Get().SetHelperEnvironment({});
    session->Refresh();
    EXPECT_TRUE(session->IsLookingUp());
    ASSERT_TRUE(WaitWithin(60s, [session] { return !session->IsLookingUp(); }));
    EXPECT_EQ(2u, session->GetDevices().size());
}
