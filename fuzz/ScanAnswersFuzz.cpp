// Feeds arbitrary bytes to the program's reading of what its scanner helper
// writes: the stream is cut into messages, the first is taken for the
// helper's hello only as this build's helper sends it, byte for byte, and
// each answer is read back as its kind says; whatever is taken must be
// within the answers' bounds.

#include "platform/twain/ScanMessage.h"
#include "platform/twain/ScanReplies.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte cuts the stream into pieces of that many bytes, as a
    // socket hands it over.
    if (size < 1)
        return 0;
    const size_t piece = data[0] + 1;
    CScanMessageReader reader;
    bool greeted = false;
    for (size_t at = 1; at < size && !reader.IsBroken(); at += piece)
    {
        reader.Feed(data + at, std::min(piece, size - at));
        SScanMessage message;
        while (reader.Take(message))
        {
            if (message.m_kPayload.size() > SCAN_MAX_PAYLOAD)
                __builtin_trap();
            if (!greeted)
            {
                // The program takes nothing before the hello, and no hello
                // but this build's.
                if (!IsScanHello(message))
                    return 0;
                std::vector<uint8_t> taken, sent;
                AppendScanMessage(taken, message.m_usType, message.m_uiId, message.m_kPayload);
                AppendScanMessage(sent, SCAN_HELLO, 0, ScanHelloPayload());
                if (taken != sent)
                    __builtin_trap();
                greeted = true;
                continue;
            }
            TW_UINT16 condition = 0;
            switch (message.m_usType)
            {
            case SCAN_DEVICES:
            {
                std::vector<SScanDevice> devices;
                if (DecodeScanDevices(message.m_kPayload, condition, devices))
                    for (const SScanDevice& device : devices)
                        if (devices.size() > SCAN_MAX_DEVICES || device.m_kName.empty() ||
                            device.m_kName.size() > SCAN_MAX_TEXT)
                            __builtin_trap();
                break;
            }
            case SCAN_SETTINGS:
            {
                SScanSettings settings;
                if (DecodeScanSettings(message.m_kPayload, condition, settings))
                {
                    if (settings.m_kModes.size() > SCAN_MAX_CHOICES ||
                        settings.m_kResolutions.size() > SCAN_MAX_CHOICES ||
                        settings.m_kMode.size() > SCAN_MAX_MODE_TEXT)
                        __builtin_trap();
                    for (size_t i = 0; i < settings.m_kResolutions.size(); i++)
                        if (settings.m_kResolutions[i] < 1 ||
                            settings.m_kResolutions[i] > SCAN_MAX_DPI ||
                            (i > 0 && settings.m_kResolutions[i] <= settings.m_kResolutions[i - 1]))
                            __builtin_trap();
                }
                break;
            }
            case SCAN_FRAME:
            {
                SScanFrameStart start;
                if (DecodeScanFrame(message.m_kPayload, condition, start) &&
                    (start.m_iDpi < 0 || start.m_iDpi > SCAN_MAX_DPI))
                    __builtin_trap();
                break;
            }
            case SCAN_DATA:
            {
                IScanDevice::ERead how;
                const uint8_t* bytes = nullptr;
                size_t length = 0;
                if (DecodeScanData(message.m_kPayload, SCAN_READ_CHUNK, how, condition, bytes,
                                   length) &&
                    (length > SCAN_READ_CHUNK || (length > 0 && how != IScanDevice::READ_DATA)))
                    __builtin_trap();
                break;
            }
            default:
                DecodeScanDone(message.m_kPayload, condition);
                break;
            }
            if (condition != ScanConditionFromHelper(condition))
                __builtin_trap();
        }
    }
    return 0;
}
