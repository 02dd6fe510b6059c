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
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

namespace
{
using namespace std::chrono_literals;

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

// Whether the process, a child of this one, has ended; it is not collected.
bool EndedUncollected(pid_t pid, siginfo_t& ended)
{
    ended = {};
    return waitid(P_PID, (id_t)pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           ended.si_pid == pid;
}

// The stand-in for the program (support/ScanningProgram.cpp), started with
// its input and output on pipes of the test's.
struct SScanningProgram
{
    pid_t m_pid = -1;
    int m_input = -1;  // its standard input: the end of it ends the program
    int m_output = -1; // its standard output
};

bool StartScanningProgram(const std::vector<std::string>& args, SScanningProgram& program)
{
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (pipe2(output, O_CLOEXEC) != 0)
    {
        close(input[0]);
        close(input[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<char*> argv = TestProgram::SpawnArray(args);
    const int spawned =
        posix_spawn(&program.m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    if (spawned != 0)
    {
        close(input[1]);
        close(output[0]);
        return false;
    }
    program.m_input = input[1];
    program.m_output = output[0];
    return true;
}

// The line the program says once it has asked for the read that blocks: the
// helper's pid, or -1 when the program ended first.
pid_t ReadHelperPid(const SScanningProgram& program)
{
    std::string line;
    char c = 0;
    while (c != '\n')
    {
        pollfd watch{program.m_output, POLLIN, 0};
        if (poll(&watch, 1, 120000) <= 0 || read(program.m_output, &c, 1) != 1)
            return -1;
        line += c;
    }
    return line.rfind("helper ", 0) == 0 ? (pid_t)atoi(line.c_str() + 7) : -1;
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
// killed or ended by itself, and before anyone collects the helper. One that
// ended by itself still reads as an exit.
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
        siginfo_t ended{};
        ASSERT_TRUE(WaitUntil([&] { return EndedUncollected(process.m_iPid, ended); }));
        EXPECT_TRUE(WaitWithin(20s, [child] { return IsDead(child); }))
            << "the backend's child outlived the helper";
        EXPECT_TRUE(WaitWithin(20s, [&] { return LiveGroupMembers(process.m_iPid).empty(); }));
        int status = 0;
        ASSERT_TRUE(WaitAndReap(process, status));
        if (killed)
            EXPECT_EQ("ended by signal 9 (SIGKILL)", DescribeScannerHelperEnd(status));
        else
            EXPECT_EQ("exited with status 0", DescribeScannerHelperEnd(status));
        if (!IsDead(child))
            kill(child, SIGKILL);
    }
}

// A child a backend forked keeps no handler of the helper's: ended with
// SIGTERM, as a backend ends its reader, it dies by that signal, and the
// backend reads it so.
TEST(ScannerProcess, ABackendsChildEndedBySigtermDiesByIt)
{
    CStallScanners stall;
    SScannerProcess process;
    ASSERT_TRUE(StartScannerHelper(PLENNIX_SCANNER_HELPER, stall.Environment(), process));
    SScanMessage answer;
    ASSERT_TRUE(Ask(process.m_iSocket, SCAN_OPEN,
                    EncodeScanOpen("plennixstall:whole+child+ends-child"), answer));
    TW_UINT16 condition = TWCC_BUMMER;
    SScanSettings settings;
    ASSERT_TRUE(DecodeScanSettings(answer.m_kPayload, condition, settings));
    ASSERT_EQ(TWCC_SUCCESS, condition);
    // The end of its input closes the device, which ends the child.
    close(process.m_iSocket);
    int status = 0;
    ASSERT_TRUE(WaitAndReap(process, status));
    EXPECT_EQ("exited with status 0", DescribeScannerHelperEnd(status));
    const std::vector<int> ends = stall.ChildEnds();
    ASSERT_EQ(1u, ends.size());
    EXPECT_TRUE(WIFSIGNALED(ends[0]) && WTERMSIG(ends[0]) == SIGTERM)
        << DescribeScannerHelperEnd(ends[0]);
}

// The program killed outright (SIGKILL: it says nothing to its helper)
// while the helper's read blocks leaves nothing of the helper's group: the
// helper and the child its backend forked end, whatever the backend did
// with SIGTERM after the fork.
TEST(ScannerProcess, NothingOfTheHelpersGroupOutlivesAProgramKilledMidScan)
{
    for (const char* term : {"", "+term-caught", "+term-ignored", "+term-default"})
    {
        SCOPED_TRACE(*term ? term : "SIGTERM left as it was");
        CStallScanners stall;
        std::vector<std::string> args = {SCANNING_PROGRAM_PATH, PLENNIX_SCANNER_HELPER,
                                         std::string("plennixstall:deaf+child") + term};
        for (const std::string& entry : stall.Environment())
            args.push_back(entry);
        SScanningProgram program;
        ASSERT_TRUE(StartScanningProgram(args, program));
        const pid_t helper = ReadHelperPid(program);
        if (helper > 0)
        {
            EXPECT_TRUE(stall.WaitForStuck([helper] { return !IsDead(helper); }))
                << "the read did not block";
            EXPECT_EQ(1u, stall.Children().size());
        }
        const auto killed = std::chrono::steady_clock::now();
        kill(program.m_pid, SIGKILL);
        int status = 0;
        EXPECT_EQ(program.m_pid, waitpid(program.m_pid, &status, 0));
        close(program.m_input);
        close(program.m_output);
        ASSERT_GT(helper, 0) << "the program did not get its helper to read";

        const bool gone = WaitWithin(20s, [helper] { return LiveGroupMembers(helper).empty(); });
        EXPECT_TRUE(gone) << "the helper's group outlived the program";
        RecordProperty(std::string("group_gone_ms") + term,
                       (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - killed)
                           .count());
        EXPECT_TRUE(IsDead(helper));
        for (pid_t child : stall.Children())
            EXPECT_TRUE(IsDead(child)) << "the backend's child outlived the program";
        // Nothing is left for the next row; the group is only named while it
        // still has members.
        if (!gone)
            kill(-helper, SIGKILL);
    }
}

// The thread that started the helper ends, as the program's client thread
// does at the program's end: the helper's death signal comes, and what its
// backends forked goes with it, though such a child has no death signal of
// its own and holds the helper's socket.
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
    EXPECT_TRUE(WaitUntil([&] { return EndedUncollected(process.m_iPid, ended); }))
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
