#include "installer/WaveDeviceSource.h"

#include "installer/AlsaWaveDeviceSource.h"

namespace
{
CWaveDeviceSource* g_pkSource = nullptr;
}

CWaveDeviceSource::~CWaveDeviceSource() = default;

void SetWaveDeviceSource(CWaveDeviceSource* pkSource)
{
    g_pkSource = pkSource;
}

CWaveDeviceSource& GetWaveDeviceSource()
{
    if (g_pkSource)
        return *g_pkSource;
    // Stateless, so one shared instance serves every caller.
    static CAlsaWaveDeviceSource s_kAlsa;
    return s_kAlsa;
}
