#include "engine/core/MagickIO.h"

#include "platform/parallel/WorkerPool.h"
#include "platform/win/PictureHeap.h"

#include <magick/MagickCore.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Largest file read into memory before decoding.
constexpr long MAGICK_MAX_FILE_BYTES = 0x7FFFFFFF;

enum ECoder
{
    CODER_NONE,
    CODER_BMP,
    CODER_JPEG,
    CODER_GIF
};

const char* CoderName(ECoder eCoder)
{
    switch (eCoder)
    {
    case CODER_BMP:
        return "BMP";
    case CODER_JPEG:
        return "JPEG";
    case CODER_GIF:
        return "GIF";
    default:
        return nullptr;
    }
}

ECoder CoderOfBytes(const std::vector<unsigned char>& kData)
{
    if (kData.size() >= 2 && kData[0] == 'B' && kData[1] == 'M')
        return CODER_BMP;
    if (kData.size() >= 3 && kData[0] == 0xFF && kData[1] == 0xD8 && kData[2] == 0xFF)
        return CODER_JPEG;
    if (kData.size() >= 6 &&
        (memcmp(kData.data(), "GIF87a", 6) == 0 || memcmp(kData.data(), "GIF89a", 6) == 0))
        return CODER_GIF;
    return CODER_NONE;
}

ECoder CoderOfPath(const char* pcPath)
{
    const char* pcSlash = strrchr(pcPath, '/');
    const char* pcDot = strrchr(pcSlash ? pcSlash + 1 : pcPath, '.');
    if (!pcDot)
        return CODER_NONE;
    std::string kExt;
    for (const char* p = pcDot + 1; *p; p++)
        kExt += (char)((*p >= 'A' && *p <= 'Z') ? *p - 'A' + 'a' : *p);
    if (kExt == "jpg" || kExt == "jpeg" || kExt == "jpe")
        return CODER_JPEG;
    if (kExt == "bmp")
        return CODER_BMP;
    if (kExt == "gif")
        return CODER_GIF;
    return CODER_NONE;
}

uint32_t Le16(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}
uint32_t Be16(const unsigned char* p)
{
    return (uint32_t)p[0] << 8 | (uint32_t)p[1];
}
uint32_t Le32(const unsigned char* p)
{
    return Le16(p) | Le16(p + 2) << 16;
}

// A picture the pixel buffer could hold whatever the format it decodes to.
bool DimensionsFit(int64_t iWidth, int64_t iHeight)
{
    return iWidth > 0 && iHeight > 0 && iWidth * iHeight * 4 <= INT_MAX;
}

// The size a header announces, checked before the decoder allocates for it;
// a JPEG must also be whole.
bool HeaderDimensionsFit(ECoder eCoder, const std::vector<unsigned char>& kData)
{
    const unsigned char* d = kData.data();
    const size_t n = kData.size();
    if (eCoder == CODER_BMP)
    {
        if (n < 26)
            return false;
        uint32_t uiInfoSize = Le32(d + 14);
        if (uiInfoSize == 12)
            return DimensionsFit(Le16(d + 18), Le16(d + 20));
        int32_t iWidth = (int32_t)Le32(d + 18);
        int32_t iHeight = (int32_t)Le32(d + 22);
        return uiInfoSize >= 16 && DimensionsFit(iWidth, std::llabs((int64_t)iHeight));
    }
    if (eCoder == CODER_GIF)
    {
        if (n < 13 || !DimensionsFit(Le16(d + 6), Le16(d + 8)))
            return false;
        // Walk to the first image descriptor; extensions are sub-blocks.
        size_t p = 13;
        if (d[10] & 0x80)
            p += 3u << ((d[10] & 7) + 1);
        while (p < n)
        {
            if (d[p] == 0x2C)
                return p + 9 <= n && DimensionsFit(Le16(d + p + 5), Le16(d + p + 7));
            if (d[p] != 0x21 || p + 2 > n)
                return false;
            p += 2;
            while (p < n && d[p] != 0)
                p += (size_t)d[p] + 1;
            p++;
        }
        return false;
    }
    if (eCoder == CODER_JPEG)
    {
        // Walk the markers: a frame header (SOF0..SOF15 but DHT, JPG, DAC)
        // before the first scan, and the end-of-image marker after the
        // last one; the decoder itself pads a cut-off scan without a word.
        size_t p = 2;
        bool bFrame = false;
        while (p + 2 <= n)
        {
            if (d[p] != 0xFF)
                return false;
            const unsigned char m = d[p + 1];
            if (m == 0xFF)
            {
                p++;
                continue;
            }
            if (m == 0xD9)
                return bFrame;
            if (m == 0x01 || (m >= 0xD0 && m <= 0xD8))
            {
                p += 2;
                continue;
            }
            if (p + 4 > n)
                return false;
            const uint32_t uiLength = Be16(d + p + 2);
            if (uiLength < 2)
                return false;
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC && !bFrame)
            {
                if (uiLength < 7 || p + 9 > n || !DimensionsFit(Be16(d + p + 7), Be16(d + p + 5)))
                    return false;
                bFrame = true;
            }
            p += 2 + uiLength;
            if (m == 0xDA)
            {
                if (!bFrame)
                    return false;
                // Entropy-coded data: 0xFF is followed by 0x00 (stuffing) or
                // a restart marker; anything else is the next marker.
                while (p + 1 < n &&
                       !(d[p] == 0xFF && d[p + 1] != 0 && !(d[p + 1] >= 0xD0 && d[p + 1] <= 0xD7)))
                    p++;
                if (p + 1 >= n)
                    return false;
            }
        }
        return false;
    }
    return false;
}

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
} // namespace

void MagickEnsureStarted()
{
    static std::once_flag s_kGenesis;
    std::call_once(s_kGenesis,
                   []
                   {
                       // The library's copies of a picture are as large as
                       // ours, and come and go with every read and write.
                       SetMagickAlignedMemoryMethods(
                           [](const size_t uiCount, const size_t uiQuantum) -> void*
                           {
                               if (uiQuantum != 0 && uiCount > SIZE_MAX / uiQuantum)
                                   return nullptr;
                               return Platform::AllocatePictureMemory(uiCount * uiQuantum, false);
                           },
                           [](void* pv) { Platform::FreePictureMemory(pv); });
                       MagickCoreGenesis(nullptr, MagickFalse);
                   });
}

bool MagickReadFileBytes(const char* pcPath, std::vector<unsigned char>& kData)
{
    FILE* f = fopen(pcPath, "rb");
    if (!f)
        return false;
    bool bOk = fseek(f, 0, SEEK_END) == 0;
    long iSize = bOk ? ftell(f) : -1;
    bOk = bOk && iSize > 0 && iSize <= MAGICK_MAX_FILE_BYTES && fseek(f, 0, SEEK_SET) == 0;
    if (bOk)
    {
        try
        {
            kData.resize((size_t)iSize);
            bOk = fread(kData.data(), 1, kData.size(), f) == kData.size();
        }
        catch (const std::bad_alloc&)
        {
            bOk = false;
        }
    }
    fclose(f);
    return bOk;
}

bool MagickReadFile(CPixelBuffer* pBuffer, const char* pcPath)
{
    if (!pBuffer || !pcPath)
        return false;
    std::vector<unsigned char> kData;
    if (!MagickReadFileBytes(pcPath, kData))
        return false;
    const ECoder eCoder = CoderOfBytes(kData);
    if (eCoder == CODER_NONE || !HeaderDimensionsFit(eCoder, kData))
        return false;

    MagickEnsureStarted();
    ImageInfo* pInfo = AcquireImageInfo();
    ExceptionInfo* pException = AcquireExceptionInfo();
    // The coder is named here, so ImageMagick never looks at the path.
    CopyMagickString(pInfo->magick, CoderName(eCoder), MaxTextExtent);
    pInfo->affirm = MagickTrue;
    pInfo->scene = 0;
    pInfo->number_scenes = 1;
    Image* pImage = BlobToImage(pInfo, kData.data(), kData.size(), pException);
    pInfo = DestroyImageInfo(pInfo);
    bool bOk = pImage && pException->severity < ErrorException &&
               DimensionsFit((int64_t)pImage->columns, (int64_t)pImage->rows);
    if (bOk)
    {
        // Read into a fresh buffer, so that a failure leaves the caller's as it was.
        CPixelBuffer kRead;
        kRead.m_sStorage = pBuffer->m_sStorage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP;
        kRead.m_sAlignRows = pBuffer->m_sAlignRows;
        const int iFormat = pImage->matte != MagickFalse ? PF_BGRA32 : PF_BGR24;
        bOk = PixelBufferCreate(&kRead, (int)pImage->columns, (int)pImage->rows, iFormat, 0) &&
              ExportInto(pImage, &kRead, pException);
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
        PixelBufferDestroy(&kRead);
        if (bOk)
        {
            pBuffer->m_iDpiX = DpiOf(pImage->x_resolution, pImage->units);
            pBuffer->m_iDpiY = DpiOf(pImage->y_resolution, pImage->units);
            pBuffer->m_iSourceInfo = (int32_t)pImage->depth;
        }
    }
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
    const ECoder eCoder = CoderOfPath(pcPath);
    if (eCoder == CODER_NONE)
        return false;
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
    CopyMagickString(pInfo->magick, CoderName(eCoder), MaxTextExtent);
    CopyMagickString(pImage->magick, CoderName(eCoder), MaxTextExtent);
    pInfo->affirm = MagickTrue;
    size_t uiLength = 0;
    void* pBlob = ImageToBlob(pInfo, pImage, &uiLength, pException);
    bool bOk = pBlob && uiLength > 0 && pException->severity < ErrorException;
    if (bOk)
    {
        std::vector<unsigned char> kHead((unsigned char*)pBlob,
                                         (unsigned char*)pBlob + std::min<size_t>(uiLength, 8));
        bOk = CoderOfBytes(kHead) == eCoder;
    }
    if (bOk)
    {
        FILE* f = fopen(pcPath, "wb");
        bOk = f != nullptr;
        if (f)
        {
            bOk = fwrite(pBlob, 1, uiLength, f) == uiLength;
            bOk = (fclose(f) == 0) && bOk;
            if (!bOk)
                unlink(pcPath);
        }
    }
    if (pBlob)
        RelinquishMagickMemory(pBlob);
    DestroyImageInfo(pInfo);
    DestroyImage(pImage);
    DestroyExceptionInfo(pException);
    return bOk;
}

bool MagickZoom(CPixelBuffer* pSource, int iWidth, int iHeight, CPixelBuffer* pTarget)
{
    if (!pTarget || pTarget == pSource || iWidth < 1 || iHeight < 1)
        return false;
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
