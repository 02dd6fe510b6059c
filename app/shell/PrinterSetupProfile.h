#pragma once
// The printer settings record kept in the user's profile between runs, as
// one binary value. Its stored form, little-endian:
//
//   "PLPS", version 1,
//   copies, printing area, orientation, scaling, the three reserved numbers
//   (32-bit each),
//   printer name, paper size, paper source (each a 32-bit length, then its
//   UTF-8 bytes),
//   the device mode (a 32-bit length, then exactly dmSize + dmDriverExtra
//   bytes).
//
// Only confirmed settings are stored. A stored value that is damaged in any
// way (cut short, too long, numbers out of their ranges, a device mode that
// is not whole) is ignored as if there were none.

#include "platform/win/SettingsStore.h"
#include "printpreview/PrinterSetup.h"

#include <cstddef>
#include <vector>

constexpr const char* PRINTER_SETUP_SECTION = "Printer Setup";
constexpr const char* PRINTER_SETUP_VALUE = "Settings";

// The stored form of a valid record; empty for one that is not valid.
std::vector<BYTE> PackPrinterSetup(const _PRINTER_SETUP& setup);
// A valid record (with a fresh malloc device-mode copy) from its stored
// form; false, with setup untouched, for anything damaged.
bool UnpackPrinterSetup(const BYTE* data, size_t size, _PRINTER_SETUP& setup);

// Fills setup from the profile; false, setup untouched, when there is no
// usable stored record. A record setup held before is released first.
bool LoadPrinterSetup(CSettingsStore& profile, _PRINTER_SETUP& setup);
// Stores a valid record; ERROR_INVALID_DATA for one that is not valid (the
// stored one stays).
LONG SavePrinterSetup(CSettingsStore& profile, const _PRINTER_SETUP& setup);
