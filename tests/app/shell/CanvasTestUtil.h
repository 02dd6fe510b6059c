/*
 * Builds a pixel buffer, colours it through a callback and reads or writes single pixels for
 * comparison. The unique pointer's deleter releases the buffer when the test lets go of it. Each
 * pixel access takes a CBlockLock on the buffer's block and gets its address from that lock, so
 * heap and temp-file buffers go through the same code.
 */
#pragma once
// Small pixel fixtures for the canvas tests: buffers owned by the test,
// filled pixel by pixel, read back pixel by pixel, in either storage mode.

#include "engine/core/PixelBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace CanvasTest
{
struct CBufferDeleter
{
    void operator()(CPixelBuffer* p) const
    {
        // Must come before the delete, because it works on the record that the delete frees.
        PixelBufferDestroy(p);
        delete p;
    }
};
using BufferPtr = std::unique_ptr<CPixelBuffer, CBufferDeleter>;

using Pixel = std::array<int, 4>; // B, G, R, A (A unused for 24-bit)

inline BufferPtr MakeBuffer(int iWidth, int iHeight, int iFormat, int iStorage = PS_HEAP,
                            std::function<Pixel(int, int)> kFill = nullptr)
{
    BufferPtr p(new CPixelBuffer);
    // PixelBufferCreate has no storage parameter, so the mode has to be in the record before the
    // call.
    p->m_sStorage = (int16_t)iStorage;
    EXPECT_TRUE(PixelBufferCreate(p.get(), iWidth, iHeight, iFormat, 0));
    if (kFill)
    {
        CBlockLock kLock(p->m_uiBlock);
        unsigned char* pPixels = kLock.GetPointer(p->m_pucPixels);
        for (int y = 0; y < iHeight; y++)
            for (int x = 0; x < iWidth; x++)
            {
                Pixel k = kFill(x, y);
                unsigned char* d =
                    pPixels + (size_t)y * p->m_iStride + (size_t)x * p->m_iBytesPerPixel;
                for (int c = 0; c < p->m_iBytesPerPixel; c++)
                    d[c] = (unsigned char)k[c];
            }
    }
    return p;
}

inline Pixel GetPixel(const CPixelBuffer& k, int x, int y)
{
    Pixel kOut{0, 0, 0, 0};
    CBlockLock kLock(k.m_uiBlock);
    const unsigned char* p = kLock.GetPointer(k.m_pucPixels);
    if (!p)
        return kOut;
    // Rows are m_iStride bytes apart, padding included. With 3 bytes per pixel and a stride of 92,
    // pixel (2, 1) starts at 92 + 6 = 98.
    const unsigned char* s = p + (size_t)y * k.m_iStride + (size_t)x * k.m_iBytesPerPixel;
    for (int c = 0; c < k.m_iBytesPerPixel && c < 4; c++)
        kOut[c] = s[c];
    return kOut;
}

inline void SetPixel(CPixelBuffer& k, int x, int y, Pixel kValue)
{
    CBlockLock kLock(k.m_uiBlock);
    unsigned char* p = kLock.GetPointer(k.m_pucPixels);
    // Ends the helper on a null pointer and fails the test, whereas GetPixel returns four zeros in
    // that case.
    ASSERT_TRUE(p);
    unsigned char* d = p + (size_t)y * k.m_iStride + (size_t)x * k.m_iBytesPerPixel;
    for (int c = 0; c < k.m_iBytesPerPixel && c < 4; c++)
        d[c] = (unsigned char)kValue[c];
}

// The 24-bit colour of a pixel, alpha cleared.
inline Pixel Rgb(const CPixelBuffer& k, int x, int y)
{
    Pixel kOut = GetPixel(k, x, y);
    kOut[3] = 0;
    return kOut;
}

inline Pixel Grey(int v, int a = 0)
{
    return Pixel{v, v, v, a};
}

inline const char* StorageName(const ::testing::TestParamInfo<int>& kInfo)
{
    return kInfo.param == PS_TEMPFILE ? "TempFile" : "Heap";
}
} // namespace CanvasTest
