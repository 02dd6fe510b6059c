#include "installer/WaveDeviceSource.h"

#include "installer/AlsaWaveDeviceSource.h"

namespace
{
IWaveDeviceSource* g_pkSource = nullptr;
}

IWaveDeviceSource::~IWaveDeviceSource() = default;

void SetWaveDeviceSource(IWaveDeviceSource* pkSource)
{
    g_pkSource = pkSource;
}

IWaveDeviceSource& GetWaveDeviceSource()
{
    if (g_pkSource)
        return *g_pkSource;
    // Stateless, so one shared instance serves every caller.
    static CAlsaWaveDeviceSource s_kAlsa;
    return s_kAlsa;
}
