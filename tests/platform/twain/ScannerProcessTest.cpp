// The scanner helper this build made, started as the program starts it.
#include "platform/twain/ScannerProcess.h"

#include "platform/twain/SaneTestUtil.h"
#include "platform/twain/ScanMessage.h"
#include "platform/twain/ScanReplies.h"
#include "platform/twain/ScannerClient.h"
#include "support/RunProgram.h"
#include "support/TestScanners.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

namespace
{
// Sends a helper just started one request and reads its hello, then its
// answer, of the request's kind.
bool Ask(int socket, uint16_t type, const std::vector<uint8_t>& payload, SScanMessage& answer)
{
    std::vector<uint8_t> request;
    AppendScanMessage(request, type, 1, payload);
    if (send(socket, request.data(), request.size(), MSG_NOSIGNAL) != (ssize_t)request.size())
        return false;
    CScanMessageReader reader;
    SScanMessage hello;
    for (SScanMessage* message : {&hello, &answer})
        while (!reader.Take(*message))
        {
            pollfd watch{socket, POLLIN, 0};
            uint8_t block[4096];
            if (poll(&watch, 1, 60000) <= 0)
                return false;
            const ssize_t got = recv(socket, block, sizeof block, MSG_DONTWAIT);
            if (got <= 0)
                return false;
            reader.Feed(block, (size_t)got);
        }
    return IsScanHello(hello) && answer.m_usType == ScanAnswerType(type) && answer.m_uiId == 1;
}

// Asks the helper for its device list and reads its answer: it is up and
// serving.
bool LooksUp(int socket)
{
    SScanMessage answer;
    return Ask(socket, SCAN_LOOKUP, {}, answer);
}

// Waits for the process to end (its pidfd, else its status) and collects it.
bool WaitAndReap(SScannerProcess& process, int& status)
{
    for (int i = 0; i < 2000; i++)
    {
        if (process.m_iPidFd >= 0)
        {
            pollfd watch{process.m_iPidFd, POLLIN, 0};
            poll(&watch, 1, 10);
        }
        else
            usleep(10000);
        if (ReapScannerHelper(process, status))
            return true;
    }
    return false;
}
} // namespace

// The helper has its socket as descriptor 3 and nothing else of the test's,
// not even what the test left open without close-on-exec; it gets the
// program's environment with the overrides in their place. Told the end of
// its input, it ends by itself, cleanly (under the sanitizers, a leak it
// had would show in its status).
TEST(ScannerProcess, TheHelperGetsItsSocketAndNothingElseOfTheProgram)
{
    const int leaked = open("/dev/null", O_RDONLY); // no close-on-exec
    ASSERT_GE(leaked, 0);
    SScannerProcess process;
    ASSERT_TRUE(StartScannerHelper(
        PLENNIX_SCANNER_HELPER, {"SANE_CONFIG_DIR=/nowhere", "PLENNIX_HELPER_PROBE=1"}, process));
    close(leaked);
    ASSERT_GT(process.m_iPid, 0);
    EXPECT_GE(process.m_iPidFd, 0);
    EXPECT_NE(-1, fcntl(process.m_iSocket, F_GETFD));
    EXPECT_TRUE(fcntl(process.m_iSocket, F_GETFD) & FD_CLOEXEC);
    ASSERT_TRUE(LooksUp(process.m_iSocket));

    const std::map<int, std::string> fds = Descriptors(process.m_iPid);
    ASSERT_EQ(4u, fds.size());
    EXPECT_EQ("/dev/null", fds.at(0));
    EXPECT_EQ("/dev/null", fds.at(1));
    EXPECT_EQ(0u, fds.at(SCAN_HELPER_SOCKET_FD).rfind("socket:", 0));

    std::ifstream in("/proc/" + std::to_string(process.m_iPid) + "/environ", std::ios::binary);
    const std::string environment((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(std::string::npos, environment.find(std::string("SANE_CONFIG_DIR=/nowhere") + '\0'));
    EXPECT_NE(std::string::npos, environment.find("PLENNIX_HELPER_PROBE=1"));
    EXPECT_EQ(std::string::npos, environment.find(PLENNIX_TESTS_DIR "sane"));
    EXPECT_NE(std::string::npos, environment.find("PATH="));

    close(process.m_iSocket);
    int status = -1;
    ASSERT_TRUE(WaitAndReap(process, status));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(-1, process.m_iPidFd);
}

// A helper that is killed is collected without waiting for it.
TEST(ScannerProcess, AKilledHelperIsCollected)
{
    SScannerProcess process;
    ASSERT_TRUE(StartScannerHelper(PLENNIX_SCANNER_HELPER, {}, process));
    const pid_t pid = process.m_iPid;
    int status = 0;
    EXPECT_FALSE(ReapScannerHelper(process, status));
    KillScannerHelper(process);
    ASSERT_TRUE(WaitAndReap(process, status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(-1, kill(pid, 0)); // no zombie left behind
    close(process.m_iSocket);
}

// A helper that is not there leaves nothing open behind it, and the error
// that names why; one started by hand, not by the program, refuses to run.
TEST(ScannerProcess, AMissingHelperIsNotStarted)
{
    // Other threads may close what they had meanwhile; nothing new may stay.
    const std::map<int, std::string> before = Descriptors(getpid());
    SScannerProcess process;
    EXPECT_FALSE(StartScannerHelper("/nonexistent/plennix-scanner", {}, process));
    EXPECT_EQ(-1, process.m_iSocket);
    EXPECT_EQ(ENOENT, process.m_iError);
    EXPECT_EQ("/nonexistent/plennix-scanner", process.m_kPath);
    for (const auto& [fd, what] : NewDescriptors(before))
        ADD_FAILURE() << fd << " " << what;

    std::string out;
    EXPECT_FALSE(TestProgram::Run({PLENNIX_SCANNER_HELPER}, out, true));
    EXPECT_NE(std::string::npos, out.find("started by the program only")) << out;
}

// The helper leads a process group of its own, apart from the program's, and
// what a backend forked is in it: the child, which holds the helper's socket
// and has no death signal, is ended with the helper, whether the helper was
// killed or ended by itself and was collected.
TEST(ScannerProcess, WhatABackendForkedEndsWithTheHelper)
{
    for (bool killed : {true, false})
    {
        SCOPED_TRACE(killed ? "killed" : "ended by itself");
        CStallScanners stall;
        SScannerProcess process;
        ASSERT_TRUE(StartScannerHelper(PLENNIX_SCANNER_HELPER, stall.Environment(), process));
        EXPECT_EQ(process.m_iPid, getpgid(process.m_iPid));
        EXPECT_NE(getpgrp(), getpgid(process.m_iPid));
        SScanMessage answer;
        ASSERT_TRUE(
            Ask(process.m_iSocket, SCAN_OPEN, EncodeScanOpen("plennixstall:deaf+child"), answer));
        TW_UINT16 condition = TWCC_BUMMER;
        SScanSettings settings;
        ASSERT_TRUE(DecodeScanSettings(answer.m_kPayload, condition, settings));
        ASSERT_EQ(TWCC_SUCCESS, condition);
        ASSERT_EQ(1u, stall.Children().size());
        const pid_t child = stall.Children()[0];
        EXPECT_EQ(process.m_iPid, getpgid(child));

        if (killed)
            KillScannerHelper(process);
        // Told the end of its input, it closes the device and ends.
        close(process.m_iSocket);
        int status = 0;
        ASSERT_TRUE(WaitAndReap(process, status));
        EXPECT_EQ(killed, WIFSIGNALED(status)) << status;
        EXPECT_TRUE(WaitUntil([child] { return IsDead(child); }))
            << "the backend's child outlived the helper";
    }
}

// The program that started the helper goes away without a word (killed, or
// crashed): the helper's death signal comes, and it takes what its backends
// forked along, though such a child has no death signal of its own and
// holds the helper's socket. The thread that starts a helper stands for the
// program here: its end sends the signal.
TEST(ScannerProcess, WhatABackendForkedEndsWhenTheProgramIsGone)
{
    CStallScanners stall;
    SScannerProcess process;
    bool opened = false;
    std::thread program(
        [&]
        {
            if (!StartScannerHelper(PLENNIX_SCANNER_HELPER, stall.Environment(), process))
                return;
            SScanMessage answer;
            TW_UINT16 condition = TWCC_BUMMER;
            SScanSettings settings;
            opened = Ask(process.m_iSocket, SCAN_OPEN, EncodeScanOpen("plennixstall:deaf+child"),
                         answer) &&
                     DecodeScanSettings(answer.m_kPayload, condition, settings) &&
                     condition == TWCC_SUCCESS;
        });
    program.join();
    ASSERT_GT(process.m_iPid, 0);
    ASSERT_TRUE(opened);
    ASSERT_EQ(1u, stall.Children().size());
    const pid_t child = stall.Children()[0];

    // Nobody collects the helper meanwhile: collecting it ends its group.
    siginfo_t ended{};
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            ended = {};
            return waitid(P_PID, (id_t)process.m_iPid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   ended.si_pid == process.m_iPid;
        }))
        << "the helper outlived the program";
    EXPECT_EQ(CLD_KILLED, ended.si_code);
    EXPECT_TRUE(WaitUntil([child] { return IsDead(child); }))
        << "the backend's child outlived the helper";
    if (!IsDead(child))
        kill(child, SIGKILL);
    int status = 0;
    EXPECT_TRUE(WaitAndReap(process, status));
    close(process.m_iSocket);
}
