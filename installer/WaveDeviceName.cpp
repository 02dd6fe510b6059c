#include "installer/WaveDeviceName.h"

#include <cstring>

namespace
{
bool IsContinuationByte(unsigned char uc)
{
    return (uc & 0xC0) == 0x80;
}
} // namespace

void CopyWaveDeviceName(const std::string& name, char* field)
{
    const size_t maxLength = WAVE_DEVICE_NAME_SIZE - 1;
    size_t length = name.size();
    // A name may not hold a zero byte of its own: it would end the text early
    // anyway, so stop there.
    size_t zero = name.find('\0');
    if (zero != std::string::npos)
        length = zero;
    if (length > maxLength)
    {
        length = maxLength;
        // Back off to the start of the character that would be split. A
        // character has at most three continuation bytes; a longer run is not
        // UTF-8, and then the plain byte cut stands.
        size_t cut = length;
        for (int i = 0; i < 4 && cut > 0; ++i)
        {
            if (!IsContinuationByte((unsigned char)name[cut]))
            {
                length = cut;
                break;
            }
            --cut;
        }
    }
    memcpy(field, name.data(), length);
    memset(field + length, 0, WAVE_DEVICE_NAME_SIZE - length);
}

int GetFirstWaveDeviceName(IWaveDeviceSource& source, WaveDirection direction, char* field)
{
    if (!field)
        return 0;
    for (const SWaveDevice& device : source.ListDevices(direction))
    {
        if (!device.bReal)
            continue;
        CopyWaveDeviceName(device.strName, field);
        return 1;
    }
    return 0;
}
