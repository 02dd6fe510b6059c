#pragma once
// One open SANE device: its mode and resolution for the scan dialog, and a
// scan read on a worker thread into a bitmap. The worker tells of its end
// through the event callback (from its own thread); the results are then
// taken on the window's thread.

#include "platform/twain/ScanDeviceList.h"
#include "platform/twain/ScanFrames.h"
#include "platform/twain/ScanReader.h"
#include "platform/twain/ScanSource.h"
#include "platform/twain/TwainTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct SSaneRead;

class CSaneSource : public IScanSource
{
public:
    // Opens the device by name. kOnEvent is called from the worker when a
    // scan ended and from the window's thread for a close request; it must
    // only post a wake-up. Its scans are bounded by kLimits. Null with the
    // condition when the device cannot be opened.
    static std::unique_ptr<CSaneSource> Open(const SScanDevice& kDevice,
                                             std::function<void()> kOnEvent,
                                             const SScanLimits& kLimits, TW_UINT16& rusCondition);
    ~CSaneSource() override;
    CSaneSource(const CSaneSource&) = delete;
    CSaneSource& operator=(const CSaneSource&) = delete;

    std::string GetDeviceLabel() const override;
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
    // ("true", "12", "3.5", "Color"); for tests and tools. False when the
    // option is missing, inactive, not settable or refuses the value, or
    // while a scan runs.
    bool SetOption(const std::string& kName, const std::string& kValue);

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

    // Ends any scan (waiting briefly for a device that does not stop, then
    // leaving it to its worker) and closes the device. Called by the
    // destructor too.
    void Close();

private:
    CSaneSource() = default;
    int FindOption(const char* pcName) const;
    bool GetWordValue(int iOption, int& riValue, bool& rbFixed) const;

    void* m_pHandle = nullptr;
    SScanDevice m_kDevice;
    std::function<void()> m_kOnEvent;
    SScanLimits m_kLimits;
    std::shared_ptr<SSaneRead> m_spRead;
    std::thread m_kWorker;
    std::vector<std::string> m_kScanModes;
    std::string m_kScanMode;
    std::vector<int> m_kScanResolutions;
    int m_iScanResolution = 0;
    bool m_bCloseRequested = false;
    bool m_bTaken = false;
};
