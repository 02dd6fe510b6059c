/*
 * Turns a placement record into bytes and back, and fits a restored rectangle to the present
 * screen areas. Reading checks only the size and the length field, so the coordinates it yields
 * can be anything until FitPlacementRect has tested them. Both conversions depend on the same
 * order of eleven values.
 */
#include "platform/ui/WindowPlacement.h"

#include <algorithm>

namespace
{
// A placement rectangle beyond this is damaged, not a window.
constexpr LONG MAX_PLACEMENT_COORD = 32767;

// Passing this also bounds width and height to 65534, so the LONG subtractions on the rectangle
// later cannot overflow.
bool IsUsableRect(const RECT& rc)
{
    for (LONG v : {rc.left, rc.top, rc.right, rc.bottom})
    {
        if (v < -MAX_PLACEMENT_COORD || v > MAX_PLACEMENT_COORD)
            return false;
    }
    return rc.right > rc.left && rc.bottom > rc.top;
}

long long OverlapArea(const RECT& a, const RECT& b)
{
    const long long w = (long long)std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = (long long)std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both must be positive: for rectangles apart in both directions, w and h of -10 would
    // otherwise multiply to an overlap of 100.
    return w > 0 && h > 0 ? w * h : 0;
}

// Works on sums of edges, which are twice the centres, so no half is lost. The result is four
// times the squared distance, which is enough for comparing.
long long CentreDistance(const RECT& a, const RECT& b)
{
    const long long dx = ((long long)a.left + a.right) - ((long long)b.left + b.right);
    const long long dy = ((long long)a.top + a.bottom) - ((long long)b.top + b.bottom);
    return dx * dx + dy * dy;
}

// The coordinate of a span of length n that starts at v, moved into
// [lo, hi) (which is at least n long).
LONG MoveInside(LONG v, LONG n, LONG lo, LONG hi)
{
    return std::max(lo, std::min(v, hi - n));
}

// Lowest byte first on any host: 44 becomes 2C 00 00 00.
void PutValue(std::vector<BYTE>& vecOut, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        vecOut.push_back((BYTE)(nValue >> (8 * i)));
}

// nIndex counts values, not bytes: index 7 starts at byte 28. The caller has checked the size.
uint32_t GetValue(const BYTE* pBytes, size_t nIndex)
{
    const BYTE* p = pBytes + nIndex * 4;
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
} // namespace

std::vector<BYTE> WindowPlacementToBytes(const WINDOWPLACEMENT& rkPlacement)
{
    std::vector<BYTE> vecOut;
    vecOut.reserve(WINDOWPLACEMENT_BYTES);
    // The order here has to match the indices in WindowPlacementFromBytes. A negative coordinate
    // survives the casts: -1 is stored as FFFFFFFF and read back as -1.
    const uint32_t kValues[] = {
        rkPlacement.length,
        rkPlacement.flags,
        rkPlacement.showCmd,
        (uint32_t)rkPlacement.ptMinPosition.x,
        (uint32_t)rkPlacement.ptMinPosition.y,
        (uint32_t)rkPlacement.ptMaxPosition.x,
        (uint32_t)rkPlacement.ptMaxPosition.y,
        (uint32_t)rkPlacement.rcNormalPosition.left,
        (uint32_t)rkPlacement.rcNormalPosition.top,
        (uint32_t)rkPlacement.rcNormalPosition.right,
        (uint32_t)rkPlacement.rcNormalPosition.bottom,
    };
    for (uint32_t nValue : kValues)
        PutValue(vecOut, nValue);
    return vecOut;
}

bool WindowPlacementFromBytes(const BYTE* pBytes, size_t nSize, WINDOWPLACEMENT& rkPlacement)
{
    // The size is tested before GetValue reads, so a short buffer is never touched.
    if (pBytes == nullptr || nSize != WINDOWPLACEMENT_BYTES ||
        GetValue(pBytes, 0) != WINDOWPLACEMENT_BYTES)
        return false;
    WINDOWPLACEMENT kRead;
    kRead.length = GetValue(pBytes, 0);
    kRead.flags = GetValue(pBytes, 1);
    kRead.showCmd = GetValue(pBytes, 2);
    kRead.ptMinPosition = {(LONG)GetValue(pBytes, 3), (LONG)GetValue(pBytes, 4)};
    kRead.ptMaxPosition = {(LONG)GetValue(pBytes, 5), (LONG)GetValue(pBytes, 6)};
    kRead.rcNormalPosition = {(LONG)GetValue(pBytes, 7), (LONG)GetValue(pBytes, 8),
                              (LONG)GetValue(pBytes, 9), (LONG)GetValue(pBytes, 10)};
    rkPlacement = kRead;
    return true;
}

bool FitPlacementRect(const RECT& rcNormal, const std::vector<RECT>& vecAreas, SIZE kMinSize,
                      RECT& rcFitted)
{
    if (!IsUsableRect(rcNormal))
        return false;
    const RECT* pkBest = nullptr;
    long long nBestOverlap = 0;
    long long nBestDistance = 0;
    for (const RECT& rcArea : vecAreas)
    {
        if (rcArea.right <= rcArea.left || rcArea.bottom <= rcArea.top)
            continue;
        const long long nOverlap = OverlapArea(rcNormal, rcArea);
        const long long nDistance = CentreDistance(rcNormal, rcArea);
        // The first non-empty area is taken as a start. Distance counts only while nothing
        // overlaps, and on an equal positive overlap the earlier area stays.
        if (!pkBest || nOverlap > nBestOverlap ||
            (nOverlap == nBestOverlap && nOverlap == 0 && nDistance < nBestDistance))
        {
            pkBest = &rcArea;
            nBestOverlap = nOverlap;
            nBestDistance = nDistance;
        }
    }
    if (!pkBest)
        return false;
    const RECT& rcArea = *pkBest;
    const LONG nAreaWidth = rcArea.right - rcArea.left;
    const LONG nAreaHeight = rcArea.bottom - rcArea.top;
    // Only the chosen area is tested; a larger one elsewhere is not tried.
    if (nAreaWidth < kMinSize.cx || nAreaHeight < kMinSize.cy)
        return false;
    const LONG nWidth = std::min(rcNormal.right - rcNormal.left, nAreaWidth);
    const LONG nHeight = std::min(rcNormal.bottom - rcNormal.top, nAreaHeight);
    // A window from x 1800 to 2600 in an area from 0 to 1920 keeps its width of 800 and moves to
    // 1120, the last start that fits. The width was cut to the area first, so a fitting start
    // exists.
    const LONG x = MoveInside(rcNormal.left, nWidth, rcArea.left, rcArea.right);
    const LONG y = MoveInside(rcNormal.top, nHeight, rcArea.top, rcArea.bottom);
    rcFitted = {x, y, x + nWidth, y + nHeight};
    return true;
}
