/*
 * Encodes and decodes the payloads of requests and answers in pairs of functions. The bytes carry
 * no field names, so both halves of a pair must keep the same fields in the same order. The
 * answers carry a condition, which decoding passes through ScanConditionFromHelper. Decoders
 * demand that the payload is used up exactly, and those for devices, settings and frames fill a
 * local result that is handed over only when everything was accepted. The condition may already be
 * written when a decoder answers false, so it counts only with true.
 */
#include "platform/twain/ScanReplies.h"

#include "platform/twain/ScanMessage.h"
#include "platform/twain/ScanPayload.h"

// The fullest device list (its condition, its count, then four texts of a
// length word and their bytes for each device) is one message.
static_assert(2 + 4 + (size_t)SCAN_MAX_DEVICES * 4 * (4 + SCAN_MAX_TEXT) <= SCAN_MAX_PAYLOAD);

namespace
{
// Keeps the raw number local, so callers see only a condition from the accepted list. When the
// payload is too short, rusCondition stays as it was.
bool GetCondition(CScanPayloadReader& rkReader, TW_UINT16& rusCondition)
{
    uint16_t usCondition = 0;
    if (!rkReader.GetU16(usCondition))
        return false;
    rusCondition = ScanConditionFromHelper(usCondition);
    return true;
}
} // namespace

TW_UINT16 ScanConditionFromHelper(uint32_t uiCondition)
{
    // Conditions not listed, such as TWCC_BADFRAME or TWCC_NODATA, which the reading of frames
    // gives itself, become TWCC_BUMMER. The number is compared at its full 32 bits before the
    // cast, so a large one cannot be cut down to a listed value. A new condition for the helper
    // must be added here to get through.
    switch (uiCondition)
    {
    case TWCC_SUCCESS:
    case TWCC_BUMMER:
    case TWCC_LOWMEMORY:
    case TWCC_NODS:
    case TWCC_SEQERROR:
    case TWCC_BADVALUE:
    case TWCC_BUSY:
    case TWCC_DENIED:
    case TWCC_PAPERJAM:
    case TWCC_NOMEDIA:
    case TWCC_COVEROPEN:
    case TWCC_IOERROR:
    case TWCC_DEVICECANCEL:
        return (TW_UINT16)uiCondition;
    default:
        return TWCC_BUMMER;
    }
}

std::vector<uint8_t> EncodeScanOpen(const std::string& kName)
{
    CScanPayloadWriter kWriter;
    kWriter.PutText(kName);
    return kWriter.Take();
}

bool DecodeScanOpen(const std::vector<uint8_t>& kPayload, std::string& rkName)
{
    CScanPayloadReader kReader(kPayload);
    // The result need not be tested: a failed read keeps IsComplete false. rkName may still be
    // changed when the answer is false, for instance when bytes follow the name.
    kReader.GetText(rkName, SCAN_MAX_TEXT);
    return kReader.IsComplete() && !rkName.empty();
}

std::vector<uint8_t> EncodeScanSetOption(const std::string& kName, const std::string& kValue)
{
    CScanPayloadWriter kWriter;
    kWriter.PutText(kName);
    kWriter.PutText(kValue);
    return kWriter.Take();
}

bool DecodeScanSetOption(const std::vector<uint8_t>& kPayload, std::string& rkName,
                         std::string& rkValue)
{
    CScanPayloadReader kReader(kPayload);
    kReader.GetText(rkName, SCAN_MAX_TEXT);
    kReader.GetText(rkValue, SCAN_MAX_TEXT);
    // Only the name must not be empty; an empty value is accepted and left to whoever sets the
    // option.
    return kReader.IsComplete() && !rkName.empty();
}

std::vector<uint8_t> EncodeScanRead(uint32_t uiMax)
{
    CScanPayloadWriter kWriter;
    kWriter.PutU32(uiMax);
    return kWriter.Take();
}

bool DecodeScanRead(const std::vector<uint8_t>& kPayload, uint32_t& ruiMax)
{
    CScanPayloadReader kReader(kPayload);
    kReader.GetU32(ruiMax);
    // Takes 1 to 65536. The largest answer to a read is then 7 bytes of kind, condition and length
    // plus 65536 bytes of data, well within SCAN_MAX_PAYLOAD.
    return kReader.IsComplete() && ruiMax > 0 && ruiMax <= SCAN_READ_CHUNK;
}

std::vector<uint8_t> EncodeScanDevices(TW_UINT16 usCondition,
                                       const std::vector<SScanDevice>& kDevices)
{
    CScanPayloadWriter kWriter;
    kWriter.PutU16(usCondition);
    // No limit is checked on this side: with more than SCAN_MAX_DEVICES devices, or a text over
    // SCAN_MAX_TEXT, the decoder refuses the whole list.
    kWriter.PutU32((uint32_t)kDevices.size());
    for (const SScanDevice& kDevice : kDevices)
        for (const std::string* pkText :
             {&kDevice.m_kName, &kDevice.m_kVendor, &kDevice.m_kModel, &kDevice.m_kType})
            kWriter.PutText(*pkText);
    return kWriter.Take();
}

bool DecodeScanDevices(const std::vector<uint8_t>& kPayload, TW_UINT16& rusCondition,
                       std::vector<SScanDevice>& rkDevices)
{
    CScanPayloadReader kReader(kPayload);
    uint32_t uiCount = 0;
    std::vector<SScanDevice> kDevices;
    // The count is needed with a failure condition too, so the shortest valid answer is 6 bytes:
    // the condition and a count of 0.
    if (!GetCondition(kReader, rusCondition) || !kReader.GetCount(uiCount, SCAN_MAX_DEVICES))
        return false;
    for (uint32_t i = 0; i < uiCount; i++)
    {
        SScanDevice kDevice;
        for (std::string* pkText :
             {&kDevice.m_kName, &kDevice.m_kVendor, &kDevice.m_kModel, &kDevice.m_kType})
            if (!kReader.GetText(*pkText, SCAN_MAX_TEXT))
                return false;
        // A device is opened by its name.
        if (kDevice.m_kName.empty())
            return false;
        kDevices.push_back(std::move(kDevice));
    }
    if (!kReader.IsComplete())
        return false;
    // Replaced only now, so a refused list leaves the caller's devices untouched.
    rkDevices = std::move(kDevices);
    return true;
}

std::vector<uint8_t> EncodeScanSettings(TW_UINT16 usCondition, const SScanSettings& kSettings)
{
    CScanPayloadWriter kWriter;
    kWriter.PutU16(usCondition);
    kWriter.PutU32((uint32_t)kSettings.m_kModes.size());
    for (const std::string& kMode : kSettings.m_kModes)
        kWriter.PutText(kMode);
    kWriter.PutText(kSettings.m_kMode);
    kWriter.PutU32((uint32_t)kSettings.m_kResolutions.size());
    for (int iDpi : kSettings.m_kResolutions)
        kWriter.PutI32(iDpi);
    kWriter.PutI32(kSettings.m_iResolution);
    return kWriter.Take();
}

bool DecodeScanSettings(const std::vector<uint8_t>& kPayload, TW_UINT16& rusCondition,
                        SScanSettings& rkSettings)
{
    CScanPayloadReader kReader(kPayload);
    SScanSettings kSettings;
    uint32_t uiCount = 0;
    if (!GetCondition(kReader, rusCondition) || !kReader.GetCount(uiCount, SCAN_MAX_CHOICES))
        return false;
    for (uint32_t i = 0; i < uiCount; i++)
    {
        std::string kMode;
        // An empty mode is refused as a choice, while the current mode below may be empty. That
        // one is not compared with the choices either.
        if (!kReader.GetText(kMode, SCAN_MAX_MODE_TEXT) || kMode.empty())
            return false;
        kSettings.m_kModes.push_back(std::move(kMode));
    }
    if (!kReader.GetText(kSettings.m_kMode, SCAN_MAX_MODE_TEXT) ||
        !kReader.GetCount(uiCount, SCAN_MAX_CHOICES))
        return false;
    for (uint32_t i = 0; i < uiCount; i++)
    {
        int32_t iDpi = 0;
        // Ascending, each once, each a resolution a scanner may have.
        if (!kReader.GetI32(iDpi) || iDpi < 1 || iDpi > SCAN_MAX_DPI ||
            (!kSettings.m_kResolutions.empty() && iDpi <= kSettings.m_kResolutions.back()))
            return false;
        // The list is ascending so far, so comparing with its last entry is enough to rule out
        // duplicates: 150, 300, 600 passes, while 300, 300 or 300, 150 is refused at the second
        // value.
        kSettings.m_kResolutions.push_back(iDpi);
    }
    int32_t iResolution = 0;
    // Unlike a choice, the current resolution may be 0, and it need not be in the list.
    if (!kReader.GetI32(iResolution) || iResolution < 0 || iResolution > SCAN_MAX_DPI ||
        !kReader.IsComplete())
        return false;
    kSettings.m_iResolution = iResolution;
    rkSettings = std::move(kSettings);
    return true;
}

std::vector<uint8_t> EncodeScanFrame(TW_UINT16 usCondition, const SScanFrameStart& kStart)
{
    CScanPayloadWriter kWriter;
    // The payload is 27 bytes whatever the condition: 2 for it, five values of 4, 1 for the
    // last-frame flag and 4 for the resolution. The frame's own bytes are not sent here; they come
    // with the answers to SCAN_READ.
    kWriter.PutU16(usCondition);
    const SScanFrame& kFrame = kStart.m_kFrame;
    for (int iValue : {kFrame.m_iFormat, kFrame.m_iBytesPerLine, kFrame.m_iPixelsPerLine,
                       kFrame.m_iLines, kFrame.m_iDepth})
        kWriter.PutI32(iValue);
    kWriter.PutU8(kStart.m_bLast ? 1 : 0);
    kWriter.PutI32(kStart.m_iDpi);
    return kWriter.Take();
}

bool DecodeScanFrame(const std::vector<uint8_t>& kPayload, TW_UINT16& rusCondition,
                     SScanFrameStart& rkStart)
{
    CScanPayloadReader kReader(kPayload);
    SScanFrameStart kStart;
    SScanFrame& kFrame = kStart.m_kFrame;
    // Holds format, bytes per line, pixels per line, lines and depth, in the order EncodeScanFrame
    // writes them.
    int32_t aiValue[5] = {};
    uint8_t ucLast = 0;
    int32_t iDpi = 0;
    // The reads run on without tests, since one failure makes the rest fail and IsComplete tells.
    // With 25 bytes, 23 are used up before the resolution, which then finds 2 of its 4 and fails
    // the reader.
    GetCondition(kReader, rusCondition);
    for (int32_t& riValue : aiValue)
        kReader.GetI32(riValue);
    kReader.GetU8(ucLast);
    kReader.GetI32(iDpi);
    if (!kReader.IsComplete() || ucLast > 1 || iDpi < 0 || iDpi > SCAN_MAX_DPI)
        return false;
    // The parameters themselves are checked before a byte of the frame is
    // read (CheckScanFrameFormat).
    kFrame.m_iFormat = aiValue[0];
    kFrame.m_iBytesPerLine = aiValue[1];
    kFrame.m_iPixelsPerLine = aiValue[2];
    kFrame.m_iLines = aiValue[3];
    kFrame.m_iDepth = aiValue[4];
    kStart.m_bLast = ucLast != 0;
    kStart.m_iDpi = iDpi;
    rkStart = std::move(kStart);
    return true;
}

std::vector<uint8_t> EncodeScanData(IScanDevice::ERead eRead, TW_UINT16 usCondition,
                                    const uint8_t* pucBytes, size_t uiLength)
{
    CScanPayloadWriter kWriter;
    kWriter.PutU8((uint8_t)eRead);
    kWriter.PutU16(usCondition);
    // An end or a failure is sent with length 0 whatever the caller passed, because DecodeScanData
    // refuses bytes with either.
    const size_t uiSent = eRead == IScanDevice::READ_DATA ? uiLength : 0;
    kWriter.PutU32((uint32_t)uiSent);
    kWriter.PutBytes(pucBytes, uiSent);
    return kWriter.Take();
}

bool DecodeScanData(const std::vector<uint8_t>& kPayload, size_t uiAsked,
                    IScanDevice::ERead& reRead, TW_UINT16& rusCondition, const uint8_t*& rpucBytes,
                    size_t& ruiLength)
{
    CScanPayloadReader kReader(kPayload);
    uint8_t ucRead = 0;
    uint32_t uiLength = 0;
    const uint8_t* pucBytes = nullptr;
    // The kind is compared as a number before it is cast to ERead. READ_FAILED is the last of the
    // enumeration, so 3 and above are refused, and a kind added after it needs this bound moved.
    if (!kReader.GetU8(ucRead) || ucRead > IScanDevice::READ_FAILED ||
        !GetCondition(kReader, rusCondition) || !kReader.GetU32(uiLength))
        return false;
    // More than was asked for, or bytes with an end, is no answer to the
    // read.
    if (uiLength > uiAsked || (ucRead != IScanDevice::READ_DATA && uiLength != 0) ||
        !kReader.GetBytes(uiLength, pucBytes) || !kReader.IsComplete())
        return false;
    reRead = (IScanDevice::ERead)ucRead;
    // Points into kPayload without a copy, so the caller must keep that vector unchanged while it
    // uses the bytes. The three outputs from here on are set only for an accepted answer.
    rpucBytes = pucBytes;
    ruiLength = uiLength;
    return true;
}

std::vector<uint8_t> EncodeScanDone(TW_UINT16 usCondition)
{
    CScanPayloadWriter kWriter;
    kWriter.PutU16(usCondition);
    return kWriter.Take();
}

bool DecodeScanDone(const std::vector<uint8_t>& kPayload, TW_UINT16& rusCondition)
{
    CScanPayloadReader kReader(kPayload);
    GetCondition(kReader, rusCondition);
    // True only for a payload of exactly 2 bytes; whether the request itself succeeded is in
    // rusCondition.
    return kReader.IsComplete();
}
