#pragma once
// SANE's device list for the whole process. SANE itself runs in the scanner
// helper (ScannerClient.h), never in the program: the look-up is a request
// to it, answered on the client's thread, so nothing here waits for a
// backend; the list is kept once known. Each look-up has a helper of its
// own, which ends after it, so that a backend stuck in it holds no opening
// back; past its limit that helper is killed. A look-up that did not finish
// (it ran out of time, its helper ended or broke, SANE refused it) is a
// failed search, not an empty list: it says so, and why, on the program's
// errors, and the stored choice of scanner stands as while no list is
// known. One whose helper could not even be started says so, and why.

#include "platform/twain/ScanDeviceList.h"
#include "platform/twain/ScannerClient.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class CSaneSession : public IScanDeviceList
{
public:
    // Network backends' discovery takes tens of seconds at worst; a hung one is ended here.
    static constexpr std::chrono::milliseconds LOOKUP_LIMIT{90000};

    // The session over the program's scanner helper; never null.
    static CSaneSession* Get();

    explicit CSaneSession(CScannerClient& rkClient);

    bool IsKnown() const override;
    bool IsLookingUp() const override;
    bool HasStartFailed() const override;
    // Why the last look-up's helper could not be started (its path and what
    // became of it); empty when it started.
    std::string GetStartFailure() const;
    bool HasSearchFailed() const override;
    // Why the last look-up did not finish ("it ran out after 90 s", "the
    // helper ended by signal 11 (SIGSEGV)"); empty when it did.
    std::string GetSearchFailure() const;
    std::vector<SScanDevice> GetDevices() const override;
    void Refresh() override;
    // Starts a look-up only when no list is known and none runs.
    void EnsureLookup();
    // Counts finished look-ups; a caller remembers it to tell a new list.
    uint64_t GetGeneration() const;
    // Waits for a running look-up to finish (tests; the program polls).
    void WaitForLookup();
    // The limit of the look-ups started from now on (tests).
    void SetLookupLimit(std::chrono::milliseconds kLimit);
    std::chrono::milliseconds GetLookupLimit() const;
    // The look-up under way may run kLimit more from now, unless it answers
    // first (tests: a short limit set once the backend is in the look-up,
    // not racing the helper's start).
    void LimitRunningLookup(std::chrono::milliseconds kLimit);

    // Callbacks run on the client's thread when a look-up finished. The id
    // given back removes one.
    int AddListener(std::function<void()> kListener);
    void RemoveListener(int iId);

private:
    void TakeAnswer(const SScanAnswer& kAnswer);

    CScannerClient& m_rkClient;
    mutable std::mutex m_kStateLock;
    std::condition_variable m_kLookupDone;
    std::vector<SScanDevice> m_kDevices;
    bool m_bKnown = false;
    bool m_bLookingUp = false;
    uint64_t m_uiLookupHelper = 0; // the helper of the last look-up
    std::string m_kStartFailure;
    std::string m_kSearchFailure;
    std::chrono::milliseconds m_kLookupLimit = LOOKUP_LIMIT;
    std::chrono::milliseconds m_kRunningLimit = LOOKUP_LIMIT; // the look-up under way's
    uint64_t m_uiGeneration = 0;
    std::vector<std::pair<int, std::function<void()>>> m_kListeners;
    int m_iNextListener = 1;
};
