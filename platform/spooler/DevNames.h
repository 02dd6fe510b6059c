#pragma once
// The device-names block that goes with a device mode into a print-setup
// dialog: an eight-byte header of four 16-bit values, then three
// zero-terminated UTF-16 texts (driver, printer, port). The offsets count
// 16-bit characters from the start of the block: the driver's is 4, the
// printer's 4 + driver length + 1, the port's that plus printer length + 1.
// The block holds 8 + 2 * (the three lengths + 3) bytes.

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <string>

struct DEVNAMES
{
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};

// A malloc block for the three UTF-8 names; null when it cannot be
// allocated or the texts do not fit the 16-bit offsets. uiBytes receives the
// block's length.
DEVNAMES* DevNamesCreate(const std::string& strDriver, const std::string& strDevice,
                         const std::string& strOutput, size_t& uiBytes);

// Reads the three names back from a block of uiBytes bytes; false when an
// offset or a text runs outside the block.
bool DevNamesRead(const DEVNAMES* pNames, size_t uiBytes, std::string& strDriver,
                  std::string& strDevice, std::string& strOutput);
