#pragma once
// One open SANE device in the scanner helper: its settings as the scan
// dialog offers them, its options set by name from text, and a scan's
// frames started and read, all on the helper's worker. The listening thread
// may cancel: it gives the call under way a moment to come back by itself,
// then calls sane_cancel under it, which SANE allows from any thread.
//
// Many backends read the device on a thread of their own, which sane_cancel
// (and the start of a three-pass scan's next frame) may kill wherever it
// is; killed inside the C library it can leave a lock held. So a scan that
// ends on its own is never cancelled straight after a read: the device is
// given a moment to settle first. Whatever is left held stays in this
// process, which serves one source and then ends.

#include "platform/twain/ScanReader.h"
#include "platform/twain/ScanReplies.h"
#include "platform/twain/TwainTypes.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class CSaneDevice
{
public:
    // How long a cancel waits for the call under way before cancelling
    // under it.
    static constexpr std::chrono::milliseconds CANCEL_SETTLE{100};
    // How long the device is left to settle before a scan's end or its next
    // frame.
    static constexpr std::chrono::milliseconds SETTLE_BEFORE_CANCEL{100};

    // Null with the condition when the device cannot be opened. SANE must
    // have been started.
    static std::unique_ptr<CSaneDevice> Open(const std::string& kName, TW_UINT16& rusCondition);
    ~CSaneDevice();
    CSaneDevice(const CSaneDevice&) = delete;
    CSaneDevice& operator=(const CSaneDevice&) = delete;

    // The modes and resolutions offered, within what an answer may hold.
    SScanSettings GetSettings() const;
    // TWCC_SUCCESS, or TWCC_BADVALUE when the option is missing, inactive,
    // not settable, or refuses the value.
    TW_UINT16 SetOption(const std::string& kName, const std::string& kValue);

    // The next frame of the scan: its parameters, whether it is the last,
    // and the resolution the scan runs at.
    TW_UINT16 StartFrame(SScanFrameStart& rkStart);
    IScanDevice::ERead Read(uint8_t* pucBuffer, size_t uiMax, size_t& ruiLength,
                            TW_UINT16& rusCondition);
    // The scan is over: after a moment to settle, sane_cancel.
    void EndScan();
    // From the listening thread; see above.
    void CancelFromListener();

private:
    explicit CSaneDevice(void* pHandle) : m_pHandle(pHandle) {}
    int FindOption(const char* pcName) const;
    bool GetWordValue(int iOption, int& riValue) const;
    std::vector<std::string> GetModes() const;
    std::string GetMode() const;
    std::vector<int> GetResolutions() const;
    int GetResolution() const;
    // Marks the SANE call a cancel may come under.
    void EnterCall();
    void LeaveCall();

    void* m_pHandle;
    bool m_bScanning = false;
    int m_iScanDpi = 0;
    std::mutex m_kCallLock;
    std::condition_variable m_kCallDone;
    bool m_bInCall = false;
    bool m_bCancelAsked = false;
};
