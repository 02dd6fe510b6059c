#pragma once
// Wave devices as ALSA sees them: every hardware PCM device of a card that
// can capture (input) or play (output), named after its card.

#include "installer/WaveDeviceSource.h"

class CAlsaWaveDeviceSource : public IWaveDeviceSource
{
public:
    std::vector<SWaveDevice> ListDevices(WaveDirection direction) override;

    // False for the drivers that only stand in for sound hardware.
    static bool IsRealDriver(const char* driver);
};
