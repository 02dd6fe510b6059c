#pragma once
// The name of the first real wave device, written the way installers expect:
// a 32-byte field, the name cut to fit on a character boundary, zero-padded.

#include "installer/WaveDeviceSource.h"

#include <cstddef>
#include <string>

// Bytes an installer reserves for a device name, terminator included.
constexpr size_t WAVE_DEVICE_NAME_SIZE = 32;

// Fills all WAVE_DEVICE_NAME_SIZE bytes of field: at most 31 bytes of the
// UTF-8 name, never cutting a character, then zero bytes to the end.
void CopyWaveDeviceName(const std::string& name, char* field);

// Writes the name of the first real device of the direction and answers 1;
// answers 0 and leaves field untouched when there is none (or no field).
int GetFirstWaveDeviceName(IWaveDeviceSource& source, WaveDirection direction, char* field);
