#pragma once
// A picture's visible bytes, row after row without the rows' padding: what
// tests compare when the stride may differ.

#include "engine/core/Image.h"
#include "engine/core/PixelBuffer.h"

#include <vector>

inline std::vector<unsigned char> Rows(const CPixelBuffer& rkPixels)
{
    std::vector<unsigned char> kRows;
    CBlockLock kLock(rkPixels.m_uiBlock);
    const unsigned char* pucRow = kLock.GetPointer(rkPixels.m_pucPixels);
    for (int y = 0; pucRow && y < rkPixels.m_iHeight; y++, pucRow += rkPixels.m_iStride)
        kRows.insert(kRows.end(), pucRow,
                     pucRow + (size_t)rkPixels.m_iWidth * rkPixels.m_iBytesPerPixel);
    return kRows;
}

inline std::vector<unsigned char> Rows(const KD::CImage& rkImage)
{
    return Rows(rkImage.m_kPixels);
}
