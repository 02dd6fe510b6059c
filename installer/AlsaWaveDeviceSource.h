#pragma once
// Wave devices as ALSA sees them: first every hardware PCM device of a card
// that can capture (input) or play (output), named after its card; then the
// PCM devices the ALSA configuration itself defines and shows (aplay -L),
// named by the first line of their description, else by their name, in
// both directions unless ALSA names one.
//
// A card of a stand-in driver (dummy, loopback) and a configured PCM of the
// null plugin, which plays into nothing, are no real devices.

#include "installer/WaveDeviceSource.h"

class CAlsaWaveDeviceSource : public IWaveDeviceSource
{
public:
    std::vector<SWaveDevice> ListDevices(WaveDirection direction) override;

    // False for the drivers that only stand in for sound hardware.
    static bool IsRealDriver(const char* driver);
};
