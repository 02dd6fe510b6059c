#include "engine/core/JpegReader.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h wants FILE and size_t declared first
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>

namespace
{
// Rows asked of libjpeg a call.
constexpr int JPEG_ROWS_PER_CALL = 16;

#ifdef JCS_EXTENSIONS
// libjpeg-turbo writes blue, green, red rows as ours are.
constexpr bool JPEG_GIVES_BGR = true;
constexpr J_COLOR_SPACE JPEG_BGR_SPACE = JCS_EXT_BGR;
#else
constexpr bool JPEG_GIVES_BGR = false;
constexpr J_COLOR_SPACE JPEG_BGR_SPACE = JCS_RGB;
#endif

// libjpeg reports a fatal error through error_exit, which must not return,
// and a warning through emit_message at level -1: both end the direct read.
struct SJpegReadJob
{
    jpeg_decompress_struct kInfo;
    jpeg_error_mgr kMgr;
    jmp_buf kJump;
    CPixelBuffer* pBuffer;
    unsigned char* pucPixels;
    // JPEG_ROWS_PER_CALL rows as libjpeg gives them, for files whose rows
    // are not ours as they are; NULL otherwise.
    unsigned char* pucScratch;
    bool bGrey;
};

[[noreturn]] void OnJpegError(j_common_ptr pInfo)
{
    longjmp(reinterpret_cast<SJpegReadJob*>(pInfo->client_data)->kJump, 1);
}

void OnJpegMessage(j_common_ptr pInfo, int iLevel)
{
    if (iLevel < 0)
        longjmp(reinterpret_cast<SJpegReadJob*>(pInfo->client_data)->kJump, 1);
}

// Rows as libjpeg gave them into ours: grey values spread over the three
// channels, red, green, blue turned round.
void PlaceRows(const SJpegReadJob* pJob, const unsigned char* s, int iFirst, int iCount)
{
    const CPixelBuffer* pBuffer = pJob->pBuffer;
    const int iWidth = pBuffer->m_iWidth;
    const size_t uiScratchRow = (size_t)iWidth * (pJob->bGrey ? 1 : 3);
    for (int i = 0; i < iCount; i++, s += uiScratchRow)
    {
        unsigned char* d = pJob->pucPixels + (size_t)(iFirst + i) * pBuffer->m_iStride;
        const unsigned char* r = s;
        if (pJob->bGrey)
            for (int x = 0; x < iWidth; x++, d += 3)
                d[0] = d[1] = d[2] = r[x];
        else
            for (int x = 0; x < iWidth; x++, d += 3, r += 3)
                d[0] = r[2], d[1] = r[1], d[2] = r[0];
    }
}

// Only plain data lives in this frame: libjpeg's errors jump back into it.
// The header has been read and checked; the rows go into the job's buffer.
bool DecodeRows(SJpegReadJob* pJob)
{
    jpeg_decompress_struct* pInfo = &pJob->kInfo;
    if (setjmp(pJob->kJump))
        return false;
    jpeg_start_decompress(pInfo);
    if ((int)pInfo->output_width != pJob->pBuffer->m_iWidth ||
        (int)pInfo->output_height != pJob->pBuffer->m_iHeight ||
        pInfo->output_components != (pJob->bGrey ? 1 : 3))
        return false;
    const size_t uiScratchRow = (size_t)pJob->pBuffer->m_iWidth * (pJob->bGrey ? 1 : 3);
    JSAMPROW apRows[JPEG_ROWS_PER_CALL];
    while (pInfo->output_scanline < pInfo->output_height)
    {
        const int iFirst = (int)pInfo->output_scanline;
        const int n = (int)std::min<JDIMENSION>(JPEG_ROWS_PER_CALL,
                                                pInfo->output_height - pInfo->output_scanline);
        for (int i = 0; i < n; i++)
            apRows[i] = pJob->pucScratch
                            ? pJob->pucScratch + (size_t)i * uiScratchRow
                            : pJob->pucPixels + (size_t)(iFirst + i) * pJob->pBuffer->m_iStride;
        const int iGot = (int)jpeg_read_scanlines(pInfo, apRows, (JDIMENSION)n);
        if (iGot <= 0)
            return false;
        if (pJob->pucScratch)
            PlaceRows(pJob, pJob->pucScratch, iFirst, iGot);
    }
    jpeg_finish_decompress(pInfo);
    return true;
}

// Reads the header and sets the decoder up; false for a file not covered.
bool ReadHeader(SJpegReadJob* pJob, const unsigned char* pucData, size_t uiSize)
{
    jpeg_decompress_struct* pInfo = &pJob->kInfo;
    if (setjmp(pJob->kJump))
        return false;
    jpeg_mem_src(pInfo, pucData, (unsigned long)uiSize);
    if (jpeg_read_header(pInfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (pInfo->data_precision != 8)
        return false;
    if (pInfo->num_components == 1 && pInfo->jpeg_color_space == JCS_GRAYSCALE)
        pJob->bGrey = true;
    else if (pInfo->num_components == 3 && pInfo->jpeg_color_space == JCS_YCbCr)
        pJob->bGrey = false;
    else
        return false;
    pInfo->out_color_space = pJob->bGrey ? JCS_GRAYSCALE : JPEG_BGR_SPACE;
    pInfo->dct_method = JDCT_ISLOW;
    pInfo->do_fancy_upsampling = TRUE;
    pInfo->do_block_smoothing = TRUE;
    pInfo->quantize_colors = FALSE;
    pInfo->scale_num = pInfo->scale_denom = 1;
    jpeg_calc_output_dimensions(pInfo);
    return true;
}
} // namespace

bool JpegDecode(const unsigned char* pucData, size_t uiSize, CPixelBuffer* pBuffer)
{
    if (!pucData || uiSize == 0 || !pBuffer)
        return false;
    SJpegReadJob kJob;
    memset(&kJob, 0, sizeof(kJob));
    kJob.kInfo.err = jpeg_std_error(&kJob.kMgr);
    kJob.kMgr.error_exit = OnJpegError;
    kJob.kMgr.emit_message = OnJpegMessage;
    kJob.kInfo.client_data = &kJob;
    jpeg_create_decompress(&kJob.kInfo);
    bool bOk = ReadHeader(&kJob, pucData, uiSize);

    bOk = bOk && !PixelBufferHasPixels(pBuffer) && kJob.kInfo.output_width > 0 &&
          kJob.kInfo.output_height > 0 && kJob.kInfo.output_width <= (JDIMENSION)INT32_MAX &&
          kJob.kInfo.output_height <= (JDIMENSION)INT32_MAX &&
          // Every pixel of every row is decoded into: nothing to clear first.
          PixelBufferCreateForOverwrite(pBuffer, (int)kJob.kInfo.output_width,
                                        (int)kJob.kInfo.output_height, PF_BGR24);
    const bool bMade = bOk;
    std::unique_ptr<unsigned char[]> kScratch;
    if (bOk && (kJob.bGrey || !JPEG_GIVES_BGR))
    {
        kScratch.reset(new (std::nothrow) unsigned char[(size_t)JPEG_ROWS_PER_CALL *
                                                        (size_t)pBuffer->m_iWidth * 3]);
        kJob.pucScratch = kScratch.get();
        bOk = kJob.pucScratch != nullptr;
    }
    if (bOk)
    {
        CBlockLock kLock(pBuffer->m_uiBlock);
        kJob.pBuffer = pBuffer;
        kJob.pucPixels = kLock.GetPointer(pBuffer->m_pucPixels);
        bOk = kJob.pucPixels && DecodeRows(&kJob);
    }
    jpeg_destroy_decompress(&kJob.kInfo);
    if (!bOk && bMade)
        PixelBufferDestroy(pBuffer);
    return bOk;
}
