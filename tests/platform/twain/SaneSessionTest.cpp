#include "platform/twain/SaneSession.h"

#include "platform/twain/SaneTestUtil.h"
#include "support/TestScanners.h"

#include <gtest/gtest.h>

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
