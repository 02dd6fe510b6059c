#pragma once
// The scanner helper's service over its socket (ScanMessage.h): it says
// hello first; then a listening thread reads the program's requests and
// hands them, in order, to a worker that makes every SANE call and answers
// each; only the cancel is heard at once, by the listener, so that a read
// blocked in a backend can still be stopped. SANE is started on the first
// request that needs it. When the program closes its end the worker
// finishes what it was asked, the device is closed and SANE shut down; a
// program that is gone takes no answers, and what is queued is dropped.

#include "platform/twain/ScanMessage.h"
#include "platform/twain/helper/SaneDevice.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class CScannerHelper
{
public:
    // The largest request the program sends.
    static constexpr size_t MAX_REQUEST = 16 * 1024;

    explicit CScannerHelper(int iSocket) : m_iSocket(iSocket) {}

    // Serves the program until it closes its end; the exit status.
    int Run();

private:
    void Work();
    void Handle(const SScanMessage& kRequest);
    void Answer(uint16_t usType, uint32_t uiId, const std::vector<uint8_t>& kPayload);
    bool StartSane();
    std::vector<uint8_t> LookUp();
    void CancelScan();

    int m_iSocket;
    std::mutex m_kLock;
    std::condition_variable m_kQueued;
    std::deque<SScanMessage> m_kQueue;
    bool m_bInputEnded = false;
    // The device, set and cleared by the worker; the listener cancels under
    // it.
    std::mutex m_kDeviceLock;
    std::unique_ptr<CSaneDevice> m_spDevice;
    bool m_bSaneTried = false;
    bool m_bSaneStarted = false;
    bool m_bProgramGone = false;
};
