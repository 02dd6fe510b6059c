#include "platform/ui/WindowPlacement.h"

namespace
{
void PutValue(std::vector<BYTE>& vecOut, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        vecOut.push_back((BYTE)(nValue >> (8 * i)));
}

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
