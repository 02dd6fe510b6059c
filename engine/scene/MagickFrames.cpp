#include "engine/scene/MagickFrames.h"

#include "engine/core/MagickIO.h"
#include "engine/core/PictureProbe.h"

#include <magick/MagickCore.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

namespace
{
std::atomic<unsigned long> g_uiWalkMisses{0};

// The frames the reader will make, walked as it walks the blocks, each
// within the limits and their number and pixels together too. The image
// library's own limits, set at start-up, hold whatever the walk cannot see.
bool GifWithinLimits(const unsigned char* d, size_t n, std::vector<SGifFrameSize>& rkFrames)
{
    const SMagickLimits& rkLimits = MagickLimits();
    if (GifWalkFrames(d, n, rkLimits.m_iMaxFrames, rkLimits.m_iMaxPixels,
                      rkLimits.m_iMaxFramePixels, rkFrames) != GIF_WALK_READ)
        return false;
    for (const SGifFrameSize& rkFrame : rkFrames)
        if (!MagickPictureFits(rkFrame.m_iWidth, rkFrame.m_iHeight))
            return false;
    return true;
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

// The disposal method as the file gave it. The reader stores the file's
// three bits whatever they hold, values the enumeration does not name, so
// the field is read as its bytes and never loaded as the enumeration.
int RawDisposal(const Image* pFrame)
{
    std::underlying_type_t<DisposeType> raw;
    static_assert(sizeof(raw) == sizeof(pFrame->dispose), "the field is its underlying type");
    std::memcpy(&raw, &pFrame->dispose, sizeof(raw));
    return (int)raw;
}

unsigned char ColourByte(Quantum q)
{
    return ScaleQuantumToChar(q);
}

bool ReadGifFrames(const unsigned char* pucData, size_t uiSize, int iStorage,
                   std::vector<SMagickFrame>& rkFrames)
{
    MagickEnsureStarted();
    ImageInfo* pInfo = AcquireImageInfo();
    ExceptionInfo* pException = AcquireExceptionInfo();
    // The coder is named here, so ImageMagick never looks at a path; no
    // scene range is set, so every frame comes back.
    CopyMagickString(pInfo->magick, "GIF", MaxTextExtent);
    pInfo->affirm = MagickTrue;
    Image* pList = BlobToImage(pInfo, pucData, uiSize, pException);
    DestroyImageInfo(pInfo);
    bool bOk = pList != nullptr && pException->severity < ErrorException &&
               GetImageListLength(pList) <= (size_t)MagickLimits().m_iMaxFrames;
    for (Image* pFrame = pList; bOk && pFrame; pFrame = GetNextImageInList(pFrame))
    {
        if (!MagickPictureFits((int64_t)pFrame->columns, (int64_t)pFrame->rows))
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
        kFrame.iTag = RawDisposal(pFrame);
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
    return MagickReadFramesBytes(kData.data(), kData.size(), iStorage, rkFrames);
}

bool MagickReadFramesBytes(const unsigned char* pucData, size_t uiSize, int iStorage,
                           std::vector<SMagickFrame>& rkFrames)
{
    rkFrames.clear();
    if (!pucData || uiSize == 0)
        return false;
    if (PictureKindOf(pucData, uiSize) != PICTURE_GIF)
    {
        // Still pictures: one frame through the single-frame reader.
        SMagickFrame kFrame;
        kFrame.spkImage = new KD::CImage(iStorage);
        if (!MagickReadBytes(&kFrame.spkImage->m_kPixels, pucData, uiSize))
            return false;
        rkFrames.push_back(kFrame);
        return true;
    }
    std::vector<SGifFrameSize> kWalked;
    if (!GifWithinLimits(pucData, uiSize, kWalked) ||
        !ReadGifFrames(pucData, uiSize, iStorage, rkFrames))
    {
        rkFrames.clear();
        return false;
    }
    // The frames must be those the walk checked, every one of them.
    bool bSame = rkFrames.size() == kWalked.size();
    for (size_t i = 0; bSame && i < rkFrames.size(); i++)
        bSame = rkFrames[i].spkImage->m_kPixels.m_iWidth == kWalked[i].m_iWidth &&
                rkFrames[i].spkImage->m_kPixels.m_iHeight == kWalked[i].m_iHeight;
    if (!bSame)
    {
        g_uiWalkMisses++;
        rkFrames.clear();
        return false;
    }
    return !rkFrames.empty();
}

unsigned long MagickFrameWalkMisses()
{
    return g_uiWalkMisses.load();
}
