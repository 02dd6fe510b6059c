#include "engine/scene/MagickFrames.h"

#include "engine/core/MagickIO.h"

#include <magick/MagickCore.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace
{
uint32_t Le16(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}

bool IsGif(const std::vector<unsigned char>& kData)
{
    return kData.size() >= 6 && (std::memcmp(kData.data(), "GIF87a", 6) == 0 ||
                                 std::memcmp(kData.data(), "GIF89a", 6) == 0);
}

bool FrameFits(long long iWidth, long long iHeight)
{
    return iWidth > 0 && iHeight > 0 && iWidth * iHeight * 4 <= INT_MAX;
}

// Walks the GIF's blocks: every image descriptor must announce a size that
// fits, their number must stay within the limit, and so must their bytes.
bool GifWithinLimits(const std::vector<unsigned char>& kData)
{
    const unsigned char* d = kData.data();
    const size_t n = kData.size();
    if (n < 13 || !FrameFits(Le16(d + 6), Le16(d + 8)))
        return false;
    size_t p = 13;
    if (d[10] & 0x80)
        p += 3u << ((d[10] & 7) + 1);
    int iFrames = 0;
    long long iBytes = 0;
    auto SkipSubBlocks = [&](size_t& rp)
    {
        while (rp < n && d[rp] != 0)
            rp += (size_t)d[rp] + 1;
        rp++;
    };
    while (p < n && d[p] != 0x3B)
    {
        if (d[p] == 0x2C)
        {
            if (p + 10 > n)
                break;
            long long iWidth = Le16(d + p + 5), iHeight = Le16(d + p + 7);
            if (!FrameFits(iWidth, iHeight) || ++iFrames > MAGICK_MAX_FRAMES)
                return false;
            iBytes += iWidth * iHeight * 4;
            if (iBytes > MAGICK_MAX_FRAME_BYTES)
                return false;
            unsigned char ucFlags = d[p + 9];
            p += 10;
            if (ucFlags & 0x80)
                p += 3u << ((ucFlags & 7) + 1);
            p++; // LZW minimum code size
            SkipSubBlocks(p);
        }
        else if (d[p] == 0x21)
        {
            p += 2;
            SkipSubBlocks(p);
        }
        else
            p++; // the decoder passes over stray bytes looking for a block, so does the walk
    }
    return iFrames > 0;
}

bool ExportFrame(Image* pImage, CPixelBuffer* pBuffer, ExceptionInfo* pException)
{
    const char* pcMap = pBuffer->m_iFormat == PF_BGRA32 ? "BGRA" : "BGR";
    CBlockLock kLock(pBuffer->m_uiBlock);
    unsigned char* p = kLock.GetPointer(pBuffer->m_pucPixels);
    if (!p)
        return false;
    for (int y = 0; y < pBuffer->m_iHeight; y++)
    {
        if (ExportImagePixels(pImage, 0, y, pBuffer->m_iWidth, 1, pcMap, CharPixel,
                              p + (size_t)y * pBuffer->m_iStride, pException) == MagickFalse)
            return false;
    }
    return true;
}

unsigned char ColourByte(Quantum q)
{
    return ScaleQuantumToChar(q);
}

bool ReadGifFrames(const std::vector<unsigned char>& kData, int iStorage,
                   std::vector<SMagickFrame>& rkFrames)
{
    MagickEnsureStarted();
    ImageInfo* pInfo = AcquireImageInfo();
    ExceptionInfo* pException = AcquireExceptionInfo();
    // The coder is named here, so ImageMagick never looks at a path; no
    // scene range is set, so every frame comes back.
    CopyMagickString(pInfo->magick, "GIF", MaxTextExtent);
    pInfo->affirm = MagickTrue;
    Image* pList = BlobToImage(pInfo, kData.data(), kData.size(), pException);
    DestroyImageInfo(pInfo);
    bool bOk = pList != nullptr && pException->severity < ErrorException &&
               GetImageListLength(pList) <= (size_t)MAGICK_MAX_FRAMES;
    for (Image* pFrame = pList; bOk && pFrame; pFrame = GetNextImageInList(pFrame))
    {
        if (!FrameFits((long long)pFrame->columns, (long long)pFrame->rows))
        {
            bOk = false;
            break;
        }
        SMagickFrame kFrame;
        kFrame.spkImage = new KD::CImage(iStorage);
        const int iFormat = pFrame->matte != MagickFalse ? PF_BGRA32 : PF_BGR24;
        // A frame whose pixels cannot be had is not filled: the read fails.
        if (!kFrame.spkImage->Create((int)pFrame->columns, (int)pFrame->rows, iFormat) ||
            !ExportFrame(pFrame, &kFrame.spkImage->m_kPixels, pException))
        {
            bOk = false;
            break;
        }
        kFrame.spkImage->m_kPixels.m_iDpiX = MagickFrameDpi(pFrame->x_resolution, pFrame->units);
        kFrame.spkImage->m_kPixels.m_iDpiY = MagickFrameDpi(pFrame->y_resolution, pFrame->units);
        kFrame.iTag = (int)pFrame->dispose;
        kFrame.iDelay = pFrame->delay > (size_t)INT_MAX ? INT_MAX : (int)pFrame->delay;
        kFrame.iX = (int)pFrame->page.x;
        kFrame.iY = (int)pFrame->page.y;
        kFrame.aucColour[0] = ColourByte(pFrame->background_color.red);
        kFrame.aucColour[1] = ColourByte(pFrame->background_color.green);
        kFrame.aucColour[2] = ColourByte(pFrame->background_color.blue);
        rkFrames.push_back(kFrame);
    }
    if (pList)
        DestroyImageList(pList);
    DestroyExceptionInfo(pException);
    return bOk;
}
} // namespace

int MagickFrameDpi(double dResolution, int iUnits)
{
    double d = dResolution;
    if (iUnits == UndefinedResolution)
        return 300;
    if (iUnits == PixelsPerCentimeterResolution)
        d = d * 2.54 + 0.5;
    if (!(d >= 0.0))
        return 0;
    return d >= (double)INT_MAX ? INT_MAX : (int)d;
}

bool MagickReadFrames(const char* pcPath, int iStorage, std::vector<SMagickFrame>& rkFrames)
{
    rkFrames.clear();
    if (!pcPath)
        return false;
    // Read once: every check and the decoder take these bytes.
    std::vector<unsigned char> kData;
    if (!MagickReadFileBytes(pcPath, kData))
        return false;
    if (!IsGif(kData))
    {
        // Still pictures: one frame through the single-frame reader.
        SMagickFrame kFrame;
        kFrame.spkImage = new KD::CImage(iStorage);
        if (!MagickReadBytes(&kFrame.spkImage->m_kPixels, kData.data(), kData.size()))
            return false;
        rkFrames.push_back(kFrame);
        return true;
    }
    if (!GifWithinLimits(kData) || !ReadGifFrames(kData, iStorage, rkFrames))
    {
        rkFrames.clear();
        return false;
    }
    return !rkFrames.empty();
}
