#include "engine/core/MagickIO.h"

#include "platform/win/FileBytes.h"
#include "engine/core/JpegReader.h"
#include "engine/core/JpegWriter.h"
#include "engine/core/PictureProbe.h"
#include "engine/core/PictureTypes.h"
#include "platform/parallel/WorkerPool.h"
#include "platform/win/PictureHeap.h"

#include <magick/MagickCore.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Set once, when the library starts.
SMagickLimits g_kLimits;

// The image library names its coders by the kinds' words.
const char* CoderName(int iKind)
{
    return PictureWordOf(iKind);
}

// The size the decoder will allocate, found as it finds it and checked
// before it runs; a JPEG must also be whole.
bool HeaderDimensionsFit(const unsigned char* d, size_t n)
{
    SPictureProbe kProbe;
    if (!ProbePicture(d, n, kProbe) || !MagickPictureFits(kProbe.m_iWidth, kProbe.m_iHeight))
        return false;
    return kProbe.m_iKind != PICTURE_JPEG || JpegRunsToEnd(d, n, kProbe.m_uiEnd);
}

// A pixel of the library's picture as it reads one: its pixel and its
// colour index.
constexpr MagickSizeType MAGICK_CACHE_PIXEL_BYTES = sizeof(PixelPacket) + sizeof(IndexPacket);
// The pixel cache of the largest picture.
constexpr MagickSizeType MAGICK_MAX_CACHE_BYTES =
    (MagickSizeType)MAGICK_MAX_PIXELS * MAGICK_CACHE_PIXEL_BYTES;

// The library's own limits, equal to the program's, so that a picture the
// program would refuse is refused by the decoder before it allocates its
// pixels, whatever any walk of ours saw. The library accepts what lies
// strictly below a limit, hence the + 1. Memory holds two pictures of the
// largest size (a frame list, or a picture and its copy); no picture is ever
// kept in a file while reading. The system's policy may lower any of them.
void SetReadLimits()
{
    SetMagickResourceLimit(WidthResource, (MagickSizeType)MAGICK_MAX_SIDE + 1);
    SetMagickResourceLimit(HeightResource, (MagickSizeType)MAGICK_MAX_SIDE + 1);
    SetMagickResourceLimit(AreaResource, (MagickSizeType)MAGICK_MAX_PIXELS + 1);
    SetMagickResourceLimit(MemoryResource, 2 * MAGICK_MAX_CACHE_BYTES + 1);
    SetMagickResourceLimit(MapResource, 0);
    SetMagickResourceLimit(DiskResource, 0);
    SetMagickResourceLimit(ListLengthResource, (MagickSizeType)MAGICK_MAX_FRAMES + 1);
}

// The most the library now takes below a limit of ours: ours, or less where
// the system's policy lowered the library's.
int64_t HeldTo(int64_t iOurs, ResourceType eResource)
{
    const MagickSizeType uiLimit = GetMagickResourceLimit(eResource);
    if (uiLimit == MagickResourceInfinity || uiLimit > (MagickSizeType)iOurs)
        return iOurs;
    return uiLimit > 0 ? (int64_t)uiLimit - 1 : 0;
}

// The program's limits as the library, once its limits are set, holds them:
// sides and pixels as it takes them, a picture's pixel cache (and an
// animation's frames together) within the memory it may use while reading.
SMagickLimits HeldLimits()
{
    SMagickLimits k;
    k.m_iMaxWidth = HeldTo(MAGICK_MAX_SIDE, WidthResource);
    k.m_iMaxHeight = HeldTo(MAGICK_MAX_SIDE, HeightResource);
    const int64_t iInMemory = HeldTo((int64_t)(2 * MAGICK_MAX_CACHE_BYTES), MemoryResource) /
                              (int64_t)MAGICK_CACHE_PIXEL_BYTES;
    k.m_iMaxPixels = std::min(HeldTo(MAGICK_MAX_PIXELS, AreaResource), iInMemory);
    k.m_iMaxFrames = (int)HeldTo(MAGICK_MAX_FRAMES, ListLengthResource);
    k.m_iMaxFramePixels = std::min(2 * k.m_iMaxPixels, iInMemory);
    return k;
}

// Writing and resizing our own pictures may need a working copy beside the
// picture (a GIF's colour-indexed copy) that the memory limit does not hold:
// for the length of the call that one copy may go to a file (read and
// written, not mapped).
class CSpillAllowance
{
public:
    CSpillAllowance() { SetMagickResourceLimit(DiskResource, MAGICK_MAX_CACHE_BYTES + 1); }
    ~CSpillAllowance() { SetMagickResourceLimit(DiskResource, 0); }
    CSpillAllowance(const CSpillAllowance&) = delete;
    CSpillAllowance& operator=(const CSpillAllowance&) = delete;
};

// Dots per inch from ImageMagick's resolution: per centimetre x 2.54 + 0.5,
// undefined units 300.
int DpiOf(double dResolution, ResolutionType eUnits)
{
    double d = dResolution;
    if (eUnits == UndefinedResolution)
        return 300;
    if (eUnits == PixelsPerCentimeterResolution)
        d = d * 2.54 + 0.5;
    if (!(d >= 0.0))
        return 0;
    return d >= (double)INT_MAX ? INT_MAX : (int)d;
}

// Copies the image's pixels into the locked buffer, 8 bits per channel in
// B, G, R(, A) order: the same values ExportImagePixels gives for
// CharPixel, without its generic per-channel dispatch. Bands of rows run on
// the worker threads, each through a cache view of its own (a view serves
// one thread at a time).
bool ExportInto(Image* pImage, CPixelBuffer* pBuffer, ExceptionInfo* pException)
{
    CBlockLock kLock(pBuffer->m_uiBlock);
    unsigned char* p = kLock.GetPointer(pBuffer->m_pucPixels);
    if (!p)
        return false;
    const bool bAlpha = pBuffer->m_iFormat == PF_BGRA32;
    const int iWidth = pBuffer->m_iWidth, iHeight = pBuffer->m_iHeight;
    const int iBands = Platform::BandCount(iHeight, (int64_t)iWidth * sizeof(PixelPacket));
    std::vector<CacheView*> kViews((size_t)iBands, nullptr);
    bool bOk = true;
    for (CacheView*& pView : kViews)
        bOk = bOk && (pView = AcquireVirtualCacheView(pImage, pException)) != nullptr;
    std::atomic<bool> kFailed{!bOk};
    if (bOk)
        Platform::RunBands(iBands,
                           [&](int iBand)
                           {
                               const int iFirst = Platform::BandStart(iHeight, iBands, iBand);
                               const int iEnd = Platform::BandStart(iHeight, iBands, iBand + 1);
                               for (int y = iFirst; y < iEnd && !kFailed.load(); y++)
                               {
                                   const PixelPacket* pkRow = GetCacheViewVirtualPixels(
                                       kViews[(size_t)iBand], 0, y, (size_t)iWidth, 1, pException);
                                   if (!pkRow)
                                   {
                                       kFailed = true;
                                       return;
                                   }
                                   unsigned char* d = p + (size_t)y * pBuffer->m_iStride;
                                   if (bAlpha)
                                   {
                                       for (int x = 0; x < iWidth; x++, d += 4)
                                       {
                                           d[0] = ScaleQuantumToChar(GetPixelBlue(pkRow + x));
                                           d[1] = ScaleQuantumToChar(GetPixelGreen(pkRow + x));
                                           d[2] = ScaleQuantumToChar(GetPixelRed(pkRow + x));
                                           d[3] = ScaleQuantumToChar(GetPixelAlpha(pkRow + x));
                                       }
                                   }
                                   else
                                   {
                                       for (int x = 0; x < iWidth; x++, d += 3)
                                       {
                                           d[0] = ScaleQuantumToChar(GetPixelBlue(pkRow + x));
                                           d[1] = ScaleQuantumToChar(GetPixelGreen(pkRow + x));
                                           d[2] = ScaleQuantumToChar(GetPixelRed(pkRow + x));
                                       }
                                   }
                               }
                           });
    for (CacheView* pView : kViews)
        if (pView)
            DestroyCacheView(pView);
    return !kFailed.load();
}

// An 8-bit value as a quantum, as the library scales it (x 257 at 16 bits);
// its own macro is not public.
inline Quantum CharToQuantum(unsigned char uc)
{
    static_assert(QuantumRange % 255 == 0, "an 8-bit value scales by a whole factor");
    return (Quantum)((unsigned int)(QuantumRange / 255) * uc);
}

// The other way: the buffer's rows into the image's pixels, as
// ImportImagePixels stores CharPixel "BGR" (opacity left at 0, opaque, as
// after ResetImagePixels) or "BGRA", in bands of rows as above.
bool ImportFrom(Image* pImage, const CPixelBuffer* pBuffer, const unsigned char* p,
                ExceptionInfo* pException)
{
    const bool bAlpha = pBuffer->m_iFormat == PF_BGRA32;
    const int iWidth = pBuffer->m_iWidth, iHeight = pBuffer->m_iHeight;
    const int iBands = Platform::BandCount(iHeight, (int64_t)iWidth * sizeof(PixelPacket));
    std::vector<CacheView*> kViews((size_t)iBands, nullptr);
    bool bOk = true;
    for (CacheView*& pView : kViews)
        bOk = bOk && (pView = AcquireAuthenticCacheView(pImage, pException)) != nullptr;
    std::atomic<bool> kFailed{!bOk};
    if (bOk)
        Platform::RunBands(
            iBands,
            [&](int iBand)
            {
                CacheView* pView = kViews[(size_t)iBand];
                const int iFirst = Platform::BandStart(iHeight, iBands, iBand);
                const int iEnd = Platform::BandStart(iHeight, iBands, iBand + 1);
                for (int y = iFirst; y < iEnd && !kFailed.load(); y++)
                {
                    PixelPacket* q =
                        QueueCacheViewAuthenticPixels(pView, 0, y, (size_t)iWidth, 1, pException);
                    if (!q)
                    {
                        kFailed = true;
                        return;
                    }
                    const unsigned char* s = p + (size_t)y * pBuffer->m_iStride;
                    for (int x = 0; x < iWidth; x++, q++, s += bAlpha ? 4 : 3)
                    {
                        SetPixelBlue(q, CharToQuantum(s[0]));
                        SetPixelGreen(q, CharToQuantum(s[1]));
                        SetPixelRed(q, CharToQuantum(s[2]));
                        if (bAlpha)
                            SetPixelAlpha(q, CharToQuantum(s[3]));
                        else
                            SetPixelOpacity(q, OpaqueOpacity);
                    }
                    if (SyncCacheViewAuthenticPixels(pView, pException) == MagickFalse)
                        kFailed = true;
                }
            });
    for (CacheView* pView : kViews)
        if (pView)
            DestroyCacheView(pView);
    return !kFailed.load();
}
// Writes the bytes as the whole file; a file that could not be written
// whole is removed.
bool WriteWholeFile(const char* pcPath, const void* pvData, size_t uiLength)
{
    FILE* f = fopen(pcPath, "wb");
    if (!f)
        return false;
    bool bOk = fwrite(pvData, 1, uiLength, f) == uiLength;
    bOk = (fclose(f) == 0) && bOk;
    if (!bOk)
        unlink(pcPath);
    return bOk;
}

// The library's aligned blocks (its pixel caches among them): uiSize bytes
// on a uiAlignment boundary, from the picture heap whenever its alignment
// will do, all zero. A coder that stops on an error part-way hands over
// its picture with the rows it never reached as the cache held them: black
// then, as a large picture's fresh mapping already reads, not what an
// earlier picture left in the heap.
void* AllocateAligned(const size_t uiSize, const size_t uiAlignment)
{
    const size_t uiBytes = uiSize ? uiSize : 1;
    if (uiAlignment <= Platform::PICTURE_MEMORY_ALIGN)
        return Platform::AllocatePictureMemory(uiBytes, true);
    void* pv = nullptr;
    if (posix_memalign(&pv, uiAlignment, uiBytes) != 0)
        return nullptr;
    memset(pv, 0, uiBytes);
    return pv;
}

// The first frame of the file through the named coder, or only its header
// (size, resolution, depth) when bHeaderOnly.
Image* ReadWithLibrary(const unsigned char* pucData, size_t uiSize, int iKind, bool bHeaderOnly,
                       ExceptionInfo* pException)
{
    ImageInfo* pInfo = AcquireImageInfo();
    // The coder is named here, so ImageMagick never looks at the path.
    CopyMagickString(pInfo->magick, CoderName(iKind), MaxTextExtent);
    pInfo->affirm = MagickTrue;
    pInfo->scene = 0;
    pInfo->number_scenes = 1;
    Image* pImage = bHeaderOnly ? PingBlob(pInfo, pucData, uiSize, pException)
                                : BlobToImage(pInfo, pucData, uiSize, pException);
    DestroyImageInfo(pInfo);
    return pImage;
}
} // namespace

void MagickEnsureStarted()
{
    static std::once_flag s_kGenesis;
    std::call_once(s_kGenesis,
                   []
                   {
                       // The library's copies of a picture are as large as
                       // ours, and come and go with every read and write.
                       SetMagickAlignedMemoryMethods(AllocateAligned, [](void* pv)
                                                     { Platform::FreePictureMemory(pv); });
                       MagickCoreGenesis(nullptr, MagickFalse);
                       SetReadLimits();
                       g_kLimits = HeldLimits();
                   });
}

const SMagickLimits& MagickLimits()
{
    MagickEnsureStarted();
    return g_kLimits;
}

bool MagickPictureFits(int64_t iWidth, int64_t iHeight)
{
    // Each side first, so that the product cannot overflow.
    const SMagickLimits& k = MagickLimits();
    return iWidth > 0 && iHeight > 0 && iWidth <= k.m_iMaxWidth && iHeight <= k.m_iMaxHeight &&
           iWidth * iHeight <= k.m_iMaxPixels;
}

bool MagickReadFileBytes(const char* pcPath, std::vector<unsigned char>& kData)
{
    return ReadRegularFile(pcPath, MAGICK_MAX_FILE_BYTES, kData) == FILE_READ_OK && !kData.empty();
}

bool MagickReadFile(CPixelBuffer* pBuffer, const char* pcPath)
{
    if (!pBuffer || !pcPath)
        return false;
    std::vector<unsigned char> kData;
    return MagickReadFileBytes(pcPath, kData) &&
           MagickReadBytes(pBuffer, kData.data(), kData.size());
}

bool MagickReadBytes(CPixelBuffer* pBuffer, const unsigned char* pucData, size_t uiSize)
{
    if (!pBuffer || !pucData || uiSize == 0)
        return false;
    const int iKind = PictureKindOf(pucData, uiSize);
    if (iKind == PICTURE_NONE || !HeaderDimensionsFit(pucData, uiSize))
        return false;

    MagickEnsureStarted();
    ExceptionInfo* pException = AcquireExceptionInfo();
    // Read into a fresh buffer, so that a failure leaves the caller's as it was.
    CPixelBuffer kRead;
    const int16_t sStorage = pBuffer->m_sStorage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP;
    kRead.m_sStorage = sStorage;
    kRead.m_sAlignRows = pBuffer->m_sAlignRows;
    // A JPEG libjpeg hands over as our rows is decoded straight into them;
    // the library reads only its header, for the resolution and depth as it
    // has always read them. Any other file, or one the direct decoder leaves
    // alone, is read whole by the library.
    Image* pImage = nullptr;
    bool bDecoded = false;
    if (iKind == PICTURE_JPEG)
    {
        pImage = ReadWithLibrary(pucData, uiSize, iKind, true, pException);
        bDecoded =
            pImage && pException->severity < ErrorException && pImage->matte == MagickFalse &&
            MagickPictureFits((int64_t)pImage->columns, (int64_t)pImage->rows) &&
            JpegDecode(pucData, uiSize, &kRead) && (size_t)kRead.m_iWidth == pImage->columns &&
            (size_t)kRead.m_iHeight == pImage->rows;
        if (!bDecoded)
        {
            PixelBufferDestroy(&kRead);
            kRead = CPixelBuffer();
            kRead.m_sStorage = sStorage;
            kRead.m_sAlignRows = pBuffer->m_sAlignRows;
            if (pImage)
                DestroyImageList(pImage);
            pImage = nullptr;
            DestroyExceptionInfo(pException);
            pException = AcquireExceptionInfo();
        }
    }
    if (!bDecoded)
        pImage = ReadWithLibrary(pucData, uiSize, iKind, false, pException);
    bool bOk = pImage && pException->severity < ErrorException &&
               MagickPictureFits((int64_t)pImage->columns, (int64_t)pImage->rows);
    if (bOk)
    {
        if (!bDecoded)
        {
            const int iFormat = pImage->matte != MagickFalse ? PF_BGRA32 : PF_BGR24;
            bOk = PixelBufferCreate(&kRead, (int)pImage->columns, (int)pImage->rows, iFormat, 0) &&
                  ExportInto(pImage, &kRead, pException);
        }
        if (bOk && pBuffer->m_sStorage == PS_EXTERNAL)
            bOk = PixelBufferCopy(pBuffer, &kRead);
        else if (bOk)
        {
            PixelBufferDestroy(pBuffer);
            int16_t sAlign = pBuffer->m_sAlignRows;
            int iDpiX = pBuffer->m_iDpiX, iDpiY = pBuffer->m_iDpiY;
            *pBuffer = kRead;
            pBuffer->m_sAlignRows = sAlign;
            pBuffer->m_iDpiX = iDpiX;
            pBuffer->m_iDpiY = iDpiY;
            kRead = CPixelBuffer();
        }
        if (bOk)
        {
            pBuffer->m_iDpiX = DpiOf(pImage->x_resolution, pImage->units);
            pBuffer->m_iDpiY = DpiOf(pImage->y_resolution, pImage->units);
            pBuffer->m_iSourceInfo = (int32_t)pImage->depth;
        }
    }
    PixelBufferDestroy(&kRead);
    if (pImage)
        DestroyImageList(pImage);
    DestroyExceptionInfo(pException);
    return bOk;
}

_Image* MagickMakeImage(const CPixelBuffer* pBuffer)
{
    if (!pBuffer || (pBuffer->m_iFormat != PF_BGRA32 && pBuffer->m_iFormat != PF_BGR24) ||
        !PixelBufferHasPixels(pBuffer) || pBuffer->m_iWidth < 1 || pBuffer->m_iHeight < 1)
        return nullptr;
    // Beyond the limits the library would refuse the picture anyway.
    if (!MagickPictureFits(pBuffer->m_iWidth, pBuffer->m_iHeight))
        return nullptr;
    MagickEnsureStarted();
    CBlockLock kLock(pBuffer->m_uiBlock);
    const unsigned char* p = kLock.GetPointer(pBuffer->m_pucPixels);
    if (!p)
        return nullptr;
    // Made as ConstituteImage makes it from CharPixel rows (8 bits deep,
    // with matte for a map with alpha), but read straight from our rows,
    // padded or not, in bands on the worker threads.
    ExceptionInfo* pException = AcquireExceptionInfo();
    Image* pImage = AcquireImage(nullptr);
    if (pImage)
    {
        pImage->depth = 8;
        pImage->matte = pBuffer->m_iFormat == PF_BGRA32 ? MagickTrue : MagickFalse;
        if (SetImageExtent(pImage, (size_t)pBuffer->m_iWidth, (size_t)pBuffer->m_iHeight) ==
                MagickFalse ||
            !ImportFrom(pImage, pBuffer, p, pException))
            pImage = DestroyImage(pImage);
    }
    DestroyExceptionInfo(pException);
    if (pImage)
    {
        pImage->x_resolution = pBuffer->m_iDpiX;
        pImage->y_resolution = pBuffer->m_iDpiY;
        // The values are dots per inch; left undefined, a JPEG would carry
        // them as a bare aspect ratio and read back as 300 dpi.
        pImage->units = PixelsPerInchResolution;
    }
    return pImage;
}

bool MagickWriteFile(CPixelBuffer* pBuffer, const char* pcPath, int iQuality)
{
    if (!pcPath || !PixelBufferHasPixels(pBuffer))
        return false;
    const int iKind = PictureKindOfPath(pcPath, true);
    // One set of limits for every type: a picture that could not be read
    // back is not written, whichever road would write it.
    if (iKind == PICTURE_NONE || !MagickPictureFits(pBuffer->m_iWidth, pBuffer->m_iHeight))
        return false;
    if (iKind == PICTURE_JPEG && JpegWriterCovers(pBuffer, iQuality))
    {
        // The same bytes as the library's coder, from our rows directly.
        std::vector<unsigned char> kBytes;
        return JpegEncode(pBuffer, iQuality, kBytes) &&
               WriteWholeFile(pcPath, kBytes.data(), kBytes.size());
    }
    MagickEnsureStarted();
    CSpillAllowance kSpill;
    Image* pImage = MagickMakeImage(pBuffer);
    if (!pImage)
        return false;
    ImageInfo* pInfo = AcquireImageInfo();
    ExceptionInfo* pException = AcquireExceptionInfo();
    if (iQuality >= 0)
    {
        pInfo->quality = (size_t)iQuality;
        pImage->quality = (size_t)iQuality;
    }
    // Encode with the named coder only; the bytes are written by us.
    CopyMagickString(pInfo->magick, CoderName(iKind), MaxTextExtent);
    CopyMagickString(pImage->magick, CoderName(iKind), MaxTextExtent);
    pInfo->affirm = MagickTrue;
    size_t uiLength = 0;
    void* pBlob = ImageToBlob(pInfo, pImage, &uiLength, pException);
    bool bOk = pBlob && uiLength > 0 && pException->severity < ErrorException;
    if (bOk)
    {
        bOk = PictureKindOf((const unsigned char*)pBlob, uiLength) == iKind;
    }
    if (bOk)
        bOk = WriteWholeFile(pcPath, pBlob, uiLength);
    if (pBlob)
        RelinquishMagickMemory(pBlob);
    DestroyImageInfo(pInfo);
    DestroyImage(pImage);
    DestroyExceptionInfo(pException);
    return bOk;
}

bool MagickZoom(CPixelBuffer* pSource, int iWidth, int iHeight, CPixelBuffer* pTarget)
{
    if (!pTarget || pTarget == pSource || !MagickPictureFits(iWidth, iHeight))
        return false;
    CSpillAllowance kSpill;
    Image* pImage = MagickMakeImage(pSource);
    if (!pImage)
        return false;
    ExceptionInfo* pException = AcquireExceptionInfo();
    Image* pZoomed = ResizeImage(pImage, (size_t)iWidth, (size_t)iHeight, pImage->filter,
                                 pImage->blur, pException);
    bool bOk = pZoomed && pException->severity < ErrorException &&
               PixelBufferCreate(pTarget, iWidth, iHeight, pSource->m_iFormat, 0) &&
               ExportInto(pZoomed, pTarget, pException);
    if (pZoomed)
        DestroyImage(pZoomed);
    DestroyImage(pImage);
    DestroyExceptionInfo(pException);
    return bOk;
}
