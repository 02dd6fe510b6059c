#include "installer/WaveDeviceName.h"

#include <cstring>

namespace
{
bool IsContinuationByte(unsigned char uc)
{
    return (uc & 0xC0) == 0x80;
}
} // namespace

void CopyWaveDeviceName(const std::string& strName, char* pcField)
{
    const size_t uiMax = WAVE_DEVICE_NAME_SIZE - 1;
    size_t uiLength = strName.size();
    // A name may not hold a zero byte of its own: it would end the text early
    // anyway, so stop there.
    size_t uiZero = strName.find('\0');
    if (uiZero != std::string::npos)
        uiLength = uiZero;
    if (uiLength > uiMax)
    {
        uiLength = uiMax;
        // Back off to the start of the character that would be split. A
        // character has at most three continuation bytes; a longer run is not
        // UTF-8, and then the plain byte cut stands.
        size_t uiCut = uiLength;
        for (int i = 0; i < 4 && uiCut > 0; ++i)
        {
            if (!IsContinuationByte((unsigned char)strName[uiCut]))
            {
                uiLength = uiCut;
                break;
            }
            --uiCut;
        }
    }
    memcpy(pcField, strName.data(), uiLength);
    memset(pcField + uiLength, 0, WAVE_DEVICE_NAME_SIZE - uiLength);
}

int GetFirstWaveDeviceName(IWaveDeviceSource& kSource, WaveDirection eDirection, char* pcField)
{
    if (!pcField)
        return 0;
    for (const SWaveDevice& kDevice : kSource.ListDevices(eDirection))
    {
        if (!kDevice.bReal)
            continue;
        CopyWaveDeviceName(kDevice.strName, pcField);
        return 1;
    }
    return 0;
}
