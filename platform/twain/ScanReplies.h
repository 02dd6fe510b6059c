#pragma once
// The payloads of the requests and answers between the program and its
// scanner helper, written and read back. The program reads the helper's
// answers as outside input: every count, text and number is checked against
// the bounds below, a payload must hold exactly its fields, and a reader
// that answers false has filled nothing the caller may use. A frame's
// parameters are checked further where a scan is read (ReadScanFrames).

#include "platform/twain/ScanDeviceList.h"
#include "platform/twain/ScanFrames.h"
#include "platform/twain/ScanReader.h"
#include "platform/twain/TwainTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What an answer may hold.
constexpr uint32_t SCAN_MAX_DEVICES = 256;
constexpr size_t SCAN_MAX_TEXT = 1024;
constexpr uint32_t SCAN_MAX_CHOICES = 64; // modes, resolutions
constexpr size_t SCAN_MAX_MODE_TEXT = 256;
constexpr int SCAN_MAX_DPI = 100000;

// An open device's settings as the scan dialog offers them.
struct SScanSettings
{
    std::vector<std::string> m_kModes; // the scanner's own names
    std::string m_kMode;
    std::vector<int> m_kResolutions; // dots per inch, ascending
    int m_iResolution = 0;
};

// A frame's start: its parameters (no data), whether it is the scan's last,
// and the resolution it was started with.
struct SScanFrameStart
{
    SScanFrame m_kFrame;
    bool m_bLast = true;
    int m_iDpi = 0;
};

// A condition the helper sends, as the program takes it: the conditions of
// SANE's statuses and of calls out of order; anything else is TWCC_BUMMER.
TW_UINT16 ScanConditionFromHelper(uint32_t uiCondition);

// Requests.
std::vector<uint8_t> EncodeScanOpen(const std::string& kName);
bool DecodeScanOpen(const std::vector<uint8_t>& kPayload, std::string& rkName);
std::vector<uint8_t> EncodeScanSetOption(const std::string& kName, const std::string& kValue);
bool DecodeScanSetOption(const std::vector<uint8_t>& kPayload, std::string& rkName,
                         std::string& rkValue);
// At most SCAN_READ_CHUNK bytes are asked at once.
std::vector<uint8_t> EncodeScanRead(uint32_t uiMax);
bool DecodeScanRead(const std::vector<uint8_t>& kPayload, uint32_t& ruiMax);

// Answers.
std::vector<uint8_t> EncodeScanDevices(TW_UINT16 usCondition,
                                       const std::vector<SScanDevice>& kDevices);
bool DecodeScanDevices(const std::vector<uint8_t>& kPayload, TW_UINT16& rusCondition,
                       std::vector<SScanDevice>& rkDevices);
std::vector<uint8_t> EncodeScanSettings(TW_UINT16 usCondition, const SScanSettings& kSettings);
bool DecodeScanSettings(const std::vector<uint8_t>& kPayload, TW_UINT16& rusCondition,
                        SScanSettings& rkSettings);
std::vector<uint8_t> EncodeScanFrame(TW_UINT16 usCondition, const SScanFrameStart& kStart);
bool DecodeScanFrame(const std::vector<uint8_t>& kPayload, TW_UINT16& rusCondition,
                     SScanFrameStart& rkStart);
// The bytes of a read (only with READ_DATA), or how it ended.
std::vector<uint8_t> EncodeScanData(IScanDevice::ERead eRead, TW_UINT16 usCondition,
                                    const uint8_t* pucBytes, size_t uiLength);
// uiAsked: what the read asked for; an answer with more is refused. The
// bytes point into kPayload.
bool DecodeScanData(const std::vector<uint8_t>& kPayload, size_t uiAsked,
                    IScanDevice::ERead& reRead, TW_UINT16& rusCondition, const uint8_t*& rpucBytes,
                    size_t& ruiLength);
std::vector<uint8_t> EncodeScanDone(TW_UINT16 usCondition);
bool DecodeScanDone(const std::vector<uint8_t>& kPayload, TW_UINT16& rusCondition);
