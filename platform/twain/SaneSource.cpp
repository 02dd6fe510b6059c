#include "platform/twain/SaneSource.h"

#include "platform/twain/SaneSession.h"
#include "platform/twain/ScanReader.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

// The shared state of one scan. The worker keeps it alive, so that a source
// that stops waiting for a stuck device can leave the device to it.
struct SSaneRead
{
    SANE_Handle m_pHandle = nullptr;
    int m_iDpi = 0;
    SScanLimits m_kLimits;
    SScanProgress m_kProgress;

    std::mutex m_kLock;
    std::condition_variable m_kEnded;
    bool m_bEnded = false;
    // The source gave up waiting: the worker closes the device itself.
    bool m_bOrphaned = false;
    std::function<void()> m_kOnEnd;

    TW_UINT16 m_usCondition = TWCC_SUCCESS;
    bool m_bCancelled = false;
    bool m_bHasInfo = false;
    STwImageInfo m_kInfo;
    std::vector<uint8_t> m_kDib;
};

namespace
{
// How long closing waits for a scan to stop, first by itself and then after
// cancelling under a read that hangs, before it leaves the device to its
// worker, so that the window is never held for long by a device that hangs.
constexpr auto STOP_WAIT = std::chrono::seconds(3);
// Backends read the device on a thread of their own, which sane_cancel (and
// the start of a scan's next frame) may kill wherever it is, even while it
// still allocates its buffer or frees it after the last byte; killed inside
// the allocator or the C library it leaves a lock held for ever. So the
// worker never ends a scan straight after a read: it stops reading, lets
// such a thread finish or run into the full pipe (where killing it is
// harmless) and only then goes on.
constexpr auto SETTLE_BEFORE_CANCEL = std::chrono::milliseconds(100);
// Resolutions offered from a range, where the scanner allows them.
constexpr int COMMON_DPI[] = {50, 75, 100, 150, 200, 240, 300, 400, 600, 1200, 2400, 4800};

TW_UINT16 ConditionOf(SANE_Status eStatus)
{
    switch (eStatus)
    {
    case SANE_STATUS_GOOD:
        return TWCC_SUCCESS;
    case SANE_STATUS_CANCELLED:
        return TWCC_DEVICECANCEL;
    case SANE_STATUS_DEVICE_BUSY:
        return TWCC_BUSY;
    case SANE_STATUS_INVAL:
        return TWCC_NODS;
    case SANE_STATUS_JAMMED:
        return TWCC_PAPERJAM;
    case SANE_STATUS_NO_DOCS:
        return TWCC_NOMEDIA;
    case SANE_STATUS_COVER_OPEN:
        return TWCC_COVEROPEN;
    case SANE_STATUS_IO_ERROR:
        return TWCC_IOERROR;
    case SANE_STATUS_NO_MEM:
        return TWCC_LOWMEMORY;
    case SANE_STATUS_ACCESS_DENIED:
        return TWCC_DENIED;
    default:
        return TWCC_BUMMER;
    }
}

bool IsUsable(const SANE_Option_Descriptor* pkDesc)
{
    return pkDesc && SANE_OPTION_IS_ACTIVE(pkDesc->cap) && SANE_OPTION_IS_SETTABLE(pkDesc->cap);
}

// The open device as the reading of a scan sees it. Every call but
// sane_read is made under the session's lock.
class CSaneScanDevice : public IScanDevice
{
public:
    CSaneScanDevice(SANE_Handle pHandle, CSaneSession& rkSession)
        : m_pHandle(pHandle), m_rkSession(rkSession)
    {
    }

    TW_UINT16 StartFrame(SScanFrame& rkFrame, bool& rbLast) override
    {
        if (m_bStarted)
            std::this_thread::sleep_for(SETTLE_BEFORE_CANCEL);
        m_bStarted = true;
        SANE_Parameters kParams{};
        {
            std::unique_lock<std::mutex> kCalls = m_rkSession.LockCalls();
            SANE_Status eStatus = sane_start(m_pHandle);
            if (eStatus == SANE_STATUS_GOOD)
                eStatus = sane_get_parameters(m_pHandle, &kParams);
            if (eStatus != SANE_STATUS_GOOD)
                return ConditionOf(eStatus);
        }
        rkFrame.m_iFormat = (int)kParams.format;
        rkFrame.m_iBytesPerLine = kParams.bytes_per_line;
        rkFrame.m_iPixelsPerLine = kParams.pixels_per_line;
        rkFrame.m_iLines = kParams.lines;
        rkFrame.m_iDepth = kParams.depth;
        rbLast = kParams.last_frame != SANE_FALSE;
        return TWCC_SUCCESS;
    }

    ERead Read(uint8_t* pucBuffer, size_t uiMax, size_t& ruiLength,
               TW_UINT16& rusCondition) override
    {
        SANE_Int iLength = 0;
        const SANE_Status eStatus =
            sane_read(m_pHandle, pucBuffer, (SANE_Int)std::min<size_t>(uiMax, INT32_MAX), &iLength);
        if (eStatus == SANE_STATUS_EOF)
            return READ_END;
        if (eStatus != SANE_STATUS_GOOD || iLength < 0)
        {
            rusCondition =
                eStatus != SANE_STATUS_GOOD ? ConditionOf(eStatus) : (TW_UINT16)TWCC_BADFRAME;
            return READ_FAILED;
        }
        ruiLength = (size_t)iLength;
        return READ_DATA;
    }

private:
    SANE_Handle m_pHandle;
    CSaneSession& m_rkSession;
    bool m_bStarted = false;
};

// The scan itself, on its worker: every frame until the last one, then the
// conversion into a bitmap.
void RunScan(std::shared_ptr<SSaneRead> spRead)
{
    SSaneRead& rkRead = *spRead;
    CSaneSession* pkSession = CSaneSession::Get();
    std::vector<SScanFrame> kFrames;
    CSaneScanDevice kDevice(rkRead.m_pHandle, *pkSession);
    TW_UINT16 usCondition =
        ReadScanFrames(kDevice, rkRead.m_kLimits, rkRead.m_kProgress, kFrames,
                       [&rkRead](const SScanFrame& kFirst)
                       {
                           std::vector<SScanFrame> kOne(1, kFirst);
                           std::lock_guard<std::mutex> kGuard(rkRead.m_kLock);
                           DescribeScanFrames(kOne, rkRead.m_iDpi, rkRead.m_kInfo);
                           rkRead.m_bHasInfo = true;
                       });
    std::this_thread::sleep_for(SETTLE_BEFORE_CANCEL);
    {
        std::unique_lock<std::mutex> kCalls = pkSession->LockCalls();
        sane_cancel(rkRead.m_pHandle);
    }
    bool bCancelled = rkRead.m_kProgress.m_bCancel;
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
            DescribeScanFrames(kFrames, rkRead.m_iDpi, rkRead.m_kInfo);
        }
    }
    kFrames.clear();

    std::function<void()> kOnEnd;
    bool bOrphaned;
    {
        std::lock_guard<std::mutex> kGuard(rkRead.m_kLock);
        rkRead.m_usCondition = usCondition;
        rkRead.m_bCancelled = bCancelled;
        rkRead.m_kDib = std::move(kDib);
        rkRead.m_bEnded = true;
        bOrphaned = rkRead.m_bOrphaned;
        kOnEnd = rkRead.m_kOnEnd;
        rkRead.m_kEnded.notify_all();
    }
    if (bOrphaned)
    {
        std::unique_lock<std::mutex> kCalls = pkSession->LockCalls();
        sane_close(rkRead.m_pHandle);
        rkRead.m_pHandle = nullptr;
    }
    else if (kOnEnd)
        kOnEnd(); // the source joins this thread before it goes
}
} // namespace

std::unique_ptr<CSaneSource> CSaneSource::Open(const SScanDevice& kDevice,
                                               std::function<void()> kOnEvent,
                                               const SScanLimits& kLimits, TW_UINT16& rusCondition)
{
    CSaneSession* pkSession = CSaneSession::Get();
    if (!pkSession)
    {
        rusCondition = TWCC_NODS;
        return nullptr;
    }
    SANE_Handle pHandle = nullptr;
    SANE_Status eStatus;
    {
        std::unique_lock<std::mutex> kCalls = pkSession->LockCalls();
        eStatus = sane_open(kDevice.m_kName.c_str(), &pHandle);
    }
    if (eStatus != SANE_STATUS_GOOD || !pHandle)
    {
        rusCondition = eStatus == SANE_STATUS_GOOD ? (TW_UINT16)TWCC_NODS : ConditionOf(eStatus);
        return nullptr;
    }
    std::unique_ptr<CSaneSource> spSource(new CSaneSource());
    spSource->m_pHandle = pHandle;
    spSource->m_kDevice = kDevice;
    spSource->m_kOnEvent = std::move(kOnEvent);
    spSource->m_kLimits = kLimits;
    rusCondition = TWCC_SUCCESS;
    return spSource;
}

CSaneSource::~CSaneSource()
{
    Close();
}

std::string CSaneSource::GetDeviceLabel() const
{
    std::string kLabel = m_kDevice.m_kVendor;
    if (!m_kDevice.m_kModel.empty())
        kLabel += (kLabel.empty() ? "" : " ") + m_kDevice.m_kModel;
    return kLabel.empty() ? m_kDevice.m_kName : kLabel;
}

int CSaneSource::FindOption(const char* pcName) const
{
    if (!m_pHandle)
        return -1;
    // Option 0 holds the number of options.
    SANE_Int iCount = 0;
    if (sane_control_option(m_pHandle, 0, SANE_ACTION_GET_VALUE, &iCount, nullptr) !=
        SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < iCount; i++)
    {
        const SANE_Option_Descriptor* pkDesc = sane_get_option_descriptor(m_pHandle, i);
        if (pkDesc && pkDesc->name && strcmp(pkDesc->name, pcName) == 0)
            return i;
    }
    return -1;
}

std::vector<std::string> CSaneSource::GetModes() const
{
    if (IsScanning())
        return m_kScanModes;
    std::vector<std::string> kModes;
    std::unique_lock<std::mutex> kCalls = CSaneSession::Get()->LockCalls();
    int iOption = FindOption(SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* pkDesc =
        iOption > 0 ? sane_get_option_descriptor(m_pHandle, iOption) : nullptr;
    if (!IsUsable(pkDesc) || pkDesc->type != SANE_TYPE_STRING ||
        pkDesc->constraint_type != SANE_CONSTRAINT_STRING_LIST || !pkDesc->constraint.string_list)
        return kModes;
    for (const SANE_String_Const* ppc = pkDesc->constraint.string_list; *ppc; ppc++)
        kModes.push_back(*ppc);
    return kModes;
}

std::string CSaneSource::GetMode() const
{
    if (IsScanning())
        return m_kScanMode;
    std::unique_lock<std::mutex> kCalls = CSaneSession::Get()->LockCalls();
    int iOption = FindOption(SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* pkDesc =
        iOption > 0 ? sane_get_option_descriptor(m_pHandle, iOption) : nullptr;
    if (!pkDesc || !SANE_OPTION_IS_ACTIVE(pkDesc->cap) || pkDesc->type != SANE_TYPE_STRING ||
        pkDesc->size <= 0)
        return std::string();
    std::vector<char> kValue((size_t)pkDesc->size + 1, 0);
    if (sane_control_option(m_pHandle, iOption, SANE_ACTION_GET_VALUE, kValue.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return std::string();
    return std::string(kValue.data());
}

bool CSaneSource::SetMode(const std::string& kMode)
{
    std::vector<std::string> kModes = GetModes();
    if (std::find(kModes.begin(), kModes.end(), kMode) == kModes.end())
        return false;
    return SetOption(SANE_NAME_SCAN_MODE, kMode);
}

bool CSaneSource::GetWordValue(int iOption, int& riValue, bool& rbFixed) const
{
    const SANE_Option_Descriptor* pkDesc = sane_get_option_descriptor(m_pHandle, iOption);
    if (!pkDesc || !SANE_OPTION_IS_ACTIVE(pkDesc->cap) ||
        (pkDesc->type != SANE_TYPE_INT && pkDesc->type != SANE_TYPE_FIXED) ||
        pkDesc->size != (SANE_Int)sizeof(SANE_Word))
        return false;
    SANE_Word iWord = 0;
    if (sane_control_option(m_pHandle, iOption, SANE_ACTION_GET_VALUE, &iWord, nullptr) !=
        SANE_STATUS_GOOD)
        return false;
    rbFixed = pkDesc->type == SANE_TYPE_FIXED;
    riValue = rbFixed ? (int)std::lround(SANE_UNFIX(iWord)) : iWord;
    return true;
}

std::vector<int> CSaneSource::GetResolutions() const
{
    if (IsScanning())
        return m_kScanResolutions;
    std::vector<int> kDpi;
    std::unique_lock<std::mutex> kCalls = CSaneSession::Get()->LockCalls();
    int iOption = FindOption(SANE_NAME_SCAN_RESOLUTION);
    const SANE_Option_Descriptor* pkDesc =
        iOption > 0 ? sane_get_option_descriptor(m_pHandle, iOption) : nullptr;
    if (!IsUsable(pkDesc) || (pkDesc->type != SANE_TYPE_INT && pkDesc->type != SANE_TYPE_FIXED))
        return kDpi;
    bool bFixed = pkDesc->type == SANE_TYPE_FIXED;
    auto ToDpi = [bFixed](SANE_Word w) { return bFixed ? SANE_UNFIX(w) : (double)w; };
    if (pkDesc->constraint_type == SANE_CONSTRAINT_WORD_LIST && pkDesc->constraint.word_list)
    {
        // The first word is the length of the list.
        const SANE_Word* piList = pkDesc->constraint.word_list;
        for (SANE_Word i = 1; i <= piList[0]; i++)
        {
            double dDpi = ToDpi(piList[i]);
            if (dDpi >= 1 && dDpi == std::floor(dDpi))
                kDpi.push_back((int)dDpi);
        }
    }
    else if (pkDesc->constraint_type == SANE_CONSTRAINT_RANGE && pkDesc->constraint.range)
    {
        double dMin = ToDpi(pkDesc->constraint.range->min);
        double dMax = ToDpi(pkDesc->constraint.range->max);
        double dQuant = ToDpi(pkDesc->constraint.range->quant);
        for (int iDpi : COMMON_DPI)
        {
            if (iDpi < dMin || iDpi > dMax)
                continue;
            double dSteps = dQuant > 0 ? (iDpi - dMin) / dQuant : 0;
            if (dQuant > 0 && std::fabs(dSteps - std::round(dSteps)) > 1e-6)
                continue;
            kDpi.push_back(iDpi);
        }
        if (kDpi.empty() && dMin >= 1)
            kDpi.push_back((int)std::ceil(dMin));
    }
    else
    {
        int iValue = 0;
        bool bIsFixed = false;
        if (GetWordValue(iOption, iValue, bIsFixed) && iValue > 0)
            kDpi.push_back(iValue);
    }
    std::sort(kDpi.begin(), kDpi.end());
    kDpi.erase(std::unique(kDpi.begin(), kDpi.end()), kDpi.end());
    return kDpi;
}

int CSaneSource::GetResolution() const
{
    if (IsScanning())
        return m_iScanResolution;
    std::unique_lock<std::mutex> kCalls = CSaneSession::Get()->LockCalls();
    int iOption = FindOption(SANE_NAME_SCAN_RESOLUTION);
    int iValue = 0;
    bool bFixed = false;
    if (iOption <= 0 || !GetWordValue(iOption, iValue, bFixed))
        return 0;
    return iValue;
}

bool CSaneSource::SetResolution(int iDpi)
{
    std::vector<int> kDpi = GetResolutions();
    if (std::find(kDpi.begin(), kDpi.end(), iDpi) == kDpi.end())
        return false;
    return SetOption(SANE_NAME_SCAN_RESOLUTION, std::to_string(iDpi));
}

bool CSaneSource::SetOption(const std::string& kName, const std::string& kValue)
{
    if (!m_pHandle || IsScanning())
        return false;
    std::unique_lock<std::mutex> kCalls = CSaneSession::Get()->LockCalls();
    int iOption = FindOption(kName.c_str());
    const SANE_Option_Descriptor* pkDesc =
        iOption > 0 ? sane_get_option_descriptor(m_pHandle, iOption) : nullptr;
    if (!IsUsable(pkDesc))
        return false;
    SANE_Status eStatus = SANE_STATUS_INVAL;
    const char* pcText = kValue.c_str();
    char* pcEnd = nullptr;
    switch (pkDesc->type)
    {
    case SANE_TYPE_BOOL:
    {
        SANE_Bool bValue;
        if (kValue == "true" || kValue == "yes" || kValue == "1")
            bValue = SANE_TRUE;
        else if (kValue == "false" || kValue == "no" || kValue == "0")
            bValue = SANE_FALSE;
        else
            return false;
        eStatus = sane_control_option(m_pHandle, iOption, SANE_ACTION_SET_VALUE, &bValue, nullptr);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED:
    {
        if (pkDesc->size != (SANE_Int)sizeof(SANE_Word))
            return false;
        // A fixed-point word holds up to 32767.99; an int a 32-bit value.
        double dValue = strtod(pcText, &pcEnd);
        double dLimit = pkDesc->type == SANE_TYPE_FIXED ? 32767.0 : 2147483647.0;
        if (kValue.empty() || *pcEnd || !std::isfinite(dValue) || std::fabs(dValue) > dLimit)
            return false;
        SANE_Word iWord;
        if (pkDesc->type == SANE_TYPE_INT)
        {
            if (dValue != std::floor(dValue))
                return false;
            iWord = (SANE_Word)dValue;
        }
        else
            iWord = SANE_FIX(dValue);
        eStatus = sane_control_option(m_pHandle, iOption, SANE_ACTION_SET_VALUE, &iWord, nullptr);
        break;
    }
    case SANE_TYPE_STRING:
    {
        if (pkDesc->size <= 0 || kValue.size() >= (size_t)pkDesc->size)
            return false;
        std::vector<char> kBuffer((size_t)pkDesc->size, 0);
        memcpy(kBuffer.data(), kValue.data(), kValue.size());
        eStatus =
            sane_control_option(m_pHandle, iOption, SANE_ACTION_SET_VALUE, kBuffer.data(), nullptr);
        break;
    }
    default:
        return false;
    }
    return eStatus == SANE_STATUS_GOOD;
}

bool CSaneSource::Scan()
{
    if (!m_pHandle || m_spRead)
        return false;
    // The device's options may not be read while it scans: the dialog sees
    // these copies meanwhile.
    m_kScanModes = GetModes();
    m_kScanMode = GetMode();
    m_kScanResolutions = GetResolutions();
    m_iScanResolution = GetResolution();
    int iDpi = m_iScanResolution;
    auto spRead = std::make_shared<SSaneRead>();
    spRead->m_pHandle = m_pHandle;
    spRead->m_iDpi = iDpi;
    spRead->m_kLimits = m_kLimits;
    spRead->m_kOnEnd = m_kOnEvent;
    m_spRead = spRead;
    m_bTaken = false;
    m_kWorker = std::thread(RunScan, spRead);
    return true;
}

void CSaneSource::Cancel()
{
    if (IsScanning())
    {
        // The worker stops after the read under way and cancels the scan.
        m_spRead->m_kProgress.m_bCancel = true;
        return;
    }
    m_bCloseRequested = true;
    if (m_kOnEvent)
        m_kOnEvent();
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
    if (lExpected <= 0)
        return -1;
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
    if (m_kWorker.joinable())
        m_kWorker.join();
    m_bTaken = true;
    std::lock_guard<std::mutex> kGuard(m_spRead->m_kLock);
    rusCondition = m_spRead->m_usCondition;
    if (m_spRead->m_bCancelled)
        return TWRC_CANCEL;
    if (m_spRead->m_usCondition != TWCC_SUCCESS)
        return TWRC_FAILURE;
    rkDib.swap(m_spRead->m_kDib);
    return TWRC_XFERDONE;
}

void CSaneSource::DiscardScan()
{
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
    if (!m_pHandle)
        return;
    if (m_spRead)
    {
        std::shared_ptr<SSaneRead> spRead = m_spRead;
        std::unique_lock<std::mutex> kGuard(spRead->m_kLock);
        // Nobody is told of the end any more.
        spRead->m_kOnEnd = nullptr;
        if (!spRead->m_bEnded)
        {
            spRead->m_kProgress.m_bCancel = true;
            spRead->m_kEnded.wait_for(kGuard, STOP_WAIT, [&] { return spRead->m_bEnded; });
        }
        if (!spRead->m_bEnded)
        {
            // A read that does not come back: cancel under it (allowed from
            // any thread) and give it a last chance.
            sane_cancel(m_pHandle);
            spRead->m_kEnded.wait_for(kGuard, STOP_WAIT, [&] { return spRead->m_bEnded; });
        }
        if (!spRead->m_bEnded)
        {
            // The device does not stop: its worker closes it when it does.
            spRead->m_bOrphaned = true;
            kGuard.unlock();
            m_kWorker.detach();
            m_spRead.reset();
            m_pHandle = nullptr;
            return;
        }
        kGuard.unlock();
        if (m_kWorker.joinable())
            m_kWorker.join();
        m_spRead.reset();
    }
    std::unique_lock<std::mutex> kCalls = CSaneSession::Get()->LockCalls();
    sane_close(m_pHandle);
    m_pHandle = nullptr;
}
