#include "engine/core/JpegReader.h"

#include "platform/parallel/WorkerPool.h"

#include <algorithm>
#include <atomic>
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

std::atomic<unsigned long> g_uiBandDecodes{0};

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
    bool bWhole;   // decoded in one piece (see ReadHeader)
    int iRowGroup; // rows a row of MCUs makes
    // Rows [iFirstRow, iEndRow) are this job's to decode.
    int iFirstRow, iEndRow;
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
// The header has been read and checked; the job's rows go into its buffer.
// The rows before them are skipped: their data is decoded (the codes run
// on from the start) but not turned into pixels.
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
    if (pJob->iFirstRow > 0 &&
        (int)jpeg_skip_scanlines(pInfo, (JDIMENSION)pJob->iFirstRow) != pJob->iFirstRow)
        return false;
    const size_t uiScratchRow = (size_t)pJob->pBuffer->m_iWidth * (pJob->bGrey ? 1 : 3);
    JSAMPROW apRows[JPEG_ROWS_PER_CALL];
    while ((int)pInfo->output_scanline < pJob->iEndRow)
    {
        const int iFirst = (int)pInfo->output_scanline;
        const int n = std::min(JPEG_ROWS_PER_CALL, pJob->iEndRow - iFirst);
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
    // The last rows' job reads on to the end of the file, where libjpeg may
    // still have a warning for it; the others stop at their rows.
    if (pJob->iEndRow == (int)pInfo->output_height)
        jpeg_finish_decompress(pInfo);
    else
        jpeg_abort_decompress(pInfo);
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
    // Skipping rows is proven for Huffman-coded files of one scan whose
    // components are sampled at most two to one; any other file is decoded
    // in one piece.
    pJob->bWhole = jpeg_has_multiple_scans(pInfo) != FALSE || pInfo->arith_code ||
                   pInfo->max_h_samp_factor > 2 || pInfo->max_v_samp_factor > 2;
    pJob->iRowGroup = pInfo->max_v_samp_factor * DCTSIZE;
    return pJob->iRowGroup > 0;
}
// A decoder with our error handling, for ReadHeader; false when libjpeg
// could not make it (its memory ran out). Either way the job is ready for
// jpeg_destroy_decompress. Only plain data lives in this frame: an error
// while the decoder is made jumps back into it.
bool StartJob(SJpegReadJob* pJob)
{
    memset(pJob, 0, sizeof(*pJob));
    pJob->kInfo.err = jpeg_std_error(&pJob->kMgr);
    pJob->kMgr.error_exit = OnJpegError;
    pJob->kMgr.emit_message = OnJpegMessage;
    pJob->kInfo.client_data = pJob;
    if (setjmp(pJob->kJump))
        return false;
    jpeg_create_decompress(&pJob->kInfo);
    return true;
}
} // namespace

bool JpegDecode(const unsigned char* pucData, size_t uiSize, CPixelBuffer* pBuffer)
{
    if (!pucData || uiSize == 0 || !pBuffer)
        return false;
    SJpegReadJob kJob;
    bool bOk = StartJob(&kJob) && ReadHeader(&kJob, pucData, uiSize);

    bOk = bOk && !PixelBufferHasPixels(pBuffer) && kJob.kInfo.output_width > 0 &&
          kJob.kInfo.output_height > 0 && kJob.kInfo.output_width <= (JDIMENSION)INT32_MAX &&
          kJob.kInfo.output_height <= (JDIMENSION)INT32_MAX &&
          // Every pixel of every row is decoded into: nothing to clear first.
          PixelBufferCreateForOverwrite(pBuffer, (int)kJob.kInfo.output_width,
                                        (int)kJob.kInfo.output_height, PF_BGR24);
    const bool bMade = bOk;
    if (bOk)
    {
        CBlockLock kLock(pBuffer->m_uiBlock);
        unsigned char* pucPixels = kLock.GetPointer(pBuffer->m_pucPixels);
        const int iHeight = pBuffer->m_iHeight;
        // A file of one scan can be split into bands of whole MCU rows, each
        // decoded by a decoder of its own; a file of several scans is decoded
        // whole before its first row comes out, so it stays in one piece.
        const int iGroup = kJob.iRowGroup;
        const int iGroups = (int)(((int64_t)iHeight + iGroup - 1) / iGroup);
        const int iBands =
            kJob.bWhole ? 1 : Platform::BandCount(iGroups, (int64_t)pBuffer->m_iWidth * 3 * iGroup);
        auto kBandRow = [&](int iBand)
        {
            return (int)std::min<int64_t>(
                iHeight, (int64_t)Platform::BandStart(iGroups, iBands, iBand) * iGroup);
        };
        std::atomic<bool> kOk{pucPixels != nullptr};
        auto kDecode = [&](SJpegReadJob* pBand, int iBand)
        {
            std::unique_ptr<unsigned char[]> kScratch;
            if (pBand->bGrey || !JPEG_GIVES_BGR)
            {
                kScratch.reset(new (std::nothrow) unsigned char[(size_t)JPEG_ROWS_PER_CALL *
                                                                (size_t)pBuffer->m_iWidth * 3]);
                if (!kScratch)
                    return false;
            }
            pBand->pucScratch = kScratch.get();
            pBand->pBuffer = pBuffer;
            pBand->pucPixels = pucPixels;
            pBand->iFirstRow = iBands <= 1 ? 0 : kBandRow(iBand);
            pBand->iEndRow = iBands <= 1 ? iHeight : kBandRow(iBand + 1);
            return DecodeRows(pBand);
        };
        if (kOk && iBands <= 1)
            kOk = kDecode(&kJob, 0);
        else if (kOk)
            Platform::RunBands(
                iBands,
                [&](int iBand)
                {
                    std::unique_ptr<SJpegReadJob> pBand(new (std::nothrow) SJpegReadJob);
                    if (!pBand)
                    {
                        kOk = false;
                        return;
                    }
                    // Each band reads the header again with a
                    // decoder of its own.
                    if (!(StartJob(pBand.get()) && ReadHeader(pBand.get(), pucData, uiSize) &&
                          pBand->bGrey == kJob.bGrey && kDecode(pBand.get(), iBand)))
                        kOk = false;
                    jpeg_destroy_decompress(&pBand->kInfo);
                });
        bOk = kOk;
        if (bOk && iBands > 1)
            g_uiBandDecodes++;
    }
    jpeg_destroy_decompress(&kJob.kInfo);
    if (!bOk && bMade)
        PixelBufferDestroy(pBuffer);
    return bOk;
}

unsigned long JpegBandDecodes()
{
    return g_uiBandDecodes.load();
}
