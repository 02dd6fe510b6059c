#pragma once
// The plain pixel store under every engine image, and the free functions
// over it. Functions take the buffer first and an optional target last; a
// NULL target, or the source itself, means in place. An in-place operation
// builds into a temporary and replaces the pixels only when it succeeded.

#include <cstddef>
#include <cstdint>
#include <functional>

enum PixelFormat : int32_t
{
    PF_BGRA32 = 0,
    PF_BGR24 = 1,
    PF_RGB565 = 2,
    PF_RGB555 = 3,
    PF_RGB444 = 4,
    PF_GRAY8 = 5,
};

enum PixelStorage : int16_t
{
    PS_HEAP = 0,
    PS_TEMPFILE = 1,
    PS_EXTERNAL = 2,
};

// Bytes per pixel of a format code, 0 for an unknown code.
int PixelFormatBytes(int iFormat);

// Rows run top-down; a row holds m_iWidth pixels then padding up to the
// stride. The allocation is height * stride - bytes per pixel + 4, so that
// a whole 32-bit word can be read and written at every pixel address.
struct CPixelBuffer
{
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iBytesPerPixel = 0;
    int32_t m_iFormat = 0;
    int32_t m_iSourceInfo = 0;
    unsigned char* m_pucPixels = nullptr; // NULL for PS_TEMPFILE
    int32_t m_iDpiX = 96;
    int32_t m_iDpiY = 96;
    int32_t m_iStride = 0;
    int16_t m_sStorage = PS_HEAP;
    int16_t m_sAlignRows = 0;
    uint32_t m_uiBlock = 0; // block store handle for PS_TEMPFILE
    int32_t m_iLockCount = 0;
};

// Maps a block for a scope. A handle without a file part maps nothing, and
// GetPointer then hands back the buffer's own pointer.
class CBlockLock
{
public:
    explicit CBlockLock(uint32_t uiBlock);
    ~CBlockLock();
    CBlockLock(const CBlockLock&) = delete;
    CBlockLock& operator=(const CBlockLock&) = delete;

    unsigned char* GetPointer(unsigned char* pucPixels) const
    {
        return m_pucMapped ? m_pucMapped : pucPixels;
    }
    void Unlock();

private:
    uint32_t m_uiBlock;
    unsigned char* m_pucMapped;
    bool m_bLocked;
};

// For operations that read one buffer and write another: runs op(source
// pixels, target pixels) with both blocks mapped for the call, and answers
// what op answers. False, without running op, when either buffer has no
// pixels to map.
template <class F> bool RunOnPixels(const CPixelBuffer* pSource, CPixelBuffer* pTarget, F kOp)
{
    CBlockLock kSourceLock(pSource->m_uiBlock);
    CBlockLock kTargetLock(pTarget->m_uiBlock);
    unsigned char* pucSource = kSourceLock.GetPointer(pSource->m_pucPixels);
    unsigned char* pucTarget = kTargetLock.GetPointer(pTarget->m_pucPixels);
    if (!pucSource || !pucTarget)
        return false;
    return kOp(pucSource, pucTarget);
}

// Bytes a buffer of its shape allocates: height * stride - bytes per pixel + 4.
int64_t PixelBufferAllocationSize(const CPixelBuffer* pBuffer);

// For operations that work in place: an empty buffer with the given one's
// storage mode, alignment and dpi to build the result into, and the step
// that makes a finished result the buffer's picture (a borrowed buffer only
// takes a result of its own shape). The result is emptied either way.
CPixelBuffer PixelBufferShellOf(const CPixelBuffer* pLike);
bool PixelBufferAdoptResult(CPixelBuffer* pBuffer, CPixelBuffer* pResult);

// Gives the buffer a picture of the given shape that kMake writes into the
// buffer it is handed: in the storage asked for and, when that is
// temporary-file storage that cannot take it (no temporary folder, a full
// one or one too small), on the heap. Pixels of that shape already in the
// storage being tried are written over, with nothing allocated; otherwise
// the buffer takes the new picture only once it is whole, and keeps what it
// held when no storage can take it.
bool PixelBufferStore(CPixelBuffer* pBuffer, int iStorage, int iWidth, int iHeight, int iFormat,
                      const std::function<bool(CPixelBuffer*)>& kMake);

bool PixelBufferCreate(CPixelBuffer* pBuffer, int iWidth, int iHeight, int iFormat,
                       uint32_t uiFill);
// The same for an operation that writes every pixel of every row itself:
// the pixels are not cleared first (only the row padding and the slack
// after the last pixel, which no row covers).
bool PixelBufferCreateForOverwrite(CPixelBuffer* pBuffer, int iWidth, int iHeight, int iFormat);
// Copies iRows rows of uiRowBytes bytes between two pictures (which must
// not overlap), in bands of rows on the worker threads.
void PixelRowsCopy(unsigned char* pucTarget, int iTargetStride, const unsigned char* pucSource,
                   int iSourceStride, size_t uiRowBytes, int iRows);
CPixelBuffer* PixelBufferWrap(CPixelBuffer* pBuffer, int iWidth, int iHeight, int iFormat,
                              int iAlignRows, unsigned char* pucPixels);
void PixelBufferDestroy(CPixelBuffer* pBuffer);
bool PixelBufferHasPixels(const CPixelBuffer* pBuffer);
unsigned char* PixelBufferLock(CPixelBuffer* pBuffer);
void PixelBufferUnlockAll(CPixelBuffer* pBuffer);
bool PixelBufferSetStorage(CPixelBuffer* pBuffer, int iStorage);
bool PixelBufferCopy(CPixelBuffer* pTarget, const CPixelBuffer* pSource);
bool PixelBufferBlit(CPixelBuffer* pTarget, int iDstX, int iDstY, const CPixelBuffer* pSource,
                     int iSrcX, int iSrcY, int iWidth, int iHeight);
bool PixelBufferConvert(CPixelBuffer* pSource, int iFormat, CPixelBuffer* pTarget);
bool PixelBufferFill(CPixelBuffer* pBuffer, uint32_t uiValue);
bool PixelBufferFillRect(CPixelBuffer* pBuffer, uint32_t uiValue, int iLeft, int iTop, int iRight,
                         int iBottom);
bool PixelBufferResizeNearest(CPixelBuffer* pSource, int iWidth, int iHeight,
                              CPixelBuffer* pTarget);
bool PixelBufferResize(CPixelBuffer* pSource, int iWidth, int iHeight, CPixelBuffer* pTarget);
bool PixelBufferRotate90(CPixelBuffer* pSource, bool bCounterClockwise, CPixelBuffer* pTarget);
bool PixelBufferLoadFile(CPixelBuffer* pBuffer, const char* pcPath);
// The same from a picture file's bytes already in memory.
bool PixelBufferLoadMemory(CPixelBuffer* pBuffer, const unsigned char* pucData, size_t uiSize);
bool PixelBufferSaveFile(CPixelBuffer* pBuffer, const char* pcPath, int iQuality);

// Triangle-filter resampling of 8-bit rows of 1 to 4 channels. Rows are
// packed (width * channels bytes) unless a stride is given. 1 when done,
// 0 for NULL pixels or impossible sizes.
int ZoomResample(int iSrcWidth, int iSrcHeight, int iChannels, const unsigned char* pucSrc,
                 int iDstWidth, int iDstHeight, unsigned char* pucDst, int iSrcStride = 0,
                 int iDstStride = 0);
