#pragma once
// One running instance per mode and user. The first start of a mode takes
// the mode's lock (a lock on a file, which the system drops when the process
// ends however it ends) and later listens for second starts; a second start
// hands its path to the first over a socket beside the lock and ends. The two
// modes have separate locks, so one of each may run.
//
//   first start:   Start -> INSTANCE_FIRST; ...window made...; Listen(receiver);
//                  the message loop calls GetServer()->Dispatch() when
//                  GetServer()->GetFd() is readable.
//   second start:  Start(path) -> INSTANCE_HANDED_OVER, and the process ends.
//
// A first instance that holds the lock but does not listen yet (it is still
// making its window) is tried again until the wait is over; then the second
// start answers INSTANCE_NOT_REACHED so that its caller can tell the user,
// rather than dropping the file without a word.

#include "platform/win/HandOverServer.h"

#include <memory>
#include <string>

enum EInstanceRole
{
    INSTANCE_FIRST,       // this process holds the mode's lock
    INSTANCE_HANDED_OVER, // the running instance took the path
    INSTANCE_REFUSED,     // the running instance refused it (GetRefusal)
    INSTANCE_NOT_REACHED, // an instance runs but did not answer in time
    INSTANCE_UNCHECKED,   // no private folder or lock could be had (GetError);
                          // the caller may run without the check
};

class CSingleInstance
{
public:
    // The lock names of the two modes.
    static constexpr const char* BOOK_NAME = "QRandZV_Qr";
    static constexpr const char* BOARD_NAME = "QRandZV_Zv";
    static constexpr int DEFAULT_WAIT_MS = 5000;

    // kFolder: where the lock and the socket live; empty for the user's
    // private runtime folder (RuntimeFolder.h).
    explicit CSingleInstance(std::string kName, std::string kFolder = "");
    // Stops listening before the lock is let go.
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the lock, or hands kPath (made absolute here, as the running
    // instance has another current folder; empty to only bring its window
    // forward) to the instance that holds it, trying again for up to nWaitMs
    // while it does not answer. Should that instance end meanwhile, this one
    // takes the lock and becomes the first.
    EInstanceRole Start(const std::string& kPath, int nWaitMs = DEFAULT_WAIT_MS);

    // Once the first instance can take requests. False (GetError) when the
    // socket cannot be made; the instance runs on, only second starts cannot
    // reach it. The judge (none: accept) decides whether a path can be taken
    // now (CHandOverServer::SetJudge); fnTold hears of the paths it refuses
    // for this instance to tell its user about (SetToldReceiver).
    bool Listen(CHandOverServer::ReceiveFn fnReceive, CHandOverServer::JudgeFn fnJudge = nullptr,
                CHandOverServer::ReceiveFn fnTold = nullptr);
    // Null until Listen succeeded.
    CHandOverServer* GetServer() { return m_spServer.get(); }

    bool HoldsLock() const { return m_nLockFd >= 0; }
    void Release();

    char GetRefusal() const { return m_cRefusal; }
    const std::string& GetError() const { return m_kError; }
    std::string GetLockPath() const { return m_kFolder + m_kName + ".lock"; }
    std::string GetSocketPath() const { return m_kFolder + m_kName + ".sock"; }

private:
    enum ELock
    {
        LOCK_TAKEN,
        LOCK_HELD_ELSEWHERE,
        LOCK_FAILED,
    };
    ELock TryLock();

    std::string m_kName;
    std::string m_kFolder;
    int m_nLockFd = -1;
    std::unique_ptr<CHandOverServer> m_spServer;
    char m_cRefusal = 0;
    std::string m_kError;
};
