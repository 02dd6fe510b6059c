#include "platform/win/HandOverServer.h"

#include "platform/win/HandOverClient.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
// Serves on this thread, as the message loop would, while fnClient runs on
// another; returns when the client is done.
void ServeWhile(CHandOverServer& rkServer, const std::function<void()>& fnClient)
{
    std::atomic<bool> bDone{false};
    std::thread kClient(
        [&]()
        {
            fnClient();
            bDone = true;
        });
    while (!bDone)
    {
        struct pollfd kPoll = {rkServer.GetFd(), POLLIN, 0};
        poll(&kPoll, 1, 20);
        rkServer.Dispatch();
    }
    kClient.join();
}

int RawConnect(const std::string& kSocketPath)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un kAddress = {};
    kAddress.sun_family = AF_UNIX;
    memcpy(kAddress.sun_path, kSocketPath.c_str(), kSocketPath.size());
    if (connect(fd, (struct sockaddr*)&kAddress, sizeof(kAddress)) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends bytes as they are and reads the one-byte answer (0 when none).
char SendRaw(const std::string& kSocketPath, const std::string& kBytes)
{
    int fd = RawConnect(kSocketPath);
    if (fd < 0)
        return 0;
    send(fd, kBytes.data(), kBytes.size(), MSG_NOSIGNAL);
    char cAnswer = 0;
    if (recv(fd, &cAnswer, 1, 0) != 1)
        cAnswer = 0;
    close(fd);
    return cAnswer;
}

class HandOverServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_kSocket = m_kFolder / "test.sock";
        std::string kError;
        ASSERT_TRUE(m_kServer.Listen(m_kSocket, kError)) << kError;
        m_kServer.SetReceiver([this](const std::string& kPath) { m_kReceived.push_back(kPath); });
    }

    // One hand-over through the real sending side while the server serves.
    EHandOverResult Send(const std::string& kPath, char* pcAnswer = nullptr)
    {
        EHandOverResult eResult = HANDOVER_NO_LISTENER;
        ServeWhile(m_kServer, [&]() { eResult = SendHandOver(m_kSocket, kPath, 10000, pcAnswer); });
        return eResult;
    }

    CTempFolder m_kFolder;
    std::string m_kSocket;
    CHandOverServer m_kServer;
    std::vector<std::string> m_kReceived;
};
} // namespace

TEST_F(HandOverServerTest, HandsFilesFoldersAndRaiseRequestsOn)
{
    std::string kFile = m_kFolder.Write("a page.jpg", "x");
    EXPECT_EQ(HANDOVER_DELIVERED, Send(kFile));
    EXPECT_EQ(HANDOVER_DELIVERED, Send(m_kFolder.Path()));
    EXPECT_EQ(HANDOVER_DELIVERED, Send(""));
    EXPECT_EQ((std::vector<std::string>{kFile, m_kFolder.Path(), ""}), m_kReceived);
    EXPECT_EQ(3, m_kServer.GetAcceptedCount());
    EXPECT_EQ(0u, m_kServer.GetPendingCount());
}

// Each refusal is answered with its reason and reaches no receiver.
TEST_F(HandOverServerTest, RefusesMissingPathsAndMalformedMessages)
{
    struct SCase
    {
        std::string m_kPath;
        char m_cAnswer;
    };
    const SCase akCases[] = {
        {m_kFolder / "no such page.jpg", HANDOVER_REFUSED_PATH},
        {"relative.jpg", HANDOVER_REFUSED_FORMAT},
        {"/dev/null", HANDOVER_REFUSED_PATH},
    };
    for (const SCase& kCase : akCases)
    {
        char cAnswer = 0;
        EXPECT_EQ(HANDOVER_REFUSED, Send(kCase.m_kPath, &cAnswer)) << kCase.m_kPath;
        EXPECT_EQ(kCase.m_cAnswer, cAnswer) << kCase.m_kPath;
    }

    // An over-long message is refused from its header, with the body still
    // unsent; and one of another program is refused as malformed.
    std::string kLong = EncodeHandOver("/" + std::string(HANDOVER_MAX_PATH_BYTES, 'x'));
    char cAnswer = 0;
    ServeWhile(m_kServer, [&]() { cAnswer = SendRaw(m_kSocket, kLong.substr(0, 9)); });
    EXPECT_EQ(HANDOVER_REFUSED_LENGTH, cAnswer);
    ServeWhile(m_kServer, [&]() { cAnswer = SendRaw(m_kSocket, kLong); });
    EXPECT_EQ(HANDOVER_REFUSED_LENGTH, cAnswer);
    ServeWhile(m_kServer, [&]() { cAnswer = SendRaw(m_kSocket, "GET / HTTP/1.0\r\n\r\n"); });
    EXPECT_EQ(HANDOVER_REFUSED_FORMAT, cAnswer);

    // The sending side does not even send what would be refused for length.
    int nRefused = m_kServer.GetRefusedCount();
    EXPECT_EQ(HANDOVER_REFUSED, SendHandOver(m_kSocket, kLong.substr(9), 10000, &cAnswer));
    EXPECT_EQ(HANDOVER_REFUSED_LENGTH, cAnswer);
    EXPECT_EQ(nRefused, m_kServer.GetRefusedCount());

    EXPECT_TRUE(m_kReceived.empty());
    EXPECT_EQ(0, m_kServer.GetAcceptedCount());
}

// A path the receiver cannot take now is refused as busy before the answer
// goes out: the sender learns it, and the receiver never sees it. The judge
// sees only what passed the server's own checks.
TEST_F(HandOverServerTest, APathTheReceiverCannotTakeNowIsAnsweredBusy)
{
    const std::string kFile = m_kFolder.Write("page.jpg", "x");
    bool bBusy = true;
    std::vector<std::string> kJudged;
    m_kServer.SetJudge(
        [&](const std::string& kPath)
        {
            kJudged.push_back(kPath);
            return bBusy ? HANDOVER_REFUSED_BUSY : HANDOVER_ACCEPTED;
        });
    char cAnswer = 0;
    EXPECT_EQ(HANDOVER_REFUSED, Send(kFile, &cAnswer));
    EXPECT_EQ(HANDOVER_REFUSED_BUSY, cAnswer);
    EXPECT_EQ(HANDOVER_REFUSED_BUSY, m_kServer.GetLastRefusal());
    EXPECT_EQ(HANDOVER_REFUSED, Send(m_kFolder / "missing.jpg", &cAnswer));
    EXPECT_EQ(HANDOVER_REFUSED_PATH, cAnswer);
    EXPECT_TRUE(m_kReceived.empty());

    bBusy = false;
    EXPECT_EQ(HANDOVER_DELIVERED, Send(kFile));
    EXPECT_EQ(std::vector<std::string>{kFile}, m_kReceived);
    EXPECT_EQ((std::vector<std::string>{kFile, kFile}), kJudged);
}

// A path the judge refuses for this instance to tell its user about: the
// sender learns that, and the told receiver (never the accepting one) hears
// of it once the answer is out. Without a told receiver nobody here would
// tell, so the sender is answered busy; a sender gone by then has told its
// user already, and nothing is told here.
TEST_F(HandOverServerTest, APathRefusedToBeToldHereGoesToTheToldReceiver)
{
    const std::string kFile = m_kFolder.Write("page.jpg", "x");
    m_kServer.SetJudge([](const std::string&) { return HANDOVER_REFUSED_TOLD; });
    char cAnswer = 0;
    EXPECT_EQ(HANDOVER_REFUSED, Send(kFile, &cAnswer));
    EXPECT_EQ(HANDOVER_REFUSED_BUSY, cAnswer);

    std::vector<std::string> kTold;
    m_kServer.SetToldReceiver([&](const std::string& kPath) { kTold.push_back(kPath); });
    EXPECT_EQ(HANDOVER_REFUSED, Send(kFile, &cAnswer));
    EXPECT_EQ(HANDOVER_REFUSED_TOLD, cAnswer);
    EXPECT_EQ(std::vector<std::string>{kFile}, kTold);
    EXPECT_TRUE(m_kReceived.empty());
    EXPECT_EQ(0, m_kServer.GetAcceptedCount());

    EXPECT_EQ(HANDOVER_NO_ANSWER, SendHandOver(m_kSocket, kFile, 50));
    m_kServer.Dispatch();
    EXPECT_EQ(1u, kTold.size());
}

// The answer comes from whatever listens at the socket: a byte that is no
// answer of the protocol's is a refusal, never a delivery or a refusal the
// other side claims to tell.
TEST(HandOverClient, AnAnswerNotOfTheProtocolIsARefusal)
{
    CTempFolder kFolder;
    const std::string kSocket = kFolder / "other.sock";
    const std::string kFile = kFolder.Write("page.jpg", "x");
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un kAddress = {};
    kAddress.sun_family = AF_UNIX;
    memcpy(kAddress.sun_path, kSocket.c_str(), kSocket.size());
    ASSERT_EQ(0, bind(fd, (struct sockaddr*)&kAddress, sizeof(kAddress)));
    ASSERT_EQ(0, listen(fd, 4));
    for (char cByte : {'Z', 't', 'a', '\0'})
    {
        std::thread kPeer(
            [&]()
            {
                int nPeer = accept(fd, nullptr, nullptr);
                char acBuffer[256];
                recv(nPeer, acBuffer, sizeof(acBuffer), 0);
                send(nPeer, &cByte, 1, MSG_NOSIGNAL);
                close(nPeer);
            });
        char cAnswer = 'A';
        EXPECT_EQ(HANDOVER_REFUSED, SendHandOver(kSocket, kFile, 10000, &cAnswer)) << (int)cByte;
        EXPECT_EQ(HANDOVER_REFUSED_FORMAT, cAnswer) << (int)cByte;
        kPeer.join();
    }
    close(fd);
}

// A peer of another user is refused before anything it sends is read, also
// when its path is a good one; so is a peer whose user cannot be known.
TEST_F(HandOverServerTest, RefusesAnotherUsersPeer)
{
    std::string kFile = m_kFolder.Write("page.jpg", "x");
    uid_t nSeen = (uid_t)-1;
    m_kServer.SetPeerUid(
        [&](int fd, uid_t& ruid)
        {
            if (!CHandOverServer::ReadPeerUid(fd, nSeen))
                return false;
            ruid = nSeen + 1;
            return true;
        });
    char cAnswer = 0;
    EXPECT_EQ(HANDOVER_REFUSED, Send(kFile, &cAnswer));
    EXPECT_EQ(HANDOVER_REFUSED_USER, cAnswer);
    EXPECT_EQ(geteuid(), nSeen); // the real credentials were read first

    m_kServer.SetPeerUid([](int, uid_t&) { return false; });
    EXPECT_EQ(HANDOVER_REFUSED, Send(kFile, &cAnswer));
    EXPECT_EQ(HANDOVER_REFUSED_USER, cAnswer);
    EXPECT_TRUE(m_kReceived.empty());

    m_kServer.SetPeerUid(nullptr);
    EXPECT_EQ(HANDOVER_DELIVERED, Send(kFile));
    EXPECT_EQ(1u, m_kReceived.size());
}

// Peers that connect and say nothing neither block the loop nor pile up.
TEST_F(HandOverServerTest, SilentPeersAreBoundedAndDoNotBlock)
{
    std::vector<int> kSilent;
    for (size_t i = 0; i < CHandOverServer::MAX_PENDING + 4; ++i)
        kSilent.push_back(RawConnect(m_kSocket));
    // A half message too.
    send(kSilent[0], "PLHO", 4, MSG_NOSIGNAL);
    m_kServer.Dispatch();
    EXPECT_EQ(CHandOverServer::MAX_PENDING, m_kServer.GetPendingCount());

    std::string kFile = m_kFolder.Write("page.jpg", "x");
    EXPECT_EQ(HANDOVER_DELIVERED, Send(kFile));
    EXPECT_EQ((std::vector<std::string>{kFile}), m_kReceived);

    for (int fd : kSilent)
        close(fd);
    m_kServer.Dispatch();
    EXPECT_EQ(0u, m_kServer.GetPendingCount());
}

// A second start that gave up waiting has told its user so; its request,
// read later, is dropped rather than acted on behind the user's back.
TEST_F(HandOverServerTest, RequestOfASenderThatGaveUpIsDropped)
{
    std::string kFile = m_kFolder.Write("page.jpg", "x");
    EXPECT_EQ(HANDOVER_NO_ANSWER, SendHandOver(m_kSocket, kFile, 50));
    m_kServer.Dispatch();
    EXPECT_TRUE(m_kReceived.empty());
    EXPECT_EQ(0, m_kServer.GetAcceptedCount());
}

// A receiver that runs a dialog pumps the loop, which may serve the next
// request inside it; and a receiver may end the server.
TEST_F(HandOverServerTest, ReceiverMayServeAgainOrEndTheServer)
{
    std::string kFirst = m_kFolder.Write("first.jpg", "x");
    std::string kSecond = m_kFolder.Write("second.jpg", "x");
    EHandOverResult eNested = HANDOVER_NO_LISTENER;
    m_kServer.SetReceiver(
        [&](const std::string& kPath)
        {
            m_kReceived.push_back(kPath);
            if (kPath == kFirst)
                ServeWhile(m_kServer, [&]() { eNested = SendHandOver(m_kSocket, kSecond, 10000); });
        });
    EXPECT_EQ(HANDOVER_DELIVERED, Send(kFirst));
    EXPECT_EQ(HANDOVER_DELIVERED, eNested);
    EXPECT_EQ((std::vector<std::string>{kFirst, kSecond}), m_kReceived);

    auto spServer = std::make_unique<CHandOverServer>();
    std::string kError;
    std::string kOtherSocket = m_kFolder / "other.sock";
    ASSERT_TRUE(spServer->Listen(kOtherSocket, kError)) << kError;
    int nCalls = 0;
    spServer->SetReceiver(
        [&](const std::string&)
        {
            ++nCalls;
            spServer.reset();
        });
    // Two requests wait; the first receiver ends the server.
    std::thread kA([&]() { SendHandOver(kOtherSocket, kFirst, 10000); });
    std::thread kB([&]() { SendHandOver(kOtherSocket, kSecond, 10000); });
    while (spServer && spServer->GetAcceptedCount() < 2)
    {
        struct pollfd kPoll = {spServer->GetFd(), POLLIN, 0};
        poll(&kPoll, 1, 20);
        CHandOverServer* pkServer = spServer.get();
        pkServer->Dispatch();
    }
    kA.join();
    kB.join();
    EXPECT_EQ(1, nCalls);
}

// A socket file left by an instance that died does not stop the next one;
// closing removes the file it made.
TEST(HandOverServer, ReplacesAStaleSocketAndRemovesItsOwn)
{
    CTempFolder kFolder;
    std::string kSocket = kFolder / "mode.sock";
    {
        // Bound and closed without removing: what a killed process leaves.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un kAddress = {};
        kAddress.sun_family = AF_UNIX;
        memcpy(kAddress.sun_path, kSocket.c_str(), kSocket.size());
        ASSERT_EQ(0, bind(fd, (struct sockaddr*)&kAddress, sizeof(kAddress)));
        close(fd);
    }
    EXPECT_EQ(HANDOVER_NO_LISTENER, SendHandOver(kSocket, "", 1000));

    CHandOverServer kServer;
    std::string kError;
    ASSERT_TRUE(kServer.Listen(kSocket, kError)) << kError;
    int nRaised = 0;
    kServer.SetReceiver([&](const std::string& kPath) { nRaised += kPath.empty(); });
    EHandOverResult eResult = HANDOVER_NO_LISTENER;
    ServeWhile(kServer, [&]() { eResult = SendHandOver(kSocket, "", 10000); });
    EXPECT_EQ(HANDOVER_DELIVERED, eResult);
    EXPECT_EQ(1, nRaised);

    kServer.Close();
    EXPECT_NE(0, access(kSocket.c_str(), F_OK));
    EXPECT_EQ(HANDOVER_NO_LISTENER, SendHandOver(kSocket, "", 1000));

    EXPECT_FALSE(kServer.Listen(kFolder / std::string(120, 's'), kError));
    EXPECT_FALSE(kError.empty());
}
