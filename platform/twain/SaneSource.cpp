/*
 * Turns requests to the scanner helper into state that the window can poll, and a scan into a
 * bitmap ready to be taken. Two shared blocks carry it: SState, filled by the answers' handlers on
 * the client's thread, and SSaneRead, filled for one scan by RunScan on a worker. Each has its own
 * lock and is held by shared pointers, so a late answer or a slow worker never touches the source
 * itself. A caller opens, sets options and scans; after the event it takes the bitmap, then
 * discards the scan before starting another. Close silences the callback first, then stops the
 * worker and gives up the helper.
 */
#include "platform/twain/SaneSource.h"

#include "platform/twain/HelperScanDevice.h"
#include "platform/twain/ScanReplies.h"
#include "platform/twain/ScannerClient.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

// What the helper answered about the device, shared with the answers'
// handlers on the client's thread.
struct CSaneSource::SState
{
    // Guards the fields below, which the window's thread, the client's thread and the scan's
    // worker reach. It is not recursive, and m_kOnEvent is called with it held, so a callback that
    // asks the source for its state would deadlock.
    std::mutex m_kLock;
    // Cleared when the source closes: nobody is told of anything after.
    std::function<void()> m_kOnEvent;
    // Starts true because the state exists before the opening is sent; only the opening's answer
    // clears it, whether it succeeded or not.
    bool m_bOpening = true;
    bool m_bOpenFailed = false;
    TW_UINT16 m_usOpenCondition = TWCC_SUCCESS;
    // Settings sent and not yet answered. SetOption raises it before sending and the answer lowers
    // it, so it returns to 0 once each one has been answered.
    int m_iPendingSettings = 0;
    // Stays set until TakeRefused, so several refusals in a row are reported as one.
    bool m_bRefused = false;
    bool m_bChanged = false;
    SScanSettings m_kSettings;

    // Under m_kLock.
    void Tell()
    {
        // Set for failures and refusals too, so that the window looks again after each answer. The
        // end of a scan and a close request call m_kOnEvent directly and leave this flag alone.
        m_bChanged = true;
        if (m_kOnEvent)
            m_kOnEvent();
    }
};

// The shared state of one scan. The worker keeps it alive, so that a source
// that stops waiting for it can leave the scan to its worker.
struct SSaneRead
{
    SScanLimits m_kLimits;
    // Shared without m_kLock: the window sets the cancel flag and reads the byte counts here while
    // the worker is reading.
    SScanProgress m_kProgress;
    std::shared_ptr<CHelperScanDevice> m_spDevice;

    std::mutex m_kLock;
    std::condition_variable m_kEnded;
    // Set last, in the same hold of the lock as the results. Once it is seen true, the worker
    // changes nothing more in this block.
    bool m_bEnded = false;
    int m_iDpi = 0;
    // Also TWCC_SUCCESS for a cancelled scan, so m_bCancelled must be looked at before this is
    // taken to mean a picture.
    TW_UINT16 m_usCondition = TWCC_SUCCESS;
    bool m_bCancelled = false;
    bool m_bHasInfo = false;
    STwImageInfo m_kInfo;
    std::vector<uint8_t> m_kDib;
};

namespace
{
// The settings a helper answered; one whose answer does not read back is
// not trusted with the next request and is ended.
bool ReadSettingsAnswer(const SScanAnswer& kAnswer, CScannerClient& rkClient, uint64_t uiHelper,
                        TW_UINT16& rusCondition, SScanSettings& rkSettings)
{
    if (kAnswer.m_eEnd != SScanAnswer::ANSWERED)
        return false;
    // True means only that the answer could be read. The device may still have refused, which
    // rusCondition tells, so callers check both.
    if (DecodeScanSettings(kAnswer.m_kMessage.m_kPayload, rusCondition, rkSettings))
        return true;
    rkClient.End(uiHelper);
    return false;
}

// The scan itself, on its worker: every frame until the last one, each
// asked of the helper, then the conversion into a bitmap.
void RunScan(std::shared_ptr<SSaneRead> spRead, std::function<void()> kTell)
{
    SSaneRead& rkRead = *spRead;
    CHelperScanDevice& rkDevice = *rkRead.m_spDevice;
    std::vector<SScanFrame> kFrames;
    TW_UINT16 usCondition =
        ReadScanFrames(rkDevice, rkRead.m_kLimits, rkRead.m_kProgress, kFrames,
                       [&rkRead, &rkDevice](const SScanFrame& kFirst)
                       {
                           // Describes the scan from its first frame alone. This is what
                           // GetImageInfo still gives if the scan is later cancelled or fails; a
                           // complete scan replaces it below.
                           std::vector<SScanFrame> kOne(1, kFirst);
                           std::lock_guard<std::mutex> kGuard(rkRead.m_kLock);
                           rkRead.m_iDpi = rkDevice.GetDpi();
                           DescribeScanFrames(kOne, rkRead.m_iDpi, rkRead.m_kInfo);
                           rkRead.m_bHasInfo = true;
                       });
    // The helper lets the device's own threads settle, then ends the scan.
    rkDevice.End();
    // Read once, so that a stop arriving during the conversion cannot leave a bitmap marked as
    // cancelled, or a cancel without its flag.
    const bool bCancelled = rkRead.m_kProgress.m_bCancel;
    // The user's own stop reads as a cancel, whatever the device said.
    if (bCancelled)
        usCondition = TWCC_SUCCESS;
    std::vector<uint8_t> kDib;
    if (!bCancelled && usCondition == TWCC_SUCCESS)
    {
        usCondition = ConvertScanFrames(kFrames, rkRead.m_iDpi, kDib);
        if (usCondition == TWCC_SUCCESS)
        {
            std::lock_guard<std::mutex> kGuard(rkRead.m_kLock);
            // Described again now that the data is whole. A scanner that announced -1 lines gets
            // its real length here: 2,550,000 bytes at 2,550 a line give 1,000 lines.
            DescribeScanFrames(kFrames, rkRead.m_iDpi, rkRead.m_kInfo);
        }
    }
    // Frees the raw frames before the end is announced; during the conversion they and the bitmap
    // are both in memory.
    kFrames.clear();
    {
        std::lock_guard<std::mutex> kGuard(rkRead.m_kLock);
        rkRead.m_usCondition = usCondition;
        rkRead.m_bCancelled = bCancelled;
        rkRead.m_kDib = std::move(kDib);
        rkRead.m_bEnded = true;
        rkRead.m_kEnded.notify_all();
    }
    // Called after the read's lock is released, so the two locks are never nested here, and after
    // m_bEnded is set, so a window woken by it finds the results.
    kTell(); // the source joins this thread before it goes
}
} // namespace

CSaneSource::CSaneSource(CScannerClient& rkClient, const SScanDevice& kDevice,
                         const SScanLimits& kLimits)
    : m_rkClient(rkClient), m_kDevice(kDevice), m_kLimits(kLimits),
      m_spState(std::make_shared<SState>())
{
}

std::unique_ptr<CSaneSource> CSaneSource::Open(const SScanDevice& kDevice,
                                               std::function<void()> kOnEvent,
                                               const SScanLimits& kLimits)
{
    return Open(kDevice, std::move(kOnEvent), kLimits, CScannerClient::Get());
}

std::unique_ptr<CSaneSource> CSaneSource::Open(const SScanDevice& kDevice,
                                               std::function<void()> kOnEvent,
                                               const SScanLimits& kLimits, CScannerClient& rkClient)
{
    std::unique_ptr<CSaneSource> spSource(new CSaneSource(rkClient, kDevice, kLimits));
    // The handler below captures this pointer and not the source, so an answer that comes after
    // the source is gone writes only to the shared state.
    std::shared_ptr<SState> spState = spSource->m_spState;
    // Needs no lock: no other thread knows the state until Send. It must be set before Send, or a
    // quick answer would find nobody to tell.
    spState->m_kOnEvent = std::move(kOnEvent);
    // The helper that answers is the one the device stays open in.
    auto spHelper = std::make_shared<std::atomic<uint64_t>>(0);
    CScannerClient* pkClient = &rkClient;
    const SScanTicket kTicket = rkClient.Send(
        SCAN_OPEN, EncodeScanOpen(kDevice.m_kName), 0, kLimits.m_kOpenLimit,
        [spState, spHelper, pkClient](const SScanAnswer& kAnswer)
        {
            TW_UINT16 usCondition = TWCC_BUMMER;
            SScanSettings kSettings;
            const bool bRead =
                ReadSettingsAnswer(kAnswer, *pkClient, *spHelper, usCondition, kSettings);
            // Taken only after the answer was decoded, so the client is not called with the lock
            // held.
            std::lock_guard<std::mutex> kGuard(spState->m_kLock);
            spState->m_bOpening = false;
            if (!bRead || usCondition != TWCC_SUCCESS)
            {
                // A device that does not answer in time reads as one that
                // is not there.
                spState->m_bOpenFailed = true;
                if (bRead)
                    spState->m_usOpenCondition = usCondition;
                else
                    spState->m_usOpenCondition = kAnswer.m_eEnd == SScanAnswer::TIMED_OUT
                                                     ? (TW_UINT16)TWCC_NODS
                                                     : (TW_UINT16)TWCC_BUMMER;
            }
            else
                spState->m_kSettings = std::move(kSettings);
            spState->Tell();
        });
    *spHelper = kTicket.m_uiHelper;
    // The device is open in this helper only, so the settings, the scan and the close all name it.
    spSource->m_uiHelper = kTicket.m_uiHelper;
    spSource->m_kAsked.push_back(kTicket);
    return spSource;
}

CSaneSource::~CSaneSource()
{
    Close();
}

std::string CSaneSource::GetDeviceLabel() const
{
    std::string kLabel = m_kDevice.m_kVendor;
    // Vendor "A" and model "B" give "A B"; without a vendor the label is "B", with no leading
    // space; without both it is the name the device is opened by.
    if (!m_kDevice.m_kModel.empty())
        kLabel += (kLabel.empty() ? "" : " ") + m_kDevice.m_kModel;
    return kLabel.empty() ? m_kDevice.m_kName : kLabel;
}

bool CSaneSource::IsOpening() const
{
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    return m_spState->m_bOpening;
}

bool CSaneSource::IsWaiting() const
{
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    // With two settings sent quickly, this stays true until the second is answered too.
    return m_spState->m_bOpening || m_spState->m_iPendingSettings > 0;
}

bool CSaneSource::TakeRefused()
{
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    // Read and cleared in one hold of the lock, so a refusal arriving meanwhile is kept for the
    // next call.
    const bool bRefused = m_spState->m_bRefused;
    m_spState->m_bRefused = false;
    return bRefused;
}

bool CSaneSource::HasOpenFailed(TW_UINT16& rusCondition) const
{
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    // Written even when the result is false; it is then TWCC_SUCCESS, which does not mean that the
    // opening is over. IsOpening tells that.
    rusCondition = m_spState->m_usOpenCondition;
    return m_spState->m_bOpenFailed;
}

bool CSaneSource::TakeSettingsChanged()
{
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    const bool bChanged = m_spState->m_bChanged;
    m_spState->m_bChanged = false;
    return bChanged;
}

std::vector<std::string> CSaneSource::GetModes() const
{
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    return m_spState->m_kSettings.m_kModes;
}

std::string CSaneSource::GetMode() const
{
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    return m_spState->m_kSettings.m_kMode;
}

std::vector<int> CSaneSource::GetResolutions() const
{
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    return m_spState->m_kSettings.m_kResolutions;
}

int CSaneSource::GetResolution() const
{
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    return m_spState->m_kSettings.m_iResolution;
}

bool CSaneSource::SetMode(const std::string& kMode)
{
    // The list is empty until the opening is answered, so a mode asked for earlier is refused here
    // without a request. After a true result GetMode still tells the old mode until the answer
    // comes.
    const std::vector<std::string> kModes = GetModes();
    if (std::find(kModes.begin(), kModes.end(), kMode) == kModes.end())
        return false;
    return SetOption("mode", kMode);
}

bool CSaneSource::SetResolution(int iDpi)
{
    const std::vector<int> kDpi = GetResolutions();
    if (std::find(kDpi.begin(), kDpi.end(), iDpi) == kDpi.end())
        return false;
    return SetOption("resolution", std::to_string(iDpi));
}

bool CSaneSource::SetOption(const std::string& kName, const std::string& kValue)
{
    // An empty value passes, an empty name does not. A source still opening is not turned away
    // either.
    if (m_bClosed || IsScanning() || kName.empty() || kName.size() > SCAN_MAX_TEXT ||
        kValue.size() > SCAN_MAX_TEXT)
        return false;
    {
        std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
        if (m_spState->m_bOpenFailed)
            return false;
        // Counted before sending: the answer may come on the client's thread before SendSetting
        // returns, and it lowers the count.
        m_spState->m_iPendingSettings++;
    }
    SendSetting(kName, kValue);
    return true;
}

void CSaneSource::SendSetting(const std::string& kName, const std::string& kValue)
{
    std::shared_ptr<SState> spState = m_spState;
    CScannerClient* pkClient = &m_rkClient;
    const uint64_t uiHelper = m_uiHelper;
    const SScanTicket kTicket = m_rkClient.Send(
        SCAN_SET_OPTION, EncodeScanSetOption(kName, kValue), uiHelper, m_kLimits.m_kOpenLimit,
        [spState, pkClient, uiHelper](const SScanAnswer& kAnswer)
        {
            TW_UINT16 usCondition = TWCC_BUMMER;
            SScanSettings kSettings;
            const bool bRead =
                ReadSettingsAnswer(kAnswer, *pkClient, uiHelper, usCondition, kSettings);
            std::lock_guard<std::mutex> kGuard(spState->m_kLock);
            spState->m_iPendingSettings--;
            if (kAnswer.m_eEnd == SScanAnswer::TIMED_OUT)
            {
                // Its helper was ended: the device is as good as one that
                // could not be opened.
                spState->m_bOpenFailed = true;
                // With the failure recorded, SetOption and Scan return false from now on.
                spState->m_usOpenCondition = TWCC_NODS;
            }
            else
            {
                // A refused setting still tells the settings as they are now.
                if (bRead)
                    spState->m_kSettings = std::move(kSettings);
                // If 600 dpi is asked for and the device stays at 300, the settings above now say
                // 300 and this flag tells that the request was refused.
                if (!bRead || usCondition != TWCC_SUCCESS)
                    spState->m_bRefused = true;
            }
            spState->Tell();
        });
    // Answered tickets stay in the list as well; Close hands them all to Abandon.
    m_kAsked.push_back(kTicket);
}

bool CSaneSource::Scan()
{
    // An ended scan blocks the next one until DiscardScan, which also joins the old worker:
    // assigning a new thread over a joinable one would terminate the program.
    if (m_bClosed || m_spRead)
        return false;
    {
        std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
        if (m_spState->m_bOpenFailed)
            return false;
    }
    auto spRead = std::make_shared<SSaneRead>();
    spRead->m_kLimits = m_kLimits;
    spRead->m_spDevice = std::make_shared<CHelperScanDevice>(
        m_rkClient, m_uiHelper, m_kLimits.m_kIdleLimit, spRead->m_kProgress.m_bCancel);
    m_spRead = spRead;
    m_bTaken = false;
    std::shared_ptr<SState> spState = m_spState;
    // The worker gets shared pointers only, never the source, which lets Close leave it running.
    // Its callback does not use Tell, as a scan's end changes no settings.
    m_kWorker = std::thread(RunScan, spRead,
                            [spState]
                            {
                                std::lock_guard<std::mutex> kGuard(spState->m_kLock);
                                if (spState->m_kOnEvent)
                                    spState->m_kOnEvent();
                            });
    return true;
}

void CSaneSource::Cancel()
{
    // Has two meanings: during a scan it stops the scan and the source stays open; otherwise, even
    // with an ended scan not yet taken, it asks for the source to close.
    if (IsScanning())
    {
        // The worker tells the helper, which stops the read under way.
        m_spRead->m_kProgress.m_bCancel = true;
        // Comes after the flag is set, so that a read ended by it is already known as cancelled.
        // The scan is over only once HasEnded says so.
        m_spRead->m_spDevice->Interrupt();
        return;
    }
    m_bCloseRequested = true;
    std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
    if (m_spState->m_kOnEvent)
        m_spState->m_kOnEvent();
}

bool CSaneSource::IsScanning() const
{
    if (!m_spRead)
        return false;
    std::lock_guard<std::mutex> kGuard(m_spRead->m_kLock);
    return !m_spRead->m_bEnded;
}

int CSaneSource::GetProgress() const
{
    if (!m_spRead)
        return 0;
    int64_t lExpected = m_spRead->m_kProgress.m_lExpected;
    // -1 means that the size is not known, as when the scanner announced no number of lines.
    if (lExpected <= 0)
        return -1;
    // 250,000 bytes read of 1,000,000 give 25; anything beyond the expected size stays at 100.
    return (int)std::min<int64_t>(100, m_spRead->m_kProgress.m_lRead * 100 / lExpected);
}

bool CSaneSource::HasEnded() const
{
    if (!m_spRead)
        return false;
    std::lock_guard<std::mutex> kGuard(m_spRead->m_kLock);
    return m_spRead->m_bEnded;
}

bool CSaneSource::WasCancelled() const
{
    if (!m_spRead)
        return false;
    std::lock_guard<std::mutex> kGuard(m_spRead->m_kLock);
    return m_spRead->m_bEnded && m_spRead->m_bCancelled;
}

TW_UINT16 CSaneSource::GetEndCondition() const
{
    if (!m_spRead)
        return TWCC_SEQERROR;
    std::lock_guard<std::mutex> kGuard(m_spRead->m_kLock);
    return m_spRead->m_bEnded ? m_spRead->m_usCondition : (TW_UINT16)TWCC_SEQERROR;
}

bool CSaneSource::GetImageInfo(STwImageInfo& rkInfo) const
{
    if (!m_spRead)
        return false;
    std::lock_guard<std::mutex> kGuard(m_spRead->m_kLock);
    // Information from the first frame may be there earlier, but it is held back until the end,
    // when it no longer changes.
    if (!m_spRead->m_bEnded || !m_spRead->m_bHasInfo)
        return false;
    rkInfo = m_spRead->m_kInfo;
    return true;
}

TW_UINT16 CSaneSource::TakeBitmap(std::vector<uint8_t>& rkDib, TW_UINT16& rusCondition)
{
    rkDib.clear();
    if (!HasEnded() || m_bTaken)
    {
        rusCondition = TWCC_SEQERROR;
        return TWRC_FAILURE;
    }
    // Joined before the read's lock is taken. The worker has published its results by now and has
    // at most the callback left to run.
    if (m_kWorker.joinable())
        m_kWorker.join();
    // Set for a cancel or a failure too: a second call gives TWCC_SEQERROR whatever the first one
    // gave.
    m_bTaken = true;
    std::lock_guard<std::mutex> kGuard(m_spRead->m_kLock);
    rusCondition = m_spRead->m_usCondition;
    // Must come before the condition: a cancelled scan ends with TWCC_SUCCESS and would otherwise
    // be returned as a finished transfer with an empty bitmap.
    if (m_spRead->m_bCancelled)
        return TWRC_CANCEL;
    if (m_spRead->m_usCondition != TWCC_SUCCESS)
        return TWRC_FAILURE;
    rkDib.swap(m_spRead->m_kDib);
    return TWRC_XFERDONE;
}

void CSaneSource::DiscardScan()
{
    // Does nothing while a scan runs. A bitmap not taken yet is lost with the rest.
    if (!m_spRead || !HasEnded())
        return;
    if (m_kWorker.joinable())
        m_kWorker.join();
    m_spRead.reset();
}

bool CSaneSource::TakeCloseRequest()
{
    bool bRequested = m_bCloseRequested;
    m_bCloseRequested = false;
    return bRequested;
}

void CSaneSource::Close()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    {
        std::lock_guard<std::mutex> kGuard(m_spState->m_kLock);
        // The lock makes this final: a callback under way finishes first and none starts after. It
        // is released before the join below, because the worker's last step needs it.
        m_spState->m_kOnEvent = nullptr;
    }
    if (m_spRead)
    {
        std::shared_ptr<SSaneRead> spRead = m_spRead;
        spRead->m_kProgress.m_bCancel = true;
        spRead->m_spDevice->Interrupt();
        bool bEnded;
        {
            // A worker ends within the cancel's grace, the helper killed if
            // need be; the wait is only a bound.
            std::unique_lock<std::mutex> kGuard(spRead->m_kLock);
            // Returns at once for a scan that has already ended, since the condition is tested
            // before waiting.
            bEnded = spRead->m_kEnded.wait_for(kGuard, STOP_WAIT, [&] { return spRead->m_bEnded; });
        }
        // A thread object destroyed while joinable terminates the program, so the worker is either
        // joined or detached. A detached one keeps its SSaneRead alive through its own pointer.
        if (bEnded && m_kWorker.joinable())
            m_kWorker.join();
        else if (m_kWorker.joinable())
            m_kWorker.detach();
        m_spRead.reset();
    }
    // A backend stuck in the opening or a setting is given the retire
    // grace; the helper closes the device and, with nothing left to do, ends.
    for (const SScanTicket& kTicket : m_kAsked)
        m_rkClient.Abandon(kTicket, CScannerClient::RETIRE_GRACE);
    m_kAsked.clear();
    // No handler: nobody waits for this answer. It is sent before Retire, so that the helper still
    // gets the request to close the device.
    m_rkClient.Send(SCAN_CLOSE, {}, m_uiHelper, CHelperScanDevice::END_LIMIT, nullptr);
    m_rkClient.Retire(m_uiHelper);
}
