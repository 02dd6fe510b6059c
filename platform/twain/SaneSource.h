#pragma once
// One SANE device, open in the scanner helper (ScannerClient.h): its mode
// and resolution for the scan dialog, and a scan read on a worker thread
// into a bitmap. Nothing here waits for the helper on the window's thread:
// the source answers Open at once while the device is being opened, every
// setting is sent and answered later, and each answer, like the end of a
// scan, reaches the window through the event callback; the results are then
// taken on the window's thread. The helper the device is open in serves this
// source to its end and then retires, so the next source starts afresh; an
// opening or a setting still unanswered then has the retire grace, after
// which the helper is killed. An opening or a setting past the opening's
// limit fails as a device that could not be opened.

#include "platform/twain/ScanDeviceList.h"
#include "platform/twain/ScanFrames.h"
#include "platform/twain/ScanReader.h"
#include "platform/twain/ScanSource.h"
#include "platform/twain/ScannerClient.h"
#include "platform/twain/TwainTypes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct SSaneRead;

class CSaneSource : public IScanSource
{
public:
    // How long closing waits for a scan's worker to stop before it leaves
    // the worker to end by itself (it ends within the cancel's grace).
    static constexpr std::chrono::milliseconds STOP_WAIT{2000};

    // Starts opening the device by name in the helper. kOnEvent is called
    // when an answer came (from the client's thread), when a scan ended
    // (from its worker) and for a close request (from the window's thread);
    // it must only post a wake-up. Its opening and scans are bounded by
    // kLimits.
    static std::unique_ptr<CSaneSource> Open(const SScanDevice& kDevice,
                                             std::function<void()> kOnEvent,
                                             const SScanLimits& kLimits, CScannerClient& rkClient);
    static std::unique_ptr<CSaneSource>
    Open(const SScanDevice& kDevice, std::function<void()> kOnEvent, const SScanLimits& kLimits);
    ~CSaneSource() override;
    CSaneSource(const CSaneSource&) = delete;
    CSaneSource& operator=(const CSaneSource&) = delete;

    std::string GetDeviceLabel() const override;
    bool IsOpening() const override;
    bool IsWaiting() const override;
    bool TakeRefused() override;
    std::vector<std::string> GetModes() const override;
    std::string GetMode() const override;
    bool SetMode(const std::string& kMode) override;
    std::vector<int> GetResolutions() const override;
    int GetResolution() const override;
    bool SetResolution(int iDpi) override;
    bool Scan() override;
    void Cancel() override;
    bool IsScanning() const override;
    int GetProgress() const override;

    // Any scalar option by its SANE name, the value written as text
    // ("true", "12", "3.5", "Color"); for tests and tools. Sent to the
    // helper: false only when the source is closed, failed to open or
    // scans; a refusal comes with the answer (TakeRefused).
    bool SetOption(const std::string& kName, const std::string& kValue);

    // Once the helper answered the opening: true with why when the device
    // could not be opened, or a setting ran past its limit.
    bool HasOpenFailed(TW_UINT16& rusCondition) const;
    // True once after an answer changed what the dialog shows.
    bool TakeSettingsChanged();

    // The outcome of the last scan, once it has ended.
    bool HasEnded() const;
    // Whether the user stopped the ended scan, and the condition it ended
    // with (TWCC_SUCCESS when it read a picture).
    bool WasCancelled() const;
    TW_UINT16 GetEndCondition() const;
    // Information about the picture read; false when the scan ended before
    // the scanner described it.
    bool GetImageInfo(STwImageInfo& rkInfo) const;
    // TWRC_XFERDONE with the bitmap, TWRC_CANCEL when the user stopped the
    // scan, TWRC_FAILURE otherwise (the condition tells why). Once.
    TW_UINT16 TakeBitmap(std::vector<uint8_t>& rkDib, TW_UINT16& rusCondition);
    // Forgets an ended scan so that the next one can start.
    void DiscardScan();
    // True once after the dialog's Cancel asked for the source to close.
    bool TakeCloseRequest();

    // Stops any scan, closes the device and retires its helper; nobody is
    // told of anything after. Called by the destructor too.
    void Close();

    // The helper the device is open in (tests).
    uint64_t GetHelper() const { return m_uiHelper; }

private:
    struct SState;

    CSaneSource(CScannerClient& rkClient, const SScanDevice& kDevice, const SScanLimits& kLimits);
    void SendSetting(const std::string& kName, const std::string& kValue);

    CScannerClient& m_rkClient;
    SScanDevice m_kDevice;
    SScanLimits m_kLimits;
    uint64_t m_uiHelper = 0;
    // The opening and the settings sent: those still unanswered when the
    // source closes are given up.
    std::vector<SScanTicket> m_kAsked;
    std::shared_ptr<SState> m_spState;
    std::shared_ptr<SSaneRead> m_spRead;
    std::thread m_kWorker;
    bool m_bCloseRequested = false;
    bool m_bTaken = false;
    bool m_bClosed = false;
};
