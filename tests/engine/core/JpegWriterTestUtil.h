#pragma once
// Pictures for the JPEG writer's tests, and what ImageMagick's own coder
// writes for them.

#include "engine/core/MagickIO.h"
#include "engine/core/PixelBuffer.h"

#include <gtest/gtest.h>
#include <magick/MagickCore.h>

#include <cstdint>
#include <vector>

namespace JpegWriterTestUtil
{
// What ImageMagick's own JPEG coder writes for the buffer, called as the
// writer called it before our rows went to libjpeg directly.
inline std::vector<unsigned char> ThroughImageMagick(const CPixelBuffer& k, int iQuality)
{
    std::vector<unsigned char> kBytes;
    MagickEnsureStarted();
    Image* pImage = MagickMakeImage(&k);
    if (!pImage)
        return kBytes;
    ImageInfo* pInfo = AcquireImageInfo();
    ExceptionInfo* pException = AcquireExceptionInfo();
    pInfo->quality = pImage->quality = (size_t)iQuality;
    CopyMagickString(pInfo->magick, "JPEG", MaxTextExtent);
    CopyMagickString(pImage->magick, "JPEG", MaxTextExtent);
    pInfo->affirm = MagickTrue;
    size_t uiLength = 0;
    void* pBlob = ImageToBlob(pInfo, pImage, &uiLength, pException);
    if (pBlob && pException->severity < ErrorException)
        kBytes.assign((unsigned char*)pBlob, (unsigned char*)pBlob + uiLength);
    if (pBlob)
        RelinquishMagickMemory(pBlob);
    DestroyImageInfo(pInfo);
    DestroyImage(pImage);
    DestroyExceptionInfo(pException);
    return kBytes;
}

enum EContent
{
    PHOTO, // texture in every channel, so that the transforms differ
    GREY,  // every pixel grey, all 256 values
    ALMOST // grey but for one pixel
};

// A picture of the given content; rows aligned to 4 bytes when asked.
inline void Make(CPixelBuffer& k, int iWidth, int iHeight, EContent eContent,
                 int iStorage = PS_HEAP, int iAlign = 0)
{
    k.m_sStorage = (int16_t)iStorage;
    k.m_sAlignRows = (int16_t)iAlign;
    ASSERT_TRUE(PixelBufferCreate(&k, iWidth, iHeight, PF_BGR24, 0));
    CBlockLock kLock(k.m_uiBlock);
    unsigned char* p = kLock.GetPointer(k.m_pucPixels);
    ASSERT_TRUE(p);
    uint32_t uiSeed = 12345;
    for (int y = 0; y < iHeight; y++)
        for (int x = 0; x < iWidth; x++)
        {
            unsigned char* d = p + (size_t)y * k.m_iStride + 3 * (size_t)x;
            uiSeed = uiSeed * 1103515245u + 12345u;
            const int iNoise = (int)(uiSeed >> 24) % 40;
            if (eContent == PHOTO)
            {
                d[0] = (unsigned char)(x * 7 + iNoise);
                d[1] = (unsigned char)(y * 5 + 2 * iNoise);
                d[2] = (unsigned char)((x * y) / 3 + iNoise);
            }
            else
                d[0] = d[1] = d[2] = (unsigned char)((y * iWidth + x) * 255 / (iWidth * iHeight));
        }
    if (eContent == ALMOST)
        p[(size_t)(iHeight / 2) * k.m_iStride + 3 * (size_t)(iWidth / 2)] ^= 1;
}
} // namespace JpegWriterTestUtil
