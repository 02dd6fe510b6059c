#include "platform/twain/SaneSession.h"

#include "platform/twain/SaneTestUtil.h"
#include "support/TestScanners.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    CStallScanners stall(CStallScanners::HELD);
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

// A look-up that does not finish is a failed search, not an empty list:
// its helper crashed in the backend's look-up, or it ran past its limit
// (made short once the backend is in the look-up). The list is known and
// empty and says that the search failed and why, not that the support could
// not be started; the program's errors get a line that says why for each
// such search. Looking again, the backend mended, finds the devices.
TEST(SaneSession, ALookUpThatDoesNotFinishIsAFailedSearch)
{
    const struct
    {
        const char* what;
        bool crashes;
        std::string why;
    } rows[] = {
        {"the helper crashes", true, "the helper ended by signal 11 (SIGSEGV)"},
        {"it runs out", false, "it ran out after 0.3 s"},
    };
    CSaneSession* session = CSaneSession::Get();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        CReportedLines lines;
        {
            CStallScanners stall(CStallScanners::HELD);
            if (row.crashes)
                stall.CrashTheLookUp();
            ASSERT_TRUE(stall.WaitForTheLookUp());
            for (int attempt = 0; attempt < 2; attempt++)
            {
                const uint64_t before = session->GetGeneration();
                ASSERT_TRUE(stall.StartLookUp());
                if (!row.crashes)
                    session->LimitRunningLookup(300ms);
                ASSERT_TRUE(WaitUntil([session] { return !session->IsLookingUp(); }));
                EXPECT_TRUE(session->IsKnown());
                EXPECT_TRUE(session->GetDevices().empty());
                EXPECT_TRUE(session->HasSearchFailed());
                EXPECT_EQ(row.why, session->GetSearchFailure());
                EXPECT_FALSE(session->HasStartFailed());
                EXPECT_EQ(before + 1, session->GetGeneration());
            }
        }
        // The scope's end looked again, with SANE's test devices back.
        EXPECT_FALSE(session->HasSearchFailed());
        EXPECT_EQ("", session->GetSearchFailure());
        EXPECT_EQ(2u, session->GetDevices().size());
        EXPECT_EQ(std::vector<std::string>(2, "the search for scanners failed: " + row.why),
                  lines.Lines());
    }
}

// A helper that cannot start (missing, not executable, ending or killed
// before it said hello, or one of another build, whose hello is another
// protocol's) leaves a known, empty list that says it could not be started,
// and why; the program's errors get one line naming the helper and the
// reason, however often the look-up is tried again. Once the helper is
// mended, looking again starts it afresh and finds the devices.
TEST(SaneSession, AHelperThatCannotStartIsNamedOnceAndLookingAgainStartsAfresh)
{
    UseTestScanners();
    CTempFolder folder;
    const std::string missing = folder / "missing";
    const std::string plain = folder / "plain";
    const std::string exits = folder / "exits";
    const std::string killed = folder / "killed";
    const std::string older = folder / "older";
    std::ofstream(plain) << "#!/bin/sh\nexit 0\n";
    // The first protocol's hello: no payload.
    std::ofstream(older) << "#!/bin/sh\nprintf '\\000\\000\\000\\000\\000\\001\\000\\000"
                            "\\000\\000\\000\\000' >&3\nexec sleep 600\n";
    std::ofstream(exits) << "#!/bin/sh\nexit 3\n";
    std::ofstream(killed) << "#!/bin/sh\nkill -KILL $$\n";
    ASSERT_EQ(0, chmod(plain.c_str(), 0644));
    ASSERT_EQ(0, chmod(exits.c_str(), 0755));
    ASSERT_EQ(0, chmod(killed.c_str(), 0755));
    ASSERT_EQ(0, chmod(older.c_str(), 0755));
    const struct
    {
        const char* what;
        std::string path;
        std::string why;
    } rows[] = {
        {"missing", missing, missing + ": No such file or directory"},
        {"not executable", plain, plain + ": Permission denied"},
        {"ends at once", exits, exits + " exited with status 3"},
        {"killed at once", killed, killed + " ended by signal 9 (SIGKILL)"},
        {"of another build", older,
         older + " speaks protocol version 1, not " + std::to_string(SCAN_PROTOCOL_VERSION)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        CReportedLines lines;
        // Read on the client's thread only for a request sent after it is set.
        std::string path = row.path;
        CScannerClient client(
            [&path](const std::vector<std::string>& overrides, SScannerProcess& process)
            { return StartScannerHelper(path, overrides, process); });
        CSaneSession session(client);
        for (int attempt = 0; attempt < 3; attempt++)
        {
            session.Refresh();
            ASSERT_TRUE(WaitUntil([&] { return !session.IsLookingUp(); }));
            EXPECT_TRUE(session.IsKnown());
            EXPECT_TRUE(session.GetDevices().empty());
            EXPECT_TRUE(session.HasStartFailed());
            EXPECT_EQ(row.why, session.GetStartFailure());
        }
        EXPECT_EQ(
            std::vector<std::string>({"the scanner support could not be started: " + row.why}),
            lines.Lines());

        path = PLENNIX_SCANNER_HELPER;
        session.Refresh();
        ASSERT_TRUE(WaitUntil([&] { return !session.IsLookingUp(); }));
        EXPECT_FALSE(session.HasStartFailed());
        EXPECT_EQ("", session.GetStartFailure());
        EXPECT_EQ(2u, session.GetDevices().size());
        EXPECT_EQ(1u, lines.Lines().size());
        // Nothing is left to answer into the session once it goes.
        client.Shutdown();
    }
}

// A look-up that never comes back: past its limit (made short once it is
// in the backend) its helper is killed and the list is known and empty; the
// next look-up runs as usual, under the usual limit.
TEST(SaneSession, ALookUpPastItsLimitLeavesAKnownEmptyList)
{
    CSaneSession* session = CSaneSession::Get();
    CStallScanners stall(CStallScanners::HELD);
    ASSERT_TRUE(stall.WaitForTheLookUp());
    const uint64_t before = session->GetGeneration();
    ASSERT_TRUE(stall.StartLookUp());
    const std::vector<pid_t> helpers = CScannerClient::Get().GetHelperPids();
    const auto limited = std::chrono::steady_clock::now();
    session->LimitRunningLookup(300ms);
    ASSERT_TRUE(stall.WaitForTheLookUp()) << "the look-up did not end";
    EXPECT_GE(std::chrono::steady_clock::now() - limited, 300ms);
    EXPECT_TRUE(session->IsKnown());
    EXPECT_TRUE(session->GetDevices().empty());
    EXPECT_EQ(before + 1, session->GetGeneration());
    for (pid_t pid : helpers)
        EXPECT_TRUE(WaitUntil([pid] { return kill(pid, 0) != 0; })) << pid;

    // Asked again, it looks again; with SANE's test devices back, it finds them.
    CScannerClient::Get().SetHelperEnvironment({});
    session->Refresh();
    EXPECT_TRUE(session->IsLookingUp());
    ASSERT_TRUE(stall.WaitForTheLookUp());
    EXPECT_EQ(2u, session->GetDevices().size());
}
