#pragma once
// Where the installer utility learns which wave-audio devices exist. The
// exports ask the current source; tests put a source of their own in place.

#include <string>
#include <vector>

enum WaveDirection
{
    WAVE_IN,  // capture
    WAVE_OUT, // playback
};

struct SWaveDevice
{
    std::string strName;
    // False for stand-in drivers (dummy, loopback) that no installer should pick.
    bool bReal = false;
};

class IWaveDeviceSource
{
public:
    virtual ~IWaveDeviceSource();
    // The devices of one direction, in the order the system numbers them.
    virtual std::vector<SWaveDevice> ListDevices(WaveDirection direction) = 0;
};

// The source the exports ask: the one set last, or the ALSA source when none
// is set. Passing nullptr goes back to ALSA. The caller keeps ownership.
void SetWaveDeviceSource(IWaveDeviceSource* source);
IWaveDeviceSource& GetWaveDeviceSource();
