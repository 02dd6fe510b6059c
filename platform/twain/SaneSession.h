#pragma once
// SANE for the whole process: started once, never stopped before the
// process ends (a worker stuck in a device must not meet a library that was
// shut down under it). Backends need not be re-entrant, so every SANE call
// except sane_read and sane_cancel is made under one lock; a scan's reads
// run unlocked on their own worker, sane_cancel may come from any thread.
// The device list is looked up on a background thread and kept; a look-up
// still running when the process ends does not hold the process.

#include "platform/twain/ScanDeviceList.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CSaneSession : public IScanDeviceList
{
public:
    // The session, started on first use; null when SANE cannot start.
    static CSaneSession* Get();

    // The lock every SANE call but sane_read and sane_cancel is made under.
    std::unique_lock<std::mutex> LockCalls() { return std::unique_lock<std::mutex>(m_kCallLock); }

    bool IsKnown() const override;
    bool IsLookingUp() const override;
    std::vector<SScanDevice> GetDevices() const override;
    void Refresh() override;
    // Starts a look-up only when no list is known and none runs.
    void EnsureLookup();
    // Counts finished look-ups; a caller remembers it to tell a new list.
    uint64_t GetGeneration() const;
    // Waits for a running look-up to finish (tests; the program polls).
    void WaitForLookup();

    // Callbacks run on the look-up thread when a look-up finished. The id
    // given back removes one.
    int AddListener(std::function<void()> kListener);
    void RemoveListener(int iId);

private:
    // How long a look-up about to finish is given at exit.
    static constexpr std::chrono::milliseconds EXIT_LOOKUP_GRACE{100};

    CSaneSession() = default;
    bool Start();
    void LookUp();
    // At exit: the look-up is joined when it ends within the grace, else
    // left to end with the process.
    void EndLookupAtExit();
    void JoinLookup();

    std::mutex m_kCallLock;
    mutable std::mutex m_kStateLock;
    std::condition_variable m_kLookupDone;
    std::vector<SScanDevice> m_kDevices;
    bool m_bKnown = false;
    bool m_bLookingUp = false;
    uint64_t m_uiGeneration = 0;
    std::thread m_kLookupThread;
    std::vector<std::pair<int, std::function<void()>>> m_kListeners;
    int m_iNextListener = 1;
};
