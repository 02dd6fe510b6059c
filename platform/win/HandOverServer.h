#pragma once
// The running instance's end of the hand-over: a Unix socket that second
// starts of the same mode connect to. It never blocks: the message loop
// watches one descriptor (GetFd) and calls Dispatch when it is readable;
// Dispatch accepts, reads what has arrived, answers each complete message and
// hands every accepted path to the receiver.
//
// A request is accepted only from a peer of the same user (its credentials
// from the socket), only up to HANDOVER_MAX_PATH_BYTES, and only when it
// names an existing file or folder or is empty (bring the window forward).
// The answer goes out before the receiver runs, so the second start is not
// kept waiting by a dialog the receiver opens; a request whose sender is gone
// by then (it gave up waiting) is dropped, as the sender has reported it.
// Whether the receiver can take a path now is asked of the judge before the
// answer goes out, so that a path it cannot take is refused (busy) rather
// than accepted and then dropped. A path the judge refuses as one this
// instance tells its user about (HANDOVER_REFUSED_TOLD) goes, once that
// answer is out, to the told receiver instead.

#include "platform/win/HandOverMessage.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CHandOverServer
{
public:
    // kPath is empty for a request only to bring the window forward.
    using ReceiveFn = std::function<void(const std::string& kPath)>;
    // The answer for a path that passed the server's own checks:
    // HANDOVER_ACCEPTED, or the refusal to send (HANDOVER_REFUSED_BUSY,
    // HANDOVER_REFUSED_TOLD). It runs while the server reads and must not
    // open a dialog or wait.
    using JudgeFn = std::function<char(const std::string& kPath)>;
    // Finds the user id of the peer on a connected socket; false when it
    // cannot be known (the connection is then refused).
    using PeerUidFn = std::function<bool(int fd, uid_t& ruid)>;

    // Connections that have not sent a whole message yet; beyond this the
    // oldest is dropped, so a peer that connects and stays silent cannot
    // hold resources.
    static constexpr size_t MAX_PENDING = 8;

    CHandOverServer();
    ~CHandOverServer();
    CHandOverServer(const CHandOverServer&) = delete;
    CHandOverServer& operator=(const CHandOverServer&) = delete;

    // Binds and listens at kSocketPath. A file already there is removed
    // first: the caller holds the mode's lock, so it can only be left over
    // from an instance that died.
    bool Listen(const std::string& kSocketPath, std::string& rkError);
    // Stops listening, drops pending connections and removes the socket file
    // when it is still the one this server made.
    void Close();
    bool IsListening() const { return m_nListenFd >= 0; }

    void SetReceiver(ReceiveFn fnReceive) { m_fnReceive = std::move(fnReceive); }
    // Without a judge every path that passed the checks is accepted.
    void SetJudge(JudgeFn fnJudge) { m_fnJudge = std::move(fnJudge); }
    // Hears of the paths refused with HANDOVER_REFUSED_TOLD. Without it that
    // answer goes out as HANDOVER_REFUSED_BUSY: nobody here would tell the
    // user, so the second start must.
    void SetToldReceiver(ReceiveFn fnTold) { m_fnTold = std::move(fnTold); }
    // Tests present another user through this; the default asks the kernel
    // (SO_PEERCRED).
    void SetPeerUid(PeerUidFn fnPeerUid) { m_fnPeerUid = std::move(fnPeerUid); }
    static bool ReadPeerUid(int fd, uid_t& ruid);

    // Readable when Dispatch has something to do; -1 before Listen.
    int GetFd() const { return m_nPollFd; }
    void Dispatch();

    // What happened so far, for the log and for tests.
    int GetAcceptedCount() const { return m_nAccepted; }
    int GetRefusedCount() const { return m_nRefused; }
    char GetLastRefusal() const { return m_cLastRefusal; }
    size_t GetPendingCount() const { return m_kPending.size(); }

private:
    struct SConnection
    {
        int m_fd = -1;
        CHandOverReader m_kReader;
    };

    // A path answered, for the receiver it goes to once all answers are out.
    struct SAnswered
    {
        std::string m_kPath;
        char m_cAnswer = HANDOVER_ACCEPTED;
    };

    void AcceptAll(std::vector<SAnswered>& rkReady);
    // Reads what the connection has; answers and closes it once it is
    // decided. True when it is finished with.
    bool ReadFrom(SConnection& rkConnection, std::vector<SAnswered>& rkReady);
    void Answer(int fd, char cAnswer, const std::string& kPath, std::vector<SAnswered>& rkReady);
    void Drop(int fd);

    int m_nListenFd = -1;
    int m_nPollFd = -1;
    std::string m_kSocketPath;
    dev_t m_nSocketDevice = 0;
    ino_t m_nSocketInode = 0;
    std::vector<std::unique_ptr<SConnection>> m_kPending;
    ReceiveFn m_fnReceive;
    JudgeFn m_fnJudge;
    ReceiveFn m_fnTold;
    PeerUidFn m_fnPeerUid;
    int m_nAccepted = 0;
    int m_nRefused = 0;
    char m_cLastRefusal = 0;
    // Tells Dispatch, after a receiver returns, whether the server still
    // exists (a receiver may end the program).
    std::shared_ptr<bool> m_spAlive;
};
