#pragma once
// A top-level window's placement as Win32 keeps it: a fixed 44-byte record
// of its length, flags, show state, minimised and maximised positions and
// its normal rectangle. The record goes to and from the user's settings as
// those 44 bytes (eleven 32-bit little-endian values); anything of another
// size, or whose length field is not 44, is not a placement.

#include "platform/ui/Messages.h"

#include <cstddef>
#include <vector>

constexpr UINT WPF_SETMINPOSITION = 0x0001;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

struct WINDOWPLACEMENT
{
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = SW_SHOWNORMAL;
    POINT ptMinPosition = {-1, -1};
    POINT ptMaxPosition = {-1, -1};
    RECT rcNormalPosition = {0, 0, 0, 0};
};
static_assert(sizeof(WINDOWPLACEMENT) == 44, "a placement record is 44 bytes");

constexpr size_t WINDOWPLACEMENT_BYTES = sizeof(WINDOWPLACEMENT);

std::vector<BYTE> WindowPlacementToBytes(const WINDOWPLACEMENT& rkPlacement);
// False, leaving placement alone, unless nSize is 44 and the length field
// says 44.
bool WindowPlacementFromBytes(const BYTE* pBytes, size_t nSize, WINDOWPLACEMENT& rkPlacement);
