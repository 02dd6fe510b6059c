#pragma once
// A device source with fixed lists per direction, for tests.

#include "installer/WaveDeviceSource.h"

#include <new>

class CFakeWaveDeviceSource : public IWaveDeviceSource
{
public:
    std::vector<SWaveDevice> kInputs;
    std::vector<SWaveDevice> kOutputs;
    bool bThrow = false;
    int iCalls = 0;

    std::vector<SWaveDevice> ListDevices(WaveDirection eDirection) override
    {
        ++iCalls;
        if (bThrow)
            throw std::bad_alloc();
        return eDirection == WAVE_IN ? kInputs : kOutputs;
    }
};

// Puts a source in place for one scope and restores the default after.
class CSourceScope
{
public:
    explicit CSourceScope(IWaveDeviceSource& kSource) { SetWaveDeviceSource(&kSource); }
    ~CSourceScope() { SetWaveDeviceSource(nullptr); }
};
