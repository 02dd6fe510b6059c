#pragma once
// A device source with fixed lists per direction, for tests.

#include "installer/WaveDeviceSource.h"

#include <new>

class CFakeWaveDeviceSource : public CWaveDeviceSource
{
public:
    std::vector<WaveDevice> kInputs;
    std::vector<WaveDevice> kOutputs;
    bool bThrow = false;
    int iCalls = 0;

    std::vector<WaveDevice> ListDevices(WaveDirection eDirection) override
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
    explicit CSourceScope(CWaveDeviceSource& kSource) { SetWaveDeviceSource(&kSource); }
    ~CSourceScope() { SetWaveDeviceSource(nullptr); }
};
