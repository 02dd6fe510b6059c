/*
 * Drives one open SANE handle: it finds options by name, turns their constraints into choices,
 * sets them from text, and runs a scan frame by frame. A scan is StartFrame, then Read until the
 * frame ends, both again for a further frame, and EndScan last. The worker makes these calls while
 * CancelFromListener comes from another thread; the two meet in m_bInCall and m_bCancelAsked,
 * guarded by m_kCallLock. That lock is free during sane_start and sane_read, so a cancel can get
 * in while one of them blocks.
 */
#include "platform/twain/helper/SaneDevice.h"

#include "platform/twain/helper/SaneStatus.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
// Resolutions offered from a range, where the scanner allows them.
constexpr int COMMON_DPI[] = {50, 75, 100, 150, 200, 240, 300, 400, 600, 1200, 2400, 4800};

bool IsUsable(const SANE_Option_Descriptor* pkDesc)
{
    return pkDesc && SANE_OPTION_IS_ACTIVE(pkDesc->cap) && SANE_OPTION_IS_SETTABLE(pkDesc->cap);
}
} // namespace

std::unique_ptr<CSaneDevice> CSaneDevice::Open(const std::string& kName, TW_UINT16& rusCondition)
{
    SANE_Handle pHandle = nullptr;
    const SANE_Status eStatus = sane_open(kName.c_str(), &pHandle);
    if (eStatus != SANE_STATUS_GOOD || !pHandle)
    {
        rusCondition =
            eStatus == SANE_STATUS_GOOD ? (TW_UINT16)TWCC_NODS : ConditionOfSaneOpenStatus(eStatus);
        return nullptr;
    }
    rusCondition = TWCC_SUCCESS;
    return std::unique_ptr<CSaneDevice>(new CSaneDevice(pHandle));
}

CSaneDevice::~CSaneDevice()
{
    // EndScan still needs the handle, so it comes before sane_close. A scan whose sane_start
    // failed also counts as running here.
    if (m_bScanning)
        EndScan();
    sane_close(m_pHandle);
}

// Gives the index of the option with this name, or -1 when the count cannot be read or nothing
// matches. Index 0 is never a match, so callers test for an index above 0.
int CSaneDevice::FindOption(const char* pcName) const
{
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

// Empty when the mode cannot be set or has no list of strings; GetMode may still report one then,
// as it asks only for an active option.
std::vector<std::string> CSaneDevice::GetModes() const
{
    std::vector<std::string> kModes;
    const int iOption = FindOption(SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* pkDesc =
        iOption > 0 ? sane_get_option_descriptor(m_pHandle, iOption) : nullptr;
    if (!IsUsable(pkDesc) || pkDesc->type != SANE_TYPE_STRING ||
        pkDesc->constraint_type != SANE_CONSTRAINT_STRING_LIST || !pkDesc->constraint.string_list)
        return kModes;
    // Only what an answer may hold; a longer name could not be chosen.
    for (const SANE_String_Const* ppc = pkDesc->constraint.string_list;
         *ppc && kModes.size() < SCAN_MAX_CHOICES; ppc++)
        if (**ppc && strlen(*ppc) <= SCAN_MAX_MODE_TEXT)
            kModes.push_back(*ppc);
    return kModes;
}

std::string CSaneDevice::GetMode() const
{
    const int iOption = FindOption(SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* pkDesc =
        iOption > 0 ? sane_get_option_descriptor(m_pHandle, iOption) : nullptr;
    if (!pkDesc || !SANE_OPTION_IS_ACTIVE(pkDesc->cap) || pkDesc->type != SANE_TYPE_STRING ||
        pkDesc->size <= 0)
        return std::string();
    // The extra zero byte ends the text even when the backend fills the option's whole size: 10
    // bytes get a buffer of 11.
    std::vector<char> kValue((size_t)pkDesc->size + 1, 0);
    if (sane_control_option(m_pHandle, iOption, SANE_ACTION_GET_VALUE, kValue.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return std::string();
    std::string kMode(kValue.data());
    return kMode.size() <= SCAN_MAX_MODE_TEXT ? kMode : std::string();
}

bool CSaneDevice::GetWordValue(int iOption, int& riValue) const
{
    const SANE_Option_Descriptor* pkDesc = sane_get_option_descriptor(m_pHandle, iOption);
    // SANE writes as many bytes as the option's size, and iWord has room for one word, so an
    // option holding an array must be turned away before the call.
    if (!pkDesc || !SANE_OPTION_IS_ACTIVE(pkDesc->cap) ||
        (pkDesc->type != SANE_TYPE_INT && pkDesc->type != SANE_TYPE_FIXED) ||
        pkDesc->size != (SANE_Int)sizeof(SANE_Word))
        return false;
    SANE_Word iWord = 0;
    if (sane_control_option(m_pHandle, iOption, SANE_ACTION_GET_VALUE, &iWord, nullptr) !=
        SANE_STATUS_GOOD)
        return false;
    riValue = pkDesc->type == SANE_TYPE_FIXED ? (int)std::lround(SANE_UNFIX(iWord)) : iWord;
    return true;
}

std::vector<int> CSaneDevice::GetResolutions() const
{
    std::vector<int> kDpi;
    const int iOption = FindOption(SANE_NAME_SCAN_RESOLUTION);
    const SANE_Option_Descriptor* pkDesc =
        iOption > 0 ? sane_get_option_descriptor(m_pHandle, iOption) : nullptr;
    if (!IsUsable(pkDesc) || (pkDesc->type != SANE_TYPE_INT && pkDesc->type != SANE_TYPE_FIXED))
        return kDpi;
    const bool bFixed = pkDesc->type == SANE_TYPE_FIXED;
    auto ToDpi = [bFixed](SANE_Word w) { return bFixed ? SANE_UNFIX(w) : (double)w; };
    if (pkDesc->constraint_type == SANE_CONSTRAINT_WORD_LIST && pkDesc->constraint.word_list)
    {
        // The first word is the length of the list.
        const SANE_Word* piList = pkDesc->constraint.word_list;
        for (SANE_Word i = 1; i <= piList[0]; i++)
        {
            const double dDpi = ToDpi(piList[i]);
            if (dDpi >= 1 && dDpi <= SCAN_MAX_DPI && dDpi == std::floor(dDpi))
                kDpi.push_back((int)dDpi);
        }
    }
    else if (pkDesc->constraint_type == SANE_CONSTRAINT_RANGE && pkDesc->constraint.range)
    {
        const double dMin = ToDpi(pkDesc->constraint.range->min);
        const double dMax = ToDpi(pkDesc->constraint.range->max);
        const double dQuant = ToDpi(pkDesc->constraint.range->quant);
        for (int iDpi : COMMON_DPI)
        {
            if (iDpi < dMin || iDpi > dMax)
                continue;
            // A common value is offered only when it lies a whole number of steps above the
            // minimum. From 50 in steps of 50, 100 is 1 step and stays, while 75 is 0.5 and 240 is
            // 3.8, so both go. The tolerance absorbs rounding in the division; a step of 0 puts no
            // limit on values within the range.
            const double dSteps = dQuant > 0 ? (iDpi - dMin) / dQuant : 0;
            if (dQuant > 0 && std::fabs(dSteps - std::round(dSteps)) > 1e-6)
                continue;
            kDpi.push_back(iDpi);
        }
        // A range that holds none of the common values still yields one choice, its minimum: 110
        // to 140 offers 110.
        if (kDpi.empty() && dMin >= 1 && dMin <= SCAN_MAX_DPI)
            kDpi.push_back((int)std::ceil(dMin));
    }
    else
    {
        int iValue = 0;
        if (GetWordValue(iOption, iValue) && iValue > 0 && iValue <= SCAN_MAX_DPI)
            kDpi.push_back(iValue);
    }
    // unique drops only equal neighbours, so the sort must come first. A list that is too long
    // then loses its highest values.
    std::sort(kDpi.begin(), kDpi.end());
    kDpi.erase(std::unique(kDpi.begin(), kDpi.end()), kDpi.end());
    if (kDpi.size() > SCAN_MAX_CHOICES)
        kDpi.resize(SCAN_MAX_CHOICES);
    return kDpi;
}

int CSaneDevice::GetResolution() const
{
    const int iOption = FindOption(SANE_NAME_SCAN_RESOLUTION);
    int iValue = 0;
    if (iOption <= 0 || !GetWordValue(iOption, iValue) || iValue < 0 || iValue > SCAN_MAX_DPI)
        return 0;
    return iValue;
}

SScanSettings CSaneDevice::GetSettings() const
{
    SScanSettings kSettings;
    kSettings.m_kModes = GetModes();
    kSettings.m_kMode = GetMode();
    kSettings.m_kResolutions = GetResolutions();
    kSettings.m_iResolution = GetResolution();
    return kSettings;
}

TW_UINT16 CSaneDevice::SetOption(const std::string& kName, const std::string& kValue)
{
    // Options stay fixed until EndScan, so the resolution read at the first frame can be reported
    // for the later ones too.
    if (m_bScanning)
        return TWCC_SEQERROR;
    const int iOption = FindOption(kName.c_str());
    const SANE_Option_Descriptor* pkDesc =
        iOption > 0 ? sane_get_option_descriptor(m_pHandle, iOption) : nullptr;
    if (!IsUsable(pkDesc))
        return TWCC_BADVALUE;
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
            return TWCC_BADVALUE;
        eStatus = sane_control_option(m_pHandle, iOption, SANE_ACTION_SET_VALUE, &bValue, nullptr);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED:
    {
        if (pkDesc->size != (SANE_Int)sizeof(SANE_Word))
            return TWCC_BADVALUE;
        // A fixed-point word holds up to 32767.99; an int a 32-bit value.
        const double dValue = strtod(pcText, &pcEnd);
        // The limit is checked before the conversion, since casting a double too large for an int
        // is undefined. For fixed point, 32767 times 65536 is 2147418112, which still fits 32
        // bits. Text left over at pcEnd refuses the value: "300dpi" stops at the d.
        const double dLimit = pkDesc->type == SANE_TYPE_FIXED ? 32767.0 : 2147483647.0;
        if (kValue.empty() || *pcEnd || !std::isfinite(dValue) || std::fabs(dValue) > dLimit)
            return TWCC_BADVALUE;
        SANE_Word iWord;
        if (pkDesc->type == SANE_TYPE_INT)
        {
            if (dValue != std::floor(dValue))
                return TWCC_BADVALUE;
            iWord = (SANE_Word)dValue;
        }
        else
            iWord = SANE_FIX(dValue);
        eStatus = sane_control_option(m_pHandle, iOption, SANE_ACTION_SET_VALUE, &iWord, nullptr);
        break;
    }
    case SANE_TYPE_STRING:
    {
        // The text must leave room for its closing zero: a size of 6 takes "Color" but not
        // "Colour". The buffer has the option's full size because the backend may use all of it.
        if (pkDesc->size <= 0 || kValue.size() >= (size_t)pkDesc->size)
            return TWCC_BADVALUE;
        std::vector<char> kBuffer((size_t)pkDesc->size, 0);
        memcpy(kBuffer.data(), kValue.data(), kValue.size());
        eStatus =
            sane_control_option(m_pHandle, iOption, SANE_ACTION_SET_VALUE, kBuffer.data(), nullptr);
        break;
    }
    default:
        return TWCC_BADVALUE;
    }
    return eStatus == SANE_STATUS_GOOD ? (TW_UINT16)TWCC_SUCCESS : (TW_UINT16)TWCC_BADVALUE;
}

void CSaneDevice::EnterCall()
{
    std::lock_guard<std::mutex> kGuard(m_kCallLock);
    m_bInCall = true;
}

// Wakes a cancel that waits for this call. Taking the lock also holds the worker here while the
// listener is inside sane_cancel, so no new SANE call starts under it.
void CSaneDevice::LeaveCall()
{
    std::lock_guard<std::mutex> kGuard(m_kCallLock);
    m_bInCall = false;
    m_kCallDone.notify_all();
}

TW_UINT16 CSaneDevice::StartFrame(SScanFrameStart& rkStart)
{
    if (m_bScanning)
        std::this_thread::sleep_for(SETTLE_BEFORE_CANCEL);
    else
        m_iScanDpi = GetResolution(); // the options cannot be read once the scan runs
    {
        // The cancel flag is tested and the call marked in one hold of the lock. Were they apart,
        // a cancel could fall between them, find no call to wait for, and leave sane_start to run.
        std::lock_guard<std::mutex> kGuard(m_kCallLock);
        if (m_bCancelAsked)
            return TWCC_DEVICECANCEL;
        m_bInCall = true;
    }
    // Set before sane_start, so that EndScan sends sane_cancel even when the start fails.
    m_bScanning = true;
    SANE_Parameters kParams{};
    SANE_Status eStatus = sane_start(m_pHandle);
    if (eStatus == SANE_STATUS_GOOD)
        eStatus = sane_get_parameters(m_pHandle, &kParams);
    LeaveCall();
    if (eStatus != SANE_STATUS_GOOD)
        return ConditionOfSaneStatus(eStatus);
    SScanFrame& rkFrame = rkStart.m_kFrame;
    rkFrame.m_iFormat = (int)kParams.format;
    rkFrame.m_iBytesPerLine = kParams.bytes_per_line;
    rkFrame.m_iPixelsPerLine = kParams.pixels_per_line;
    rkFrame.m_iLines = kParams.lines;
    rkFrame.m_iDepth = kParams.depth;
    rkStart.m_bLast = kParams.last_frame != SANE_FALSE;
    rkStart.m_iDpi = m_iScanDpi;
    return TWCC_SUCCESS;
}

// The end of a frame gives READ_END and leaves rusCondition as it was. A good status with no bytes
// is READ_DATA of length 0, not an end.
IScanDevice::ERead CSaneDevice::Read(uint8_t* pucBuffer, size_t uiMax, size_t& ruiLength,
                                     TW_UINT16& rusCondition)
{
    ruiLength = 0;
    if (!m_bScanning)
    {
        rusCondition = TWCC_SEQERROR;
        return IScanDevice::READ_FAILED;
    }
    {
        // A cancel that came before this read: it is not started at all.
        std::lock_guard<std::mutex> kGuard(m_kCallLock);
        if (m_bCancelAsked)
        {
            rusCondition = TWCC_DEVICECANCEL;
            return IScanDevice::READ_FAILED;
        }
        m_bInCall = true;
    }
    SANE_Int iLength = 0;
    const SANE_Status eStatus =
        sane_read(m_pHandle, pucBuffer, (SANE_Int)std::min<size_t>(uiMax, INT32_MAX), &iLength);
    LeaveCall();
    if (eStatus == SANE_STATUS_EOF)
        return IScanDevice::READ_END;
    // A reported length beyond the buffer becomes TWCC_BADFRAME, so the caller is never told of
    // more bytes than it gave room for.
    if (eStatus != SANE_STATUS_GOOD || iLength < 0 || (size_t)iLength > uiMax)
    {
        rusCondition =
            eStatus != SANE_STATUS_GOOD ? ConditionOfSaneStatus(eStatus) : (TW_UINT16)TWCC_BADFRAME;
        return IScanDevice::READ_FAILED;
    }
    ruiLength = (size_t)iLength;
    return IScanDevice::READ_DATA;
}

void CSaneDevice::EndScan()
{
    if (m_bScanning)
    {
        std::this_thread::sleep_for(SETTLE_BEFORE_CANCEL);
        sane_cancel(m_pHandle);
        m_bScanning = false;
    }
    // A cancel is told only while the scan runs, and before its end.
    std::lock_guard<std::mutex> kGuard(m_kCallLock);
    // A flag left set would make the next scan's StartFrame answer TWCC_DEVICECANCEL at once.
    m_bCancelAsked = false;
}

// The flag stops the next StartFrame or Read; the wait is for a call already under way. If that
// returns after 30 ms, or none is running, sane_cancel is left to EndScan. After 100 ms wait_for
// comes back holding the lock, so sane_cancel runs while LeaveCall is kept waiting and the worker
// cannot go on to close the handle.
void CSaneDevice::CancelFromListener()
{
    std::unique_lock<std::mutex> kGuard(m_kCallLock);
    m_bCancelAsked = true;
    if (!m_kCallDone.wait_for(kGuard, CANCEL_SETTLE, [this] { return !m_bInCall; }))
        sane_cancel(m_pHandle);
}
