#include "platform/twain/SaneSession.h"

#include "platform/twain/SaneTestUtil.h"
#include "support/TestScanners.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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

// SANE runs in the helper, never in the test's process: after a look-up, the
// process has no SANE library mapped, and the helper that answered does.
TEST(SaneSession, SaneRunsInTheHelperNeverInTheProgram)
{
    UseTestScanners();
    CSaneSession* session = CSaneSession::Get();
    session->Refresh();
    session->WaitForLookup();
    ASSERT_FALSE(session->GetDevices().empty());
    std::ifstream own("/proc/self/maps");
    const std::string ownMaps((std::istreambuf_iterator<char>(own)), {});
    EXPECT_EQ(std::string::npos, ownMaps.find("libsane")) << "SANE is loaded into the program";

    bool helperHasSane = false;
    for (pid_t pid : CScannerClient::Get().GetHelperPids())
    {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        const std::string text((std::istreambuf_iterator<char>(maps)), {});
        helperHasSane = helperHasSane || text.find("libsane") != std::string::npos;
    }
    EXPECT_TRUE(helperHasSane);
}
