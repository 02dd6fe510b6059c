// The scanner helper this build made, started as the program starts it.
#include "platform/twain/ScannerProcess.h"

#include "platform/twain/ScanMessage.h"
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

namespace
{
// The descriptors a process has open, and what each one is.
std::map<int, std::string> Descriptors(pid_t pid)
{
    std::map<int, std::string> found;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return found;
    while (dirent* entry = readdir(dir))
    {
        // Not the listing's own descriptor.
        if (entry->d_name[0] == '.' || (pid == getpid() && atoi(entry->d_name) == dirfd(dir)))
            continue;
        char target[512] = {};
        const std::string link = folder + "/" + entry->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) >= 0)
            found[atoi(entry->d_name)] = target;
    }
    closedir(dir);
    return found;
}

// Asks the helper for its device list and reads its hello, then its answer:
// it is up and serving.
bool LooksUp(int socket)
{
    std::vector<uint8_t> request;
    AppendScanMessage(request, SCAN_LOOKUP, 1, {});
    if (send(socket, request.data(), request.size(), MSG_NOSIGNAL) != (ssize_t)request.size())
        return false;
    CScanMessageReader reader;
    SScanMessage messages[2];
    for (SScanMessage& message : messages)
        while (!reader.Take(message))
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
    return IsScanHello(messages[0]) && messages[1].m_usType == SCAN_DEVICES &&
           messages[1].m_uiId == 1;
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
    for (const auto& [fd, what] : Descriptors(getpid()))
    {
        const auto old = before.find(fd);
        EXPECT_TRUE(old != before.end() && old->second == what) << fd << " " << what;
    }

    std::string out;
    EXPECT_FALSE(TestProgram::Run({PLENNIX_SCANNER_HELPER}, out, true));
    EXPECT_NE(std::string::npos, out.find("started by the program only")) << out;
}
