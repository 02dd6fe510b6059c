/*
 * Keeps one process-wide source pointer, which overrides a shared ALSA source built on first use.
 */
#include "installer/WaveDeviceSource.h"

#include "installer/AlsaWaveDeviceSource.h"

namespace
{
IWaveDeviceSource* g_pkSource = nullptr;
}

IWaveDeviceSource::~IWaveDeviceSource() = default;

void SetWaveDeviceSource(IWaveDeviceSource* source)
{
    // Only the pointer is kept, so the source must live until it is replaced.
    g_pkSource = source;
}

IWaveDeviceSource& GetWaveDeviceSource()
{
    if (g_pkSource)
        return *g_pkSource;
    // Stateless, so one shared instance serves every caller.
    static CAlsaWaveDeviceSource s_kAlsa;
    return s_kAlsa;
}
