/*
 * Each export fetches its collaborator at call time, the current wave device source or the list
 * folder, and hands the work on. An exception comes back to the caller as 0 or a failure HRESULT.
 */
#include "installer/Ostrella.h"

#include "installer/TypeLibRegistry.h"
#include "installer/WaveDeviceName.h"
#include "installer/WaveDeviceSource.h"

#include <new>

// The callers are C: nothing may leave these functions as an exception.

int KDGetFirstAudioInDevice(char* name)
{
    try
    {
        return GetFirstWaveDeviceName(GetWaveDeviceSource(), WAVE_IN, name);
    }
    catch (...)
    {
        return 0;
    }
}

int KDGetFirstAudioOutDevice(char* name)
{
    try
    {
        return GetFirstWaveDeviceName(GetWaveDeviceSource(), WAVE_OUT, name);
    }
    catch (...)
    {
        return 0;
    }
}

HRESULT RegisterTypeLibrary(const char* path)
{
    try
    {
        return RegisterTypeLibraryIn(path, GetTypeLibFolder());
    }
    catch (const std::bad_alloc&)
    {
        // Caught ahead of the general handler so that running out of memory keeps its own result
        // code.
        return E_OUTOFMEMORY;
    }
    catch (...)
    {
        return E_FAIL;
    }
}
