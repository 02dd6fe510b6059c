#pragma once
// A top-level window's placement as Win32 keeps it: a fixed 44-byte record
// of its length, flags, show state, minimised and maximised positions and
// its normal rectangle. The record goes to and from the user's settings as
// those 44 bytes (eleven 32-bit little-endian values); anything of another
// size, or whose length field is not 44, is not a placement.
//
// The record comes from a file anyone may have changed, and the screens may
// have changed since it was written, so a restored rectangle is fitted to
// the screens as they are now (FitPlacementRect).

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

// Where a restored normal rectangle goes among the screens' available areas:
// into the area it overlaps most (the nearest when it overlaps none), shrunk
// to that area's size where it is larger and moved inside it. False, rcFitted
// untouched, for a damaged rectangle (empty, or corners beyond 16 bits) and
// for one that cannot fit: the area is smaller than the window's minimum
// size, or there is no area.
bool FitPlacementRect(const RECT& rcNormal, const std::vector<RECT>& vecAreas, SIZE kMinSize,
                      RECT& rcFitted);
