/*
 * Turns a 24-bit picture into the bytes of a JPEG file in memory. JpegEncode fills one job record,
 * looks whether the pixels are all grey and offers the job to the band road; when that returns
 * false, the same job goes through libjpeg in a single pass. Hooks tie libjpeg to the job: errors
 * leave by longjmp, output goes into a malloc block that doubles, and the one-pass road's
 * coefficient arrays come from the picture heap. Calls into libjpeg therefore need a live setjmp
 * above them, and no frame the jump crosses may hold objects with destructors.
 */
#include "engine/core/JpegWriter.h"

#include "engine/core/JpegWriterJob.h"
#include "platform/parallel/WorkerPool.h"
#include "platform/win/PictureHeap.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio> // jpeglib.h wants FILE and size_t declared first
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

using namespace JpegWrite;

namespace
{
std::atomic<unsigned long> g_uiBandEncodes{0};

// From this quality on every component keeps full resolution.
constexpr int JPEG_FULL_CHROMA_QUALITY = 90;
// Up to this quality the fast integer transform is used, above it the
// accurate one.
constexpr int JPEG_FAST_DCT_MAX_QUALITY = 90;

#ifdef JCS_EXTENSIONS
// libjpeg-turbo reads our blue, green, red rows as they are.
constexpr bool JPEG_TAKES_BGR = true;
constexpr J_COLOR_SPACE JPEG_BGR_SPACE = JCS_EXT_BGR;
#else
// Rows then have to be reordered, so JpegEncode makes a scratch buffer for colour pictures too.
constexpr bool JPEG_TAKES_BGR = false;
constexpr J_COLOR_SPACE JPEG_BGR_SPACE = JCS_RGB;
#endif

// The cast relies on kMgr being the first member of SJpegError, since err points at kMgr. The jump
// lands at the latest setjmp made on kJump, whose function must not have returned yet.
[[noreturn]] void OnJpegError(j_common_ptr pInfo)
{
    longjmp(reinterpret_cast<JpegWrite::SJpegError*>(pInfo->err)->kJump, 1);
}

void OnJpegMessage(j_common_ptr, int) {} // warnings have nowhere to go

void SinkStart(j_compress_ptr) {}

// libjpeg calls this when free_in_buffer reaches 0. Growing the block and returning TRUE lets it
// go on without suspending.
boolean SinkFull(j_compress_ptr pInfo)
{
    SJpegSink* pSink = reinterpret_cast<SJpegSink*>(pInfo->dest);
    const size_t uiCapacity = pSink->uiCapacity * 2;
    // A doubled size that wraps round is not larger than the old one, so it counts as out of
    // memory.
    unsigned char* p = uiCapacity > pSink->uiCapacity
                           ? static_cast<unsigned char*>(realloc(pSink->pucData, uiCapacity))
                           : nullptr;
    // A failed realloc leaves the old block valid and still in pSink->pucData, so JpegEncode can
    // free it after the jump.
    if (!p)
    {
        pInfo->err->msg_code = JERR_OUT_OF_MEMORY;
        pInfo->err->error_exit(reinterpret_cast<j_common_ptr>(pInfo));
        return FALSE; // not reached: error_exit jumps away
    }
    // The whole old block is written; the new half is free.
    pSink->kMgr.next_output_byte = p + pSink->uiCapacity;
    pSink->kMgr.free_in_buffer = uiCapacity - pSink->uiCapacity;
    pSink->pucData = p;
    pSink->uiCapacity = uiCapacity;
    return TRUE;
}

// Only notes the size wanted; the memory comes in RealizeArrays. The handle returned is really a
// SCoefficientArray pointer, which libjpeg merely hands back to AccessCoefficients, so its own
// access function must never see it.
jvirt_barray_ptr RequestCoefficients(j_common_ptr pInfo, int iPool, boolean bPreZero,
                                     JDIMENSION uiBlocksPerRow, JDIMENSION uiRows, JDIMENSION)
{
    SJpegJob* pJob = static_cast<SJpegJob*>(pInfo->client_data);
    if (iPool != JPOOL_IMAGE)
        FailJpeg(pInfo, JERR_BAD_POOL_ID);
    if (pJob->iArrays == MAX_COMPONENTS)
        FailJpeg(pInfo, JERR_OUT_OF_MEMORY);
    SCoefficientArray* p = &pJob->akArrays[pJob->iArrays++];
    p->ppkRows = nullptr;
    p->pvBlock = nullptr;
    p->uiBlocksPerRow = uiBlocksPerRow;
    p->uiRows = uiRows;
    p->bZeroed = bPreZero != FALSE;
    return reinterpret_cast<jvirt_barray_ptr>(p);
}

void RealizeArrays(j_common_ptr pInfo)
{
    SJpegJob* pJob = static_cast<SJpegJob*>(pInfo->client_data);
    // libjpeg's own function still runs first, for the arrays that were not asked for through our
    // hook.
    pJob->pfnRealizeArrays(pInfo);
    for (int i = 0; i < pJob->iArrays; i++)
    {
        SCoefficientArray* p = &pJob->akArrays[i];
        // Rows already set mean an earlier call made this array; making it again would lose its
        // block.
        if (p->ppkRows)
            continue;
        // Sides of at most 65500 pixels keep this far from overflowing.
        const size_t uiRowBytes = (size_t)p->uiBlocksPerRow * sizeof(JBLOCK);
        p->pvBlock = Platform::AllocatePictureMemory(uiRowBytes * p->uiRows, p->bZeroed);
        if (!p->pvBlock && uiRowBytes * p->uiRows != 0)
            FailJpeg(pInfo, JERR_OUT_OF_MEMORY);
        // The row table is in libjpeg's image pool and goes with the compressor, while pvBlock is
        // ours to free. The extra entry keeps the request above zero bytes when there are no rows.
        JBLOCKARRAY ppkRows = static_cast<JBLOCKARRAY>(
            pInfo->mem->alloc_small(pInfo, JPOOL_IMAGE, sizeof(JBLOCKROW) * (p->uiRows + 1)));
        for (JDIMENSION y = 0; y < p->uiRows; y++)
            ppkRows[y] = reinterpret_cast<JBLOCKROW>(static_cast<unsigned char*>(p->pvBlock) +
                                                     uiRowBytes * y);
        p->ppkRows = ppkRows;
    }
}

// Needed after failure as well as success, because jpeg_destroy_compress knows nothing of these
// blocks. Call it once the compressor is gone, as the row tables point into them.
void FreeCoefficients(SJpegJob* pJob)
{
    for (int i = 0; i < pJob->iArrays; i++)
    {
        Platform::FreePictureMemory(pJob->akArrays[i].pvBlock);
        pJob->akArrays[i].pvBlock = nullptr;
    }
    pJob->iArrays = 0;
}

// A row as libjpeg takes it: grey values, or red, green, blue.
void ArrangeRow(const SJpegJob* pJob, const unsigned char* s, unsigned char* d)
{
    // The three values of a grey pixel are equal, so the middle one stands for all.
    if (pJob->bGrey)
        for (int x = 0; x < pJob->iWidth; x++, s += 3)
            d[x] = s[1];
    else
        for (int x = 0; x < pJob->iWidth; x++, s += 3, d += 3)
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
}
} // namespace

namespace JpegWrite
{
[[noreturn]] void FailJpeg(j_common_ptr pInfo, int iCode)
{
    pInfo->err->msg_code = iCode;
    pInfo->err->error_exit(pInfo);
    abort(); // not reached: error_exit jumps away
}

void UseOurErrors(jpeg_compress_struct* pInfo, SJpegError* pError)
{
    // jpeg_std_error fills in every handler, so our two must be set after it.
    pInfo->err = jpeg_std_error(&pError->kMgr);
    pError->kMgr.error_exit = OnJpegError;
    pError->kMgr.emit_message = OnJpegMessage;
}

void SinkEnd(j_compress_ptr) {}

JBLOCKARRAY AccessCoefficients(j_common_ptr pInfo, jvirt_barray_ptr pkArray, JDIMENSION uiFirst,
                               JDIMENSION uiCount, boolean)
{
    SCoefficientArray* p = reinterpret_cast<SCoefficientArray*>(pkArray);
    // Subtracting instead of adding uiFirst and uiCount avoids wrap-around. With 10 rows, first 8
    // and count 2 pass, while first 8 and count 3 fail.
    if (!p->ppkRows || uiFirst > p->uiRows || uiCount > p->uiRows - uiFirst)
        FailJpeg(pInfo, JERR_BAD_VIRTUAL_ACCESS);
    return p->ppkRows + uiFirst;
}

// Feeds image_height rows starting at picture row iFirstRow, so a band's compressor counts its own
// rows from 0. A null pucScratch hands libjpeg the picture's rows directly.
bool FeedRows(jpeg_compress_struct* pInfo, const SJpegJob* pJob, int iFirstRow,
              unsigned char* pucScratch)
{
    JSAMPROW apRows[JPEG_ROWS_PER_CALL];
    const size_t uiScratchRow = (size_t)pJob->iWidth * (pJob->bGrey ? 1 : 3);
    const int iRows = (int)pInfo->image_height;
    while (pInfo->next_scanline < pInfo->image_height)
    {
        // Read afresh from libjpeg each round, so rows it did not take in one call are offered
        // again in the next.
        const int iFirst = (int)pInfo->next_scanline;
        const int n = std::min(JPEG_ROWS_PER_CALL, iRows - iFirst);
        for (int i = 0; i < n; i++)
        {
            const unsigned char* pRow =
                pJob->pucPixels + (size_t)(iFirstRow + iFirst + i) * pJob->uiStride;
            if (pucScratch)
            {
                apRows[i] = pucScratch + (size_t)i * uiScratchRow;
                ArrangeRow(pJob, pRow, apRows[i]);
            }
            else
                apRows[i] = const_cast<JSAMPROW>(pRow); // libjpeg only reads them
        }
        if (jpeg_write_scanlines(pInfo, apRows, (JDIMENSION)n) == 0)
            return false;
    }
    return true;
}

// Shared by the whole picture's compressor and those of the bands; a setting changed for only one
// of them would make their coefficients differ.
void Configure(jpeg_compress_struct* pInfo, const SJpegJob* pJob, int iHeight)
{
    pInfo->image_width = (JDIMENSION)pJob->iWidth;
    pInfo->image_height = (JDIMENSION)iHeight;
    pInfo->input_components = pJob->bGrey ? 1 : 3;
    pInfo->in_color_space = pJob->bGrey ? JCS_GRAYSCALE : JPEG_BGR_SPACE;
    // The input colour space must be set before this call, which derives the file's components
    // from it. Resolution, quality, sampling and transform must follow, or the defaults would
    // overwrite them.
    jpeg_set_defaults(pInfo);
    pInfo->density_unit = 1; // dots per inch
    pInfo->X_density = (UINT16)pJob->iDpiX;
    pInfo->Y_density = (UINT16)pJob->iDpiY;
    // TRUE holds table entries to 255, the baseline limit, which matters at low qualities.
    jpeg_set_quality(pInfo, pJob->iQuality, TRUE);
    if (pJob->iQuality >= JPEG_FULL_CHROMA_QUALITY)
        for (int i = 0; i < pInfo->num_components; i++)
            pInfo->comp_info[i].h_samp_factor = pInfo->comp_info[i].v_samp_factor = 1;
    // Quality 90 meets both limits: full colour resolution with the fast transform. 89 has reduced
    // colour with the fast one, 91 full colour with the accurate one.
    pInfo->dct_method = pJob->iQuality > JPEG_FAST_DCT_MAX_QUALITY ? JDCT_ISLOW : JDCT_IFAST;
    // Making the tables takes a counting pass first, so libjpeg asks for arrays holding the whole
    // picture's coefficients.
    pInfo->optimize_coding = TRUE;
}

// On success the compressor is left alive for the caller to destroy. The setjmp here dies with
// this frame, so the caller must make its own before the next libjpeg call that can fail. A second
// start on the same job rewinds the sink to the front of its block, keeping any growth.
bool StartWriter(SJpegJob* pJob)
{
    jpeg_compress_struct* pInfo = &pJob->kInfo;
    UseOurErrors(pInfo, &pJob->kError);
    if (setjmp(pJob->kError.kJump))
    {
        jpeg_destroy_compress(pInfo);
        return false;
    }
    jpeg_create_compress(pInfo);
    pInfo->client_data = pJob;
    pInfo->mem->access_virt_barray = AccessCoefficients;
    pJob->kSink.kMgr.init_destination = SinkStart;
    pJob->kSink.kMgr.empty_output_buffer = SinkFull;
    pJob->kSink.kMgr.term_destination = SinkEnd;
    pJob->kSink.kMgr.next_output_byte = pJob->kSink.pucData;
    pJob->kSink.kMgr.free_in_buffer = pJob->kSink.uiCapacity;
    pInfo->dest = &pJob->kSink.kMgr;
    Configure(pInfo, pJob, pJob->iHeight);
    return true;
}
} // namespace JpegWrite

namespace
{
// The one-pass road: libjpeg transforms, counts and writes the whole
// picture. Only plain data lives in this frame: libjpeg's errors jump back
// into it.
bool RunLibjpeg(SJpegJob* pJob)
{
    if (!StartWriter(pJob))
        return false;
    jpeg_compress_struct* pInfo = &pJob->kInfo;
    if (setjmp(pJob->kError.kJump))
    {
        jpeg_destroy_compress(pInfo);
        return false;
    }
    // Saved before the hook replaces it; the other way round, RealizeArrays would call itself.
    pJob->pfnRealizeArrays = pInfo->mem->realize_virt_arrays;
    pInfo->mem->request_virt_barray = RequestCoefficients;
    pInfo->mem->realize_virt_arrays = RealizeArrays;
    jpeg_start_compress(pInfo, TRUE);
    if (!FeedRows(pInfo, pJob, 0, pJob->pucScratch))
    {
        jpeg_destroy_compress(pInfo);
        return false;
    }
    jpeg_finish_compress(pInfo);
    jpeg_destroy_compress(pInfo);
    return true;
}

// True when every pixel's three values are equal.
bool AllGrey(const unsigned char* p, size_t uiStride, int iWidth, int iHeight)
{
    // The flag only ever goes from true to false, so bands may set it in any order, and the others
    // stop at their next row.
    std::atomic<bool> kGrey{true};
    Platform::ForEachBand(iHeight, (int64_t)iWidth * 3,
                          [&](int iFirst, int iEnd)
                          {
                              for (int y = iFirst; y < iEnd && kGrey.load(); y++)
                              {
                                  const unsigned char* s = p + (size_t)y * uiStride;
                                  for (int x = 0; x < iWidth; x++, s += 3)
                                      if (s[0] != s[1] || s[1] != s[2])
                                      {
                                          kGrey = false;
                                          return;
                                      }
                              }
                          });
    return kGrey.load();
}
} // namespace

bool JpegWriterCovers(const CPixelBuffer* pBuffer, int iQuality)
{
    // The upper limit of 65535 is what the 16-bit density fields can hold.
    return pBuffer && pBuffer->m_iFormat == PF_BGR24 && PixelBufferHasPixels(pBuffer) &&
           pBuffer->m_iWidth > 0 && pBuffer->m_iHeight > 0 && iQuality >= 1 && iQuality <= 100 &&
           pBuffer->m_iDpiX >= 1 && pBuffer->m_iDpiX <= 65535 && pBuffer->m_iDpiY >= 1 &&
           pBuffer->m_iDpiY <= 65535;
}

bool JpegEncode(const CPixelBuffer* pBuffer, int iQuality, std::vector<unsigned char>& rkBytes)
{
    rkBytes.clear();
    if (!JpegWriterCovers(pBuffer, iQuality))
        return false;
    CBlockLock kLock(pBuffer->m_uiBlock);
    const unsigned char* pucPixels = kLock.GetPointer(pBuffer->m_pucPixels);
    if (!pucPixels)
        return false;

    SJpegJob kJob;
    // Zero means no arrays, no scratch and no blocks, which FreeCoefficients and both roads rely
    // on.
    memset(&kJob, 0, sizeof(kJob));
    kJob.pucPixels = pucPixels;
    kJob.uiStride = (size_t)pBuffer->m_iStride;
    kJob.iWidth = pBuffer->m_iWidth;
    kJob.iHeight = pBuffer->m_iHeight;
    kJob.iQuality = iQuality;
    kJob.iDpiX = pBuffer->m_iDpiX;
    kJob.iDpiY = pBuffer->m_iDpiY;
    kJob.bGrey = AllGrey(pucPixels, kJob.uiStride, kJob.iWidth, kJob.iHeight);
    std::unique_ptr<unsigned char[]> kScratch;
    // A set pucScratch also tells the band road that each band needs a scratch buffer of its own.
    if (kJob.bGrey || !JPEG_TAKES_BGR)
    {
        kScratch.reset(
            new (std::nothrow) unsigned char[(size_t)JPEG_ROWS_PER_CALL * (size_t)kJob.iWidth * 3]);
        if (!kScratch)
            return false;
        kJob.pucScratch = kScratch.get();
    }
    // About a bit a pixel to start with; the block doubles when it fills.
    kJob.kSink.uiCapacity = 65536 + (size_t)kJob.iWidth * (size_t)kJob.iHeight / 8;
    // For 1600 by 1200 pixels the size is 65536 + 240000 = 305536 bytes. It has to be malloc,
    // because SinkFull grows the block with realloc.
    kJob.kSink.pucData = static_cast<unsigned char*>(malloc(kJob.kSink.uiCapacity));
    if (!kJob.kSink.pucData)
        return false;
    // False covers a picture not worth splitting as well as a failure, so the one-pass road is
    // tried after either.
    if (RunBandRoad(&kJob, rkBytes))
    {
        g_uiBandEncodes++;
        free(kJob.kSink.pucData);
        return true;
    }
    rkBytes.clear();
    bool bDone = RunLibjpeg(&kJob);
    FreeCoefficients(&kJob);
    if (bDone)
    {
        // The sink belongs to the job, so its counters outlive the compressor. A capacity of
        // 305536 with 100000 free means a file of 205536 bytes.
        const size_t uiSize = kJob.kSink.uiCapacity - kJob.kSink.kMgr.free_in_buffer;
        // Caught here so that the sink's block is still freed and the caller gets false.
        try
        {
            rkBytes.assign(kJob.kSink.pucData, kJob.kSink.pucData + uiSize);
        }
        catch (const std::bad_alloc&)
        {
            rkBytes.clear();
            bDone = false;
        }
    }
    free(kJob.kSink.pucData);
    return bDone;
}

unsigned long JpegBandEncodes()
{
    return g_uiBandEncodes.load();
}
