#pragma once
// The three functions an installer calls, exported by name with C linkage
// and nothing else visible.

#include "platform/win/WinTypes.h"

#define OSTRELLA_EXPORT __attribute__((visibility("default")))

extern "C"
{
    // Writes the name of the first real audio capture device into a buffer of
    // at least 32 bytes (cut to 31 bytes, zero-padded) and answers 1; answers
    // 0 and leaves the buffer untouched when there is none.
    OSTRELLA_EXPORT int KDGetFirstAudioInDevice(char* name);

    // The same for the first real audio playback device.
    OSTRELLA_EXPORT int KDGetFirstAudioOutDevice(char* name);

    // Records a type library in the installer utility's registration list:
    // S_OK, E_INVALIDARG for a null path, TYPE_E_CANTLOADLIBRARY for a file
    // that is no type library, TYPE_E_REGISTRYACCESS when the list cannot be
    // written.
    OSTRELLA_EXPORT HRESULT RegisterTypeLibrary(const char* path);
}
