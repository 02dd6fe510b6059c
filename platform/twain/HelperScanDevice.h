#pragma once
// The device open in the scanner helper as the reading of one scan sees it
// (ScanReader.h), on the scan's worker: each frame's start and each read is
// a request to the helper, which reads the device only when asked, so a
// frame refused on its parameters has none of its lines read. The worker
// waits for each answer, never the window. A request may run for the
// scan's idle limit, counted from the scanner's last byte; a cancel is told
// to the helper at once, and a request still unanswered CANCEL_GRACE after
// it is given up. Either way the helper is killed, so that a read that
// never comes back holds nothing of the program's; it then has no device
// for the rest of the scan.

#include "platform/twain/ScanReader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class CScannerClient;
struct SScanMessage;

class CHelperScanDevice : public IScanDevice
{
public:
    // How long a request may stay unanswered after a cancel.
    static constexpr std::chrono::milliseconds CANCEL_GRACE{300};
    // How long the helper may take to end a scan.
    static constexpr std::chrono::milliseconds END_LIMIT{5000};

    // rbCancel: the scan's cancel flag, set by the window's thread, which
    // then calls Interrupt.
    CHelperScanDevice(CScannerClient& rkClient, uint64_t uiHelper,
                      std::chrono::milliseconds kIdleLimit, const std::atomic<bool>& rbCancel);

    TW_UINT16 StartFrame(SScanFrame& rkFrame, bool& rbLast) override;
    ERead Read(uint8_t* pucBuffer, size_t uiMax, size_t& ruiLength,
               TW_UINT16& rusCondition) override;

    // Any thread: the cancel flag was set; a request under way hears of it.
    void Interrupt();
    // Asks the helper to end the scan, without waiting for it; nothing when
    // the helper is gone.
    void End();
    // The resolution the last frame was started with.
    int GetDpi() const { return m_iDpi; }

private:
    struct SSlot;

    // The answer to one request, of the kind the request gets; false with
    // the condition when there is none: TWCC_NODATA for the idle limit,
    // TWCC_BUMMER for a helper that went away.
    bool Ask(uint16_t usType, std::vector<uint8_t> kPayload, SScanMessage& rkAnswer,
             TW_UINT16& rusCondition);
    // A damaged answer: the helper is not asked again.
    TW_UINT16 Refuse();

    CScannerClient& m_rkClient;
    uint64_t m_uiHelper;
    std::chrono::milliseconds m_kIdleLimit;
    const std::atomic<bool>& m_rbCancel;
    std::shared_ptr<SSlot> m_spSlot;
    std::chrono::steady_clock::time_point m_tLastData;
    bool m_bCancelSent = false;
    bool m_bLost = false;
    int m_iDpi = 0;
};
