/*
 * Creates, copies and transforms pixel buffers whose pixels sit in heap memory, in a block of the
 * temporary-file store or in memory borrowed from the caller. Sizes and allocation go through
 * CreatePixels, except that a copy into temporary-file storage takes its own route through
 * CopyIntoBlock. Operations that may change the shape run through RunInto: with a separate target
 * they write into it, and in place they build a shell buffer first, which PixelBufferAdoptResult
 * then moves into the source. A failed in-place operation therefore leaves the old pixels in
 * place. Pixel access to a block needs a lock, held by CBlockLock for the length of a scope.
 */
#include "engine/core/PixelBuffer.h"

#include "engine/core/BlockStore.h"
#include "engine/core/MagickIO.h"
#include "platform/parallel/WorkerPool.h"
#include "platform/win/PictureHeap.h"
#include "platform/zoom/Zoom.h"

#include <sys/mman.h>
#include <sys/uio.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{
// A stride or an allocation must stay within what an int32 can hold.
constexpr int64_t PIXEL_MAX_BYTES = 0x7FFFFFFF;

bool HasFilePart(uint32_t uiBlock)
{
    // Handles up to 0x10000 have no file part to map or free. The 0 stored when a block is given
    // up falls in that range, so it reads as no block.
    return uiBlock > 0x10000;
}

int64_t StrideOf(int64_t iWidth, int iBytesPerPixel, bool bAlign)
{
    // The product is taken in 64 bits so that a wide picture cannot overflow before the caller
    // checks the limit. Aligned rows round up to a multiple of 4: 5 pixels of 3 bytes give 15,
    // then 16.
    int64_t iStride = iWidth * iBytesPerPixel;
    return bAlign ? (iStride + 3) & ~(int64_t)3 : iStride;
}

// Runs op(source, target); in place it builds into a temporary first.
template <class F> bool RunInto(CPixelBuffer* pSource, CPixelBuffer* pTarget, F kOp)
{
    // A null target means in place, just as the source itself does. With a separate target the
    // operation works on it directly, so after a failure the target is whatever the operation
    // left.
    if (pTarget && pTarget != pSource)
        return kOp(pSource, pTarget);
    CPixelBuffer kResult = PixelBufferShellOf(pSource);
    if (!kOp(pSource, &kResult))
    {
        // Only the half-built result is released; the source still holds its own pixels.
        PixelBufferDestroy(&kResult);
        return false;
    }
    return PixelBufferAdoptResult(pSource, &kResult);
}

// Writes the value's first iBpp little-endian bytes at p and repeats them
// by doubling copies over uiLength bytes.
void FillRun(unsigned char* p, size_t uiLength, uint32_t uiValue, int iBpp)
{
    if (uiLength == 0)
        return;
    unsigned char aucValue[4] = {(unsigned char)uiValue, (unsigned char)(uiValue >> 8),
                                 (unsigned char)(uiValue >> 16), (unsigned char)(uiValue >> 24)};
    // The minimum covers a run shorter than one pixel, which gets just the value's first bytes.
    size_t uiDone = std::min<size_t>((size_t)iBpp, uiLength);
    memcpy(p, aucValue, uiDone);
    while (uiDone < uiLength)
    {
        // The copy reads from the start and is no longer than what is already written, so the
        // ranges do not overlap and the pattern stays in step. For 3-byte pixels over 10 bytes the
        // filled part grows 3, 6, 10, and the last byte is again the value's first.
        size_t n = std::min(uiDone, uiLength - uiDone);
        memcpy(p + uiDone, p, n);
        uiDone += n;
    }
}

// One row of a supported conversion; each pair has its own loop so that the
// compiler sees fixed pixel sizes. The 24/32-bit loops move whole 32-bit
// words: every pixel address has four readable and writable bytes (the
// allocation rule), and a word's spare byte lands on the next pixel, which
// is written after it.
void ConvertRow(int iFrom, int iTo, const unsigned char* s, unsigned char* d, int iWidth)
{
    if (iFrom == PF_BGRA32 && iTo == PF_BGR24)
    {
        // The loop stops one pixel early because each 4-byte write spills a byte past its 3-byte
        // pixel. The last pixel copies exactly 3 bytes; a spill there would change the row's
        // padding or the first pixel of the next row, which another band may already have written.
        for (int x = 0; x < iWidth - 1; x++, s += 4, d += 3)
            memcpy(d, s, 4);
        if (iWidth > 0)
            memcpy(d, s, 3);
    }
    else if (iFrom == PF_BGR24 && iTo == PF_BGRA32)
    {
        for (int x = 0; x < iWidth; x++, s += 3, d += 4)
        {
            uint32_t w;
            memcpy(&w, s, 4);
            // The fourth byte read belongs to the next pixel. It is the top byte of the
            // little-endian word, and the OR turns it into 255 whatever it was, so bytes 10 20 30
            // xx become 10 20 30 FF.
            w |= 0xFF000000u;
            memcpy(d, &w, 4);
        }
    }
    else
    {
        // 5 bits of red, 6 of green, 5 of blue, little-endian.
        const int iSb = iFrom == PF_BGRA32 ? 4 : 3;
        for (int x = 0; x < iWidth; x++, s += iSb, d += 2)
        {
            // Each channel keeps its top bits. Blue 255, green 128, red 64 become 31, 32 and 8,
            // which pack to 0x441F and are stored as 1F 44.
            unsigned int w = (unsigned int)(s[2] >> 3) << 11 | (unsigned int)(s[1] >> 2) << 5 |
                             (unsigned int)(s[0] >> 3);
            d[0] = (unsigned char)w;
            d[1] = (unsigned char)(w >> 8);
        }
    }
}

bool ConvertPairSupported(int iFrom, int iTo)
{
    // ConvertRow relies on this check: it treats every pair other than its two 24/32-bit cases as
    // a conversion to RGB565, so a new pair needs a branch there too.
    return (iFrom == PF_BGRA32 && (iTo == PF_BGR24 || iTo == PF_RGB565)) ||
           (iFrom == PF_BGR24 && (iTo == PF_BGRA32 || iTo == PF_RGB565));
}
} // namespace

// An empty buffer with the target's storage mode, alignment and dpi, into
// which an in-place operation builds its result.
CPixelBuffer PixelBufferShellOf(const CPixelBuffer* pLike)
{
    CPixelBuffer kShell;
    // A borrowed buffer gets a heap shell, because the result needs memory of its own until it is
    // adopted.
    kShell.m_sStorage = pLike->m_sStorage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP;
    kShell.m_sAlignRows = pLike->m_sAlignRows;
    kShell.m_iDpiX = pLike->m_iDpiX;
    kShell.m_iDpiY = pLike->m_iDpiY;
    return kShell;
}

// Makes the result of an in-place operation the buffer's picture. An owned
// buffer takes over the result's memory; a borrowed one can only take a
// result of its own shape, copied into its memory.
bool PixelBufferAdoptResult(CPixelBuffer* pBuffer, CPixelBuffer* pResult)
{
    if (pBuffer->m_sStorage == PS_EXTERNAL)
    {
        // The copy finds the same shape and so writes into the borrowed memory instead of asking
        // for new. A 100 x 50 borrowed picture cannot be rotated in place, since the result is 50
        // x 100; a square one can.
        bool bDone = pBuffer->m_iWidth == pResult->m_iWidth &&
                     pBuffer->m_iHeight == pResult->m_iHeight &&
                     pBuffer->m_iFormat == pResult->m_iFormat && PixelBufferCopy(pBuffer, pResult);
        // The result is released whether or not the copy worked, so callers have nothing to clean
        // up after adoption.
        PixelBufferDestroy(pResult);
        return bDone;
    }
    // This has to come before the fields change: the destroy reads the old storage mode and block
    // handle to know what to free. The buffer's dpi is not taken from the result.
    PixelBufferDestroy(pBuffer);
    pBuffer->m_iWidth = pResult->m_iWidth;
    pBuffer->m_iHeight = pResult->m_iHeight;
    pBuffer->m_iBytesPerPixel = pResult->m_iBytesPerPixel;
    pBuffer->m_iFormat = pResult->m_iFormat;
    pBuffer->m_pucPixels = pResult->m_pucPixels;
    pBuffer->m_iStride = pResult->m_iStride;
    pBuffer->m_sStorage = pResult->m_sStorage;
    pBuffer->m_sAlignRows = pResult->m_sAlignRows;
    pBuffer->m_uiBlock = pResult->m_uiBlock;
    pBuffer->m_iLockCount = 0;
    // The memory now belongs to pBuffer, so the result must forget it before its own destroy,
    // which would otherwise free the pixels just handed over.
    pResult->m_pucPixels = nullptr;
    pResult->m_uiBlock = 0;
    PixelBufferDestroy(pResult);
    return true;
}

// Has kMake write a picture into the buffer, in the storage asked for, falling back from
// temporary-file storage to the heap. kMake may run several times, on the buffer itself and on
// fresh shells, so it must be able to start from the beginning on each call.
bool PixelBufferStore(CPixelBuffer* pBuffer, int iStorage, int iWidth, int iHeight, int iFormat,
                      const std::function<bool(CPixelBuffer*)>& kMake)
{
    if (!pBuffer || !kMake)
        return false;
    const int16_t asStorage[2] = {(int16_t)(iStorage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP),
                                  PS_HEAP};
    // Heap storage has no fallback and gets one try; temporary-file storage gets a second one on
    // the heap.
    const int iTries = asStorage[0] == PS_HEAP ? 1 : 2;
    for (int i = 0; i < iTries; i++)
    {
        // Nothing to allocate, so nothing that can run out; a write that
        // fails all the same leaves the pixels empty, and a new picture is
        // tried.
        if (pBuffer->m_sStorage == asStorage[i] && pBuffer->m_iWidth == iWidth &&
            pBuffer->m_iHeight == iHeight && pBuffer->m_iFormat == iFormat &&
            PixelBufferHasPixels(pBuffer) && kMake(pBuffer))
            return true;
        CPixelBuffer kMade = PixelBufferShellOf(pBuffer);
        // The shell copies the buffer's present mode, which need not be the one being tried.
        kMade.m_sStorage = asStorage[i];
        // Once kMake succeeds, the outcome of the adoption is final. For a borrowed buffer that
        // means false when the shape differs, without a try in the other storage mode.
        if (kMake(&kMade))
            return PixelBufferAdoptResult(pBuffer, &kMade);
        PixelBufferDestroy(&kMade);
    }
    return false;
}

int PixelFormatBytes(int iFormat)
{
    // Indexed by format number, so the entries must follow the order of the format constants. An
    // unknown format gives 0, which CopyIntoBlock uses to refuse it. CreatePixels and
    // PixelBufferConvert test the same range 0 to 5 themselves, so a new format has to be added
    // there as well.
    static const int s_aiBytes[6] = {4, 3, 2, 2, 2, 1};
    return iFormat >= 0 && iFormat < 6 ? s_aiBytes[iFormat] : 0;
}

// ---------------------------------------------------------------------------
// CBlockLock

CBlockLock::CBlockLock(uint32_t uiBlock)
    : m_uiBlock(uiBlock), m_pucMapped(nullptr), m_bLocked(false)
{
    // A buffer without a file block takes no lock here, and m_bLocked stays false so that Unlock
    // has nothing to give back. The flag is also false when the mapping failed.
    if (HasFilePart(uiBlock))
    {
        m_pucMapped = (unsigned char*)BlockLock(uiBlock);
        m_bLocked = m_pucMapped != nullptr;
    }
}

CBlockLock::~CBlockLock()
{
    Unlock();
}

void CBlockLock::Unlock()
{
    if (m_bLocked)
        BlockUnlock(m_uiBlock);
    // Clearing the flag keeps the destructor from releasing the lock a second time after an
    // explicit Unlock.
    m_bLocked = false;
    m_pucMapped = nullptr;
}

// ---------------------------------------------------------------------------
// Creation and storage

int64_t PixelBufferAllocationSize(const CPixelBuffer* pBuffer)
{
    if (!pBuffer)
        return 0;
    // Each pixel must have four accessible bytes, even the last one, which starts at height *
    // stride - bytes per pixel when rows have no padding. A 5 x 2 picture of 3-byte pixels with
    // aligned rows has stride 16 and needs 2 * 16 - 3 + 4 = 33 bytes, one of them slack.
    return (int64_t)pBuffer->m_iHeight * pBuffer->m_iStride - pBuffer->m_iBytesPerPixel + 4;
}

namespace
{
// The bytes of a buffer no row covers: the padding after each row and, in
// memory of our own allocation (bSlack), the slack after the last row. A
// buffer made for an operation that writes every pixel itself gets these
// cleared, so that it holds the same bytes as one made cleared.
void ClearBeyondRows(CPixelBuffer* pBuffer, unsigned char* p, bool bSlack)
{
    const size_t uiRow = (size_t)pBuffer->m_iWidth * pBuffer->m_iBytesPerPixel;
    const size_t uiStride = (size_t)pBuffer->m_iStride;
    // Rows without padding skip the loop. Otherwise only the bytes between the row's last pixel
    // and the next row are cleared, and the pixels are left alone.
    if (uiStride > uiRow)
        for (int y = 0; y < pBuffer->m_iHeight; y++)
            memset(p + (size_t)y * uiStride + uiRow, 0, uiStride - uiRow);
    const int64_t iRows = (int64_t)pBuffer->m_iHeight * pBuffer->m_iStride;
    // The slack is 4 minus the bytes per pixel, so 32-bit pictures have none and the test skips
    // them.
    const int64_t iEnd = PixelBufferAllocationSize(pBuffer);
    if (bSlack && iEnd > iRows)
        memset(p + iRows, 0, (size_t)(iEnd - iRows));
}

bool CreatePixels(CPixelBuffer* pBuffer, int iWidth, int iHeight, int iFormat, uint32_t uiFill,
                  bool bClear);
} // namespace

bool PixelBufferCreate(CPixelBuffer* pBuffer, int iWidth, int iHeight, int iFormat, uint32_t uiFill)
{
    return CreatePixels(pBuffer, iWidth, iHeight, iFormat, uiFill, true);
}

// The pixels' contents are unspecified on success, so the caller must write every one. Only the
// bytes outside the pixels are sure to be zero in memory allocated or kept here.
bool PixelBufferCreateForOverwrite(CPixelBuffer* pBuffer, int iWidth, int iHeight, int iFormat)
{
    return CreatePixels(pBuffer, iWidth, iHeight, iFormat, 0, false);
}

namespace
{
// Gives the buffer the shape asked for. Bad arguments and sizes over the limit return before
// anything changes; a buffer that already has the shape keeps its memory; otherwise the old pixels
// are released and new ones allocated in the buffer's storage mode. From that release on, a
// failure leaves the buffer empty.
bool CreatePixels(CPixelBuffer* pBuffer, int iWidth, int iHeight, int iFormat, uint32_t uiFill,
                  bool bClear)
{
    if (!pBuffer || iFormat < 0 || iFormat > 5 || iWidth < 0 || iHeight < 0)
        return false;
    const int iBpp = PixelFormatBytes(iFormat);
    const int64_t iStride = StrideOf(iWidth, iBpp, pBuffer->m_sAlignRows != 0);
    const int64_t iSize = (int64_t)iHeight * iStride - iBpp + 4;
    // A 30000 x 30000 picture of 4-byte pixels has a stride of 120000 but needs 3600000000 bytes,
    // which is over the limit, so it is refused with the old picture untouched.
    if (iStride > PIXEL_MAX_BYTES || iSize > PIXEL_MAX_BYTES)
        return false;

    // Pointers from PixelBufferLock end here, even when the memory is kept: the block may be about
    // to be freed, and unlocking needs its handle.
    PixelBufferUnlockAll(pBuffer);

    if (iWidth == pBuffer->m_iWidth && iHeight == pBuffer->m_iHeight &&
        iFormat == pBuffer->m_iFormat && PixelBufferHasPixels(pBuffer))
    {
        // PixelBufferWrap stores a stride of 0 for a row that is too long, so a buffer can have a
        // pointer and yet no usable bytes.
        if ((int64_t)pBuffer->m_iHeight * pBuffer->m_iStride < 1)
            return false;
        if (uiFill != 0)
            return PixelBufferFill(pBuffer, uiFill);
        CBlockLock kLock(pBuffer->m_uiBlock);
        unsigned char* p = kLock.GetPointer(pBuffer->m_pucPixels);
        if (!p)
            return false;
        if (!bClear)
        {
            // The slack is left out because kept memory may be the caller's own, and nothing says
            // that it reaches past the last row.
            ClearBeyondRows(pBuffer, p, false);
            return true;
        }
        const size_t uiStride = (size_t)pBuffer->m_iStride;
        // Each band clears whole strides, padding included, over its own range of rows, so the
        // bands do not write to the same bytes.
        Platform::ForEachBand(
            pBuffer->m_iHeight, (int64_t)uiStride,
            [&](int iFirst, int iEnd)
            { memset(p + (size_t)iFirst * uiStride, 0, (size_t)(iEnd - iFirst) * uiStride); });
        return true;
    }
    // Borrowed memory can be neither resized nor replaced. Refusing before the release below keeps
    // the buffer's fields describing the caller's picture.
    if (pBuffer->m_sStorage == PS_EXTERNAL)
        return false;

    // Release the old pixels first; a failure below leaves the buffer empty.
    if (pBuffer->m_sStorage == PS_TEMPFILE)
    {
        if (HasFilePart(pBuffer->m_uiBlock))
            BlockFree(pBuffer->m_uiBlock);
        pBuffer->m_uiBlock = 0;
    }
    else
    {
        Platform::FreePictureMemory(pBuffer->m_pucPixels);
    }
    // The fields are reset together so that an early return below cannot leave a size without
    // pixels behind it.
    pBuffer->m_pucPixels = nullptr;
    pBuffer->m_iWidth = 0;
    pBuffer->m_iHeight = 0;
    pBuffer->m_iBytesPerPixel = 0;
    pBuffer->m_iFormat = 0;
    pBuffer->m_iStride = 0;
    // A picture of 4-byte pixels with no rows comes to 0 bytes and stops here, after the old
    // pixels have gone.
    if (iSize <= 0)
        return false;

    if (pBuffer->m_sStorage == PS_TEMPFILE)
    {
        uint32_t uiBlock = 0;
        if (!BlockAlloc((uint64_t)iSize, uiBlock)) // zero-filled
            return false;
        pBuffer->m_uiBlock = uiBlock;
    }
    else
    {
        // Large blocks come as fresh zero pages, with no pass to clear them.
        // Pixels that are about to be written whole (a fill, a copy) are not
        // cleared first; only the bytes no row covers are.
        const bool bCleared = bClear && uiFill == 0;
        unsigned char* p = (unsigned char*)Platform::AllocatePictureMemory((size_t)iSize, bCleared);
        if (!p)
            return false;
        pBuffer->m_pucPixels = p;
    }
    pBuffer->m_iWidth = iWidth;
    pBuffer->m_iHeight = iHeight;
    pBuffer->m_iFormat = iFormat;
    pBuffer->m_iBytesPerPixel = iBpp;
    pBuffer->m_iStride = (int32_t)iStride;
    // A new temporary-file block is already zero throughout, and so is heap memory asked for
    // cleared. Only heap memory taken uncleared needs its padding and slack zeroed.
    if (pBuffer->m_sStorage != PS_TEMPFILE && (!bClear || uiFill != 0))
        ClearBeyondRows(pBuffer, pBuffer->m_pucPixels, true);
    // The fill reads the size, stride and pixel size from the buffer, so it can run only once
    // those fields are set.
    if (uiFill != 0)
        PixelBufferFill(pBuffer, uiFill);
    return true;
}
} // namespace

// Makes the buffer describe memory that stays the caller's: PixelBufferDestroy forgets a
// PS_EXTERNAL pointer without freeing it, so the memory must outlive the buffer's use. Whatever
// the buffer held before is overwritten, not released, so it should be empty when passed in.
CPixelBuffer* PixelBufferWrap(CPixelBuffer* pBuffer, int iWidth, int iHeight, int iFormat,
                              int iAlignRows, unsigned char* pucPixels)
{
    if (!pBuffer)
        return nullptr;
    const int iBpp = PixelFormatBytes(iFormat);
    const int64_t iStride = StrideOf(iWidth < 0 ? 0 : iWidth, iBpp, iAlignRows != 0);
    pBuffer->m_iWidth = iWidth;
    pBuffer->m_iHeight = iHeight;
    pBuffer->m_iFormat = iFormat;
    pBuffer->m_iBytesPerPixel = iBpp;
    pBuffer->m_sAlignRows = (int16_t)iAlignRows;
    // A stride of 0 stands for a row over the limit. CreatePixels then refuses the buffer and
    // PixelBufferFill writes nothing.
    pBuffer->m_iStride = iStride > PIXEL_MAX_BYTES ? 0 : (int32_t)iStride;
    pBuffer->m_sStorage = PS_EXTERNAL;
    pBuffer->m_iDpiX = 96;
    pBuffer->m_iDpiY = 96;
    pBuffer->m_pucPixels = pucPixels;
    pBuffer->m_uiBlock = 0;
    pBuffer->m_iLockCount = 0;
    return pBuffer;
}

// Releases the pixels and the locks on them but keeps the storage mode, alignment and dpi, so the
// same buffer can be created again with its settings. A borrowed picture is only let go of.
void PixelBufferDestroy(CPixelBuffer* pBuffer)
{
    if (!pBuffer)
        return;
    // The locks go first, while m_uiBlock still names the block they were taken on.
    PixelBufferUnlockAll(pBuffer);
    pBuffer->m_iWidth = 0;
    pBuffer->m_iHeight = 0;
    pBuffer->m_iBytesPerPixel = 0;
    pBuffer->m_iFormat = 0;
    if (pBuffer->m_sStorage == PS_TEMPFILE)
    {
        if (HasFilePart(pBuffer->m_uiBlock))
            BlockFree(pBuffer->m_uiBlock);
        pBuffer->m_uiBlock = 0;
    }
    else if (pBuffer->m_sStorage == PS_HEAP)
    {
        Platform::FreePictureMemory(pBuffer->m_pucPixels);
    }
    pBuffer->m_pucPixels = nullptr;
    pBuffer->m_iStride = 0;
}

bool PixelBufferHasPixels(const CPixelBuffer* pBuffer)
{
    // A temporary-file buffer has no pixel pointer between locks, so its block handle is what
    // shows that it holds a picture.
    return pBuffer && (pBuffer->m_pucPixels ||
                       (pBuffer->m_sStorage == PS_TEMPFILE && HasFilePart(pBuffer->m_uiBlock)));
}

// Each call adds to the lock count, and PixelBufferUnlockAll makes one BlockUnlock for each. The
// pointer is good until then; creating or destroying the buffer also ends it.
unsigned char* PixelBufferLock(CPixelBuffer* pBuffer)
{
    if (!pBuffer)
        return nullptr;
    pBuffer->m_iLockCount++;
    return (unsigned char*)BlockLock(pBuffer->m_uiBlock);
}

void PixelBufferUnlockAll(CPixelBuffer* pBuffer)
{
    if (!pBuffer)
        return;
    while (pBuffer->m_iLockCount > 0)
    {
        pBuffer->m_iLockCount--;
        BlockUnlock(pBuffer->m_uiBlock);
    }
}

bool PixelBufferSetStorage(CPixelBuffer* pBuffer, int iStorage)
{
    if (!pBuffer || (iStorage != PS_HEAP && iStorage != PS_TEMPFILE))
        return false;
    if (pBuffer->m_sStorage == iStorage)
        return true;
    if (!PixelBufferHasPixels(pBuffer))
    {
        // With no pixels to move, changing the mode is enough; the next creation allocates
        // accordingly.
        pBuffer->m_sStorage = (int16_t)iStorage;
        return true;
    }
    // Copy into the new mode first; the old pixels go only once it worked.
    CPixelBuffer kMoved = PixelBufferShellOf(pBuffer);
    // The shell took the old mode, and the copy allocates by the target's mode, so the new one is
    // set before it.
    kMoved.m_sStorage = (int16_t)iStorage;
    if (!PixelBufferCopy(&kMoved, pBuffer))
    {
        PixelBufferDestroy(&kMoved);
        return false;
    }
    PixelBufferDestroy(pBuffer);
    // The order matters twice. The destroy needs the old mode to free the old pixels, and the
    // adoption needs the new one: still marked PS_EXTERNAL, a borrowed buffer would be taken for
    // one that can only receive a copy of its own shape.
    pBuffer->m_sStorage = (int16_t)iStorage;
    return PixelBufferAdoptResult(pBuffer, &kMoved);
}

namespace
{
// A copy into temporary-file storage: the block is written through its file
// in one call, rows, padding and slack together, instead of through a view
// whose every page would fault in on its own. A block of the same shape is
// kept; a new one is not cleared first, since every byte is written.
bool CopyIntoBlock(CPixelBuffer* pTarget, const CPixelBuffer* pSource)
{
    const int iWidth = pSource->m_iWidth, iHeight = pSource->m_iHeight;
    const int iFormat = pSource->m_iFormat, iBpp = PixelFormatBytes(iFormat);
    const int64_t iStride = StrideOf(iWidth, iBpp, pTarget->m_sAlignRows != 0);
    const int64_t iSize = (int64_t)iHeight * iStride - iBpp + 4;
    // These are the limits CreatePixels applies, repeated because this route does not pass through
    // it. Nothing has been released yet, so a refusal leaves the target as it was.
    if (iBpp == 0 || iWidth < 0 || iHeight < 0 || iStride > PIXEL_MAX_BYTES ||
        iSize > PIXEL_MAX_BYTES || iSize <= 0)
        return false;
    PixelBufferUnlockAll(pTarget);
    const bool bSameShape = iWidth == pTarget->m_iWidth && iHeight == pTarget->m_iHeight &&
                            iFormat == pTarget->m_iFormat && PixelBufferHasPixels(pTarget);
    if (!bSameShape)
    {
        // The destroy also zeroes the size fields, so a failed allocation leaves a properly empty
        // target. The fields are filled in only once there is a block to go with them.
        PixelBufferDestroy(pTarget);
        uint32_t uiBlock = 0;
        if (!BlockAllocForOverwrite((uint64_t)iSize, uiBlock))
            return false;
        pTarget->m_uiBlock = uiBlock;
        pTarget->m_iWidth = iWidth;
        pTarget->m_iHeight = iHeight;
        pTarget->m_iFormat = iFormat;
        pTarget->m_iBytesPerPixel = iBpp;
        pTarget->m_iStride = (int32_t)iStride;
    }
    // Keeps a source block mapped until the function returns, since the write below reads straight
    // from the view. A heap source has no block to map and is read through its pointer.
    CBlockLock kSourceLock(pSource->m_uiBlock);
    const unsigned char* pSrc = kSourceLock.GetPointer(pSource->m_pucPixels);
    bool bDone = pSrc != nullptr;
    // A source view of another block is read whole: its pages are mapped in
    // one call rather than one fault at a time as the write reads them (a
    // hint; the write works without it).
    if (bDone && HasFilePart(pSource->m_uiBlock))
        madvise((void*)pSrc, (size_t)PixelBufferAllocationSize(pSource), MADV_POPULATE_READ);
    if (bDone)
    {
        // Padding and slack are at most 3 bytes each; they read as zeros.
        static const unsigned char s_aucZeros[4] = {0, 0, 0, 0};
        // For 5 pixels of 3 bytes with aligned rows, the row is 15 bytes, the padding 1 and the
        // slack 1.
        const size_t uiRow = (size_t)iWidth * iBpp;
        const size_t uiPad = (size_t)iStride - uiRow;
        const size_t uiSlack = (size_t)(iSize - iHeight * iStride);
        const iovec kSlack{(void*)s_aucZeros, uiSlack};
        // Both tests are needed to treat the rows as one run: the target must have no padding, and
        // the source must have no gaps that would be written as pixels.
        if (uiPad == 0 && pSource->m_iStride == iStride)
        {
            const iovec akAll[2] = {{(void*)pSrc, (size_t)iHeight * uiRow}, kSlack};
            bDone = BlockWrite(pTarget->m_uiBlock, 0, akAll, uiSlack ? 2 : 1);
        }
        else
        {
            // Row by row (and its padding), a few hundred rows a call.
            constexpr int ROWS_PER_CALL = 500;
            // Room for a row and its padding 500 times, and once for the slack: 1001 parts, under
            // the 1024 that Linux takes in one vectored write.
            iovec akParts[2 * ROWS_PER_CALL + 1];
            for (int y0 = 0; y0 < iHeight && bDone; y0 += ROWS_PER_CALL)
            {
                const int y1 = std::min(iHeight, y0 + ROWS_PER_CALL);
                int n = 0;
                for (int y = y0; y < y1; y++)
                {
                    akParts[n++] = iovec{(void*)(pSrc + (size_t)y * pSource->m_iStride), uiRow};
                    if (uiPad)
                        akParts[n++] = iovec{(void*)s_aucZeros, uiPad};
                }
                // The slack follows the last row of the picture, so only the final call carries
                // it.
                if (y1 == iHeight && uiSlack)
                    akParts[n++] = kSlack;
                bDone =
                    BlockWrite(pTarget->m_uiBlock, (uint64_t)y0 * (uint64_t)iStride, akParts, n);
            }
        }
    }
    // The block may hold part of the new picture by now, so the target is emptied instead of being
    // left with mixed contents. A source that could not be mapped ends here as well.
    if (!bDone)
        PixelBufferDestroy(pTarget);
    return bDone;
}
} // namespace

// Copies the pixels and shape while the target keeps its own storage mode, row alignment and dpi.
// A borrowed target accepts only a source of its own size and format, because it cannot be given
// new memory.
bool PixelBufferCopy(CPixelBuffer* pTarget, const CPixelBuffer* pSource)
{
    if (!pTarget || !pSource)
        return false;
    // Tested before the pixels are, so copying a buffer onto itself succeeds even when it is
    // empty.
    if (pTarget == pSource)
        return true;
    if (!PixelBufferHasPixels(pSource))
        return false;
    if (pTarget->m_sStorage == PS_TEMPFILE)
        return CopyIntoBlock(pTarget, pSource);
    if (!PixelBufferCreateForOverwrite(pTarget, pSource->m_iWidth, pSource->m_iHeight,
                                       pSource->m_iFormat))
        return false;
    return RunOnPixels(pSource, pTarget,
                       [&](const unsigned char* pSrc, unsigned char* pDst)
                       {
                           PixelRowsCopy(pDst, pTarget->m_iStride, pSrc, pSource->m_iStride,
                                         (size_t)pSource->m_iWidth * pSource->m_iBytesPerPixel,
                                         pSource->m_iHeight);
                           return true;
                       });
}

// Copies uiRowBytes of each row between layouts whose strides may differ, leaving the target's
// padding as it is. Source and target must not overlap, since the rows go through memcpy in bands
// with no fixed order between them.
void PixelRowsCopy(unsigned char* pucTarget, int iTargetStride, const unsigned char* pucSource,
                   int iSourceStride, size_t uiRowBytes, int iRows)
{
    Platform::ForEachBand(iRows, (int64_t)uiRowBytes,
                          [&](int iFirst, int iEnd)
                          {
                              for (int y = iFirst; y < iEnd; y++)
                                  memcpy(pucTarget + (size_t)y * iTargetStride,
                                         pucSource + (size_t)y * iSourceStride, uiRowBytes);
                          });
}

// ---------------------------------------------------------------------------
// Pixel operations

bool PixelBufferBlit(CPixelBuffer* pTarget, int iDstX, int iDstY, const CPixelBuffer* pSource,
                     int iSrcX, int iSrcY, int iWidth, int iHeight)
{
    if (!PixelBufferHasPixels(pTarget) || !PixelBufferHasPixels(pSource) ||
        pTarget->m_iFormat != pSource->m_iFormat)
        return false;
    // A blit that falls wholly outside either picture is no error: it copies nothing and returns
    // true, as does one clipped to nothing below.
    if (iDstX >= pTarget->m_iWidth || iDstY >= pTarget->m_iHeight || iSrcX >= pSource->m_iWidth ||
        iSrcY >= pSource->m_iHeight)
        return true;
    // Per axis: step both starts inward by the larger negative overhang,
    // then limit the count to what both buffers have left.
    int64_t iDx = iDstX, iSx = iSrcX, iW = iWidth;
    // With target x -3, source x 2 and width 10, the shift is 3, giving target 0, source 5 and
    // width 7. If the source is 8 wide, only 3 columns remain. The 64-bit values also let the
    // smallest int be negated without overflow.
    int64_t iShift = std::max<int64_t>(iDx < 0 ? -iDx : 0, iSx < 0 ? -iSx : 0);
    iDx += iShift;
    iSx += iShift;
    iW -= iShift;
    iW = std::min({iW, (int64_t)pTarget->m_iWidth - iDx, (int64_t)pSource->m_iWidth - iSx});
    int64_t iDy = iDstY, iSy = iSrcY, iH = iHeight;
    iShift = std::max<int64_t>(iDy < 0 ? -iDy : 0, iSy < 0 ? -iSy : 0);
    iDy += iShift;
    iSy += iShift;
    iH -= iShift;
    iH = std::min({iH, (int64_t)pTarget->m_iHeight - iDy, (int64_t)pSource->m_iHeight - iSy});
    if (iW <= 0 || iH <= 0)
        return true;

    return RunOnPixels(
        pSource, pTarget,
        [&](const unsigned char* pSrc, unsigned char* pDst)
        {
            const int iBpp = pSource->m_iBytesPerPixel;
            // Both starts are inside their pictures after the clipping, so these offsets are not
            // negative.
            pSrc += iSy * pSource->m_iStride + iSx * iBpp;
            pDst += iDy * pTarget->m_iStride + iDx * iBpp;
            const size_t uiRow = (size_t)iW * iBpp;
            // This compares buffers, not addresses. Two buffers wrapped round the same memory take
            // the banded copy, so their rectangles must not overlap.
            if (pSource != pTarget)
            {
                PixelRowsCopy(pDst, pTarget->m_iStride, pSrc, pSource->m_iStride, uiRow, (int)iH);
                return true;
            }
            // Within one picture the rows may overlap: they move in the
            // order that reads each before it is overwritten.
            if (pSrc < pDst)
            {
                // Moving down, the last row goes first. Starting at the top would write row 0 over
                // row 1 before row 1 had been read. memmove takes care of overlap within a row, as
                // in a sideways shift.
                for (int64_t y = iH - 1; y >= 0; y--)
                    memmove(pDst + y * pTarget->m_iStride, pSrc + y * pSource->m_iStride, uiRow);
            }
            else
            {
                for (int64_t y = 0; y < iH; y++)
                    memmove(pDst + y * pTarget->m_iStride, pSrc + y * pSource->m_iStride, uiRow);
            }
            return true;
        });
}

// Changes the pixel format, either into pTarget or in place. A borrowed picture cannot be
// converted in place, because adoption requires the result to have the buffer's own format.
bool PixelBufferConvert(CPixelBuffer* pSource, int iFormat, CPixelBuffer* pTarget)
{
    if (!PixelBufferHasPixels(pSource) || iFormat < 0 || iFormat > 5)
        return false;
    const bool bInPlace = !pTarget || pTarget == pSource;
    // In place there is nothing to do for the same format, which holds for all six formats. A
    // separate target still needs the copy.
    if (iFormat == pSource->m_iFormat)
        return bInPlace ? true : PixelBufferCopy(pTarget, pSource);
    if (!ConvertPairSupported(pSource->m_iFormat, iFormat))
        return false;
    return RunInto(
        pSource, pTarget,
        [iFormat](CPixelBuffer* pSrcBuf, CPixelBuffer* pDstBuf)
        {
            if (!PixelBufferCreateForOverwrite(pDstBuf, pSrcBuf->m_iWidth, pSrcBuf->m_iHeight,
                                               iFormat))
                return false;
            return RunOnPixels(
                pSrcBuf, pDstBuf,
                [&](const unsigned char* pSrc, unsigned char* pDst)
                {
                    const int iFrom = pSrcBuf->m_iFormat, iWidth = pSrcBuf->m_iWidth;
                    Platform::ForEachBand(
                        pSrcBuf->m_iHeight, (int64_t)pDstBuf->m_iStride,
                        [&](int iFirst, int iEnd)
                        {
                            // ConvertRow may read a byte past its source row but writes only
                            // within its target row, so bands can work side by side.
                            for (int y = iFirst; y < iEnd; y++)
                                ConvertRow(iFrom, iFormat, pSrc + (size_t)y * pSrcBuf->m_iStride,
                                           pDst + (size_t)y * pDstBuf->m_iStride, iWidth);
                        });
                    return true;
                });
        });
}

// Fills the rows over their whole stride, so the padding receives value bytes too, not zeros. In a
// row of 5 pixels of 3 bytes with stride 16, byte 15 gets the value's first byte.
bool PixelBufferFill(CPixelBuffer* pBuffer, uint32_t uiValue)
{
    if (!PixelBufferHasPixels(pBuffer))
        return false;
    CBlockLock kLock(pBuffer->m_uiBlock);
    unsigned char* p = kLock.GetPointer(pBuffer->m_pucPixels);
    // A mapped picture without rows or with a stride of 0 has nothing to fill and counts as done;
    // only a failed mapping is an error.
    if (!p || pBuffer->m_iHeight <= 0 || pBuffer->m_iStride <= 0)
        return p != nullptr;
    // The first row is filled over its whole stride and the others copy
    // it: the value's bytes repeat from each row's start, as over one run.
    const size_t uiStride = (size_t)pBuffer->m_iStride;
    FillRun(p, uiStride, uiValue, pBuffer->m_iBytesPerPixel);
    // Row 0 is the pattern and is only read from here on. The bands count the remaining rows from
    // 0, hence the + 1 on both ends.
    Platform::ForEachBand(pBuffer->m_iHeight - 1, (int64_t)uiStride,
                          [&](int iFirst, int iEnd)
                          {
                              for (int y = iFirst + 1; y < iEnd + 1; y++)
                                  memcpy(p + y * uiStride, p, uiStride);
                          });
    return true;
}

// Right and bottom are exclusive, and the rectangle is clipped to the picture. One that is empty
// after clipping returns true with nothing written.
bool PixelBufferFillRect(CPixelBuffer* pBuffer, uint32_t uiValue, int iLeft, int iTop, int iRight,
                         int iBottom)
{
    if (!PixelBufferHasPixels(pBuffer))
        return false;
    const int x0 = std::max(iLeft, 0), x1 = std::min(iRight, pBuffer->m_iWidth);
    const int y0 = std::max(iTop, 0), y1 = std::min(iBottom, pBuffer->m_iHeight);
    if (x0 >= x1 || y0 >= y1)
        return true;
    CBlockLock kLock(pBuffer->m_uiBlock);
    unsigned char* p = kLock.GetPointer(pBuffer->m_pucPixels);
    if (!p)
        return false;
    const int iBpp = pBuffer->m_iBytesPerPixel;
    const size_t uiStride = (size_t)pBuffer->m_iStride;
    unsigned char* pFirst = p + (size_t)y0 * uiStride + (size_t)x0 * iBpp;
    const size_t uiRow = (size_t)(x1 - x0) * iBpp;
    // The first row is built by doubling and the others copy it. Only the rectangle's bytes are
    // written, so pixels beside it and the padding stay.
    FillRun(pFirst, uiRow, uiValue, iBpp);
    for (int y = y0 + 1; y < y1; y++)
        memcpy(pFirst + (size_t)(y - y0) * uiStride, pFirst, uiRow);
    return true;
}

// Picks source pixels without blending, so it works for every format: pixels are moved as whole
// groups of bytes. The offset of each target column and row is worked out once, and the rows then
// share those tables.
bool PixelBufferResizeNearest(CPixelBuffer* pSource, int iWidth, int iHeight, CPixelBuffer* pTarget)
{
    if (!PixelBufferHasPixels(pSource) || iWidth < 1 || iHeight < 1)
        return false;
    return RunInto(
        pSource, pTarget,
        [iWidth, iHeight](CPixelBuffer* pSrcBuf, CPixelBuffer* pDst)
        {
            // Integer steps with fraction carries: target (i, j) takes source
            // (floor(i * stepX), floor(j * stepY)) up to float rounding. The
            // carries run once along each axis; the rows then copy in bands.
            const int iBpp = pSrcBuf->m_iBytesPerPixel;
            // Both tables are allocated before the target is created, so running out of memory
            // here returns false with a separate target still unchanged.
            std::unique_ptr<size_t[]> puiColumn(new (std::nothrow) size_t[(size_t)iWidth]);
            std::unique_ptr<size_t[]> puiRow(new (std::nothrow) size_t[(size_t)iHeight]);
            if (!puiColumn || !puiRow)
                return false;
            const double dStepX = (double)pSrcBuf->m_iWidth / iWidth;
            const int iIntX = (int)dStepX;
            const float fFracX = (float)(dStepX - iIntX);
            size_t uiAt = 0;
            float fAccX = 0.0f;
            for (int i = 0; i < iWidth; i++)
            {
                // The entry is stored before the step, so the first column reads source column 0.
                // From 7 columns to 4 the step is 1.75 and the entries are source columns 0, 1, 3
                // and 5, held as byte offsets.
                puiColumn[(size_t)i] = uiAt;
                uiAt += (size_t)iIntX * iBpp;
                fAccX += fFracX;
                if (fAccX >= 1.0f)
                {
                    uiAt += iBpp;
                    fAccX -= 1.0f;
                }
            }
            // The row step is rounded to float before it is split, while the column step is split
            // as a double. The two can round differently for the same ratio, so changing either
            // may select other source pixels.
            const float fStepY = (float)((double)pSrcBuf->m_iHeight / iHeight);
            const int iIntY = (int)fStepY;
            const float fFracY = fStepY - (float)iIntY;
            uiAt = 0;
            float fAccY = 0.0f;
            for (int j = 0; j < iHeight; j++)
            {
                // Row entries are byte offsets too, counted in source strides, so any padding in
                // the source is stepped over.
                puiRow[(size_t)j] = uiAt;
                uiAt += (size_t)iIntY * pSrcBuf->m_iStride;
                fAccY += fFracY;
                if (fAccY >= 1.0f)
                {
                    uiAt += pSrcBuf->m_iStride;
                    fAccY -= 1.0f;
                }
            }
            if (!PixelBufferCreateForOverwrite(pDst, iWidth, iHeight, pSrcBuf->m_iFormat))
                return false;
            return RunOnPixels(pSrcBuf, pDst,
                               [&](const unsigned char* pSrc, unsigned char* pOut)
                               {
                                   Platform::ForEachBand(
                                       iHeight, (int64_t)iWidth * iBpp,
                                       [&](int iFirst, int iEnd)
                                       {
                                           for (int j = iFirst; j < iEnd; j++)
                                           {
                                               const unsigned char* s = pSrc + puiRow[(size_t)j];
                                               unsigned char* d =
                                                   pOut + (size_t)j * pDst->m_iStride;
                                               for (int i = 0; i < iWidth; i++, d += iBpp)
                                                   memcpy(d, s + puiColumn[(size_t)i], iBpp);
                                           }
                                       });
                                   return true;
                               });
        });
}

// Scales with resampling. An unchanged size is a plain copy, which works for any format; a real
// change of size needs 24- or 32-bit pixels.
bool PixelBufferResize(CPixelBuffer* pSource, int iWidth, int iHeight, CPixelBuffer* pTarget)
{
    if (!PixelBufferHasPixels(pSource) || iWidth <= 0 || iHeight <= 0)
        return false;
    // In place this becomes a copy onto itself, which returns true at once.
    if (iWidth == pSource->m_iWidth && iHeight == pSource->m_iHeight)
        return PixelBufferCopy(pTarget ? pTarget : pSource, pSource);
    // Only 24- and 32-bit pictures resample; the others cannot reach 24 bits.
    if (pSource->m_iFormat != PF_BGR24 && pSource->m_iFormat != PF_BGRA32)
        return false;
    return RunInto(pSource, pTarget,
                   [iWidth, iHeight](CPixelBuffer* pSrcBuf, CPixelBuffer* pDst)
                   {
                       // 32-bit pictures go to MagickZoom, which is handed the target before any
                       // pixels are created for it. The 24-bit route creates the target itself.
                       if (pSrcBuf->m_iFormat == PF_BGRA32)
                           return MagickZoom(pSrcBuf, iWidth, iHeight, pDst);
                       if (!PixelBufferCreate(pDst, iWidth, iHeight, PF_BGR24, 0))
                           return false;
                       return RunOnPixels(pSrcBuf, pDst,
                                          [&](const unsigned char* pSrc, unsigned char* pOut)
                                          {
                                              // Both strides are passed because rows may be
                                              // padded, and the source and target may differ in
                                              // alignment. ZoomResample reports success as
                                              // nonzero.
                                              return ZoomResample(
                                                         pSrcBuf->m_iWidth, pSrcBuf->m_iHeight, 3,
                                                         pSrc, iWidth, iHeight, pOut,
                                                         pSrcBuf->m_iStride, pDst->m_iStride) != 0;
                                          });
                   });
}

bool PixelBufferRotate90(CPixelBuffer* pSource, bool bCounterClockwise, CPixelBuffer* pTarget)
{
    if (!PixelBufferHasPixels(pSource))
        return false;
    return RunInto(
        pSource, pTarget,
        [bCounterClockwise](CPixelBuffer* pSrcBuf, CPixelBuffer* pDst)
        {
            const int iW = pSrcBuf->m_iWidth, iH = pSrcBuf->m_iHeight;
            // Width and height change places. In place, a borrowed picture can therefore only be
            // turned if it is square.
            if (!PixelBufferCreateForOverwrite(pDst, iH, iW, pSrcBuf->m_iFormat))
                return false;
            return RunOnPixels(
                pSrcBuf, pDst,
                [&](const unsigned char* pSrc, unsigned char* pOut)
                {
                    // Counter-clockwise: (x, y) -> column y, row W-1-x;
                    // clockwise: (x, y) -> column H-1-y, row x. Each target
                    // row is one source column, so bands of target rows
                    // write apart.
                    const int iBpp = pSrcBuf->m_iBytesPerPixel;
                    // Signed, so that the clockwise walk can step upwards by a negative stride.
                    const ptrdiff_t iSrcStride = pSrcBuf->m_iStride;
                    Platform::ForEachBand(
                        iW, (int64_t)iH * iBpp,
                        [&](int iFirst, int iEnd)
                        {
                            for (int iRow = iFirst; iRow < iEnd; iRow++)
                            {
                                // For a source 3 wide and 2 high, clockwise target row 0 is source
                                // column 0 read from y = 1 to y = 0; counter-clockwise it is
                                // column 2 read from y = 0 to y = 1.
                                const int x = bCounterClockwise ? iW - 1 - iRow : iRow;
                                unsigned char* d = pOut + (size_t)iRow * pDst->m_iStride;
                                // Column c reads source row y = c (counter-clockwise) or
                                // H-1-c (clockwise).
                                const unsigned char* s =
                                    pSrc + (size_t)x * iBpp +
                                    (bCounterClockwise ? 0 : (ptrdiff_t)(iH - 1) * iSrcStride);
                                const ptrdiff_t iStep =
                                    bCounterClockwise ? iSrcStride : -iSrcStride;
                                for (int iCol = 0; iCol < iH; iCol++, d += iBpp, s += iStep)
                                    memcpy(d, s, iBpp);
                            }
                        });
                    return true;
                });
        });
}

bool PixelBufferLoadFile(CPixelBuffer* pBuffer, const char* pcPath)
{
    if (!pBuffer || !pcPath)
        return false;
    return MagickReadFile(pBuffer, pcPath);
}

// Only null pointers are refused here. A size of 0 is passed on, and MagickReadBytes decides the
// result.
bool PixelBufferLoadMemory(CPixelBuffer* pBuffer, const unsigned char* pucData, size_t uiSize)
{
    if (!pBuffer || !pucData)
        return false;
    return MagickReadBytes(pBuffer, pucData, uiSize);
}

bool PixelBufferSaveFile(CPixelBuffer* pBuffer, const char* pcPath, int iQuality)
{
    if (!pBuffer || !pcPath)
        return false;
    return MagickWriteFile(pBuffer, pcPath, iQuality);
}

// Resamples between two plain pixel arrays and returns 1 or 0, not a bool. A stride of 0 or less
// means rows without padding, so 5 pixels of 3 channels then take 15 bytes.
int ZoomResample(int iSrcWidth, int iSrcHeight, int iChannels, const unsigned char* pucSrc,
                 int iDstWidth, int iDstHeight, unsigned char* pucDst, int iSrcStride,
                 int iDstStride)
{
    if (!pucSrc || !pucDst)
        return 0;
    const int64_t iSrcRow = (int64_t)iSrcWidth * iChannels;
    const int64_t iDstRow = (int64_t)iDstWidth * iChannels;
    // The row lengths are computed in 64 bits and checked here because they are narrowed to int
    // below when they serve as strides.
    if (iSrcRow > INT_MAX || iDstRow > INT_MAX)
        return 0;
    // The same struct describes source and target and holds a writable pointer, which is why the
    // source's const is cast away.
    Platform::SZoomPicture kSrc{iSrcWidth, iSrcHeight, iChannels,
                                iSrcStride > 0 ? iSrcStride : (int)iSrcRow,
                                const_cast<unsigned char*>(pucSrc)};
    Platform::SZoomPicture kDst{iDstWidth, iDstHeight, iChannels,
                                iDstStride > 0 ? iDstStride : (int)iDstRow, pucDst};
    return Platform::ZoomTriangle(kSrc, kDst) ? 1 : 0;
}
