// The JPEG writer's band road, for pictures worth splitting: the transform
// of each band of rows runs in a compressor of its own on every core, each
// filling its rows of one set of coefficient arrays; the symbols of each
// band are counted on every core; libjpeg makes the Huffman tables from the
// summed counts as it would from its own and writes the file's markers; and
// the bands code their data at once into one stream, each from the bit its
// counts place it at. The bytes are those of the one-pass road: the same
// coefficients, the same tables, the codes the standard gives for them.

#include "engine/core/JpegWriterBandBits.h"
#include "engine/core/JpegWriterJob.h"

#include "platform/parallel/WorkerPool.h"
#include "platform/win/PictureHeap.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h wants FILE and size_t declared first
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>
// The coefficient controller's hook, to write the file's markers alone.
#include <jpegint.h>

using namespace JpegWrite;

namespace
{
// Huffman tables a baseline file may name.
constexpr int JPEG_TABLES = 2;

// libjpeg's own table maker, exported for writers that count symbols
// themselves.
extern "C" void jpeg_gen_optimal_table(j_compress_ptr pInfo, JHUFF_TBL* pTable, long alFreq[]);

// Coefficient order in the data: zigzag over the block's natural order.
constexpr unsigned char ZIGZAG[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// How one component's blocks fall into the scan's units (MCUs).
struct SComponentPlan
{
    int iDcTable, iAcTable;
    int iRowsPerMcuRow;                // block rows an MCU row spans (the vertical sampling)
    int iMcuWidth, iMcuHeight;         // blocks of the component in one MCU
    int iLastColWidth, iLastRowHeight; // real blocks in the last MCU column / row
    SCoefficientArray kArray;          // the whole picture's
};

// A table's codes as the writer puts them: code and length per symbol.
struct SHuffmanCodes
{
    unsigned short ausCode[256];
    unsigned char aucLength[256];
};

struct SSymbolCounts
{
    long alDc[JPEG_TABLES][257];
    long alAc[JPEG_TABLES][257];
};

struct SBandRoad
{
    const SJpegJob* pJob;
    int iComponents;
    SComponentPlan akComps[MAX_COMPONENTS];
    int iMcusPerRow, iMcuRows, iMcuPixelRows;
    int iBands;
    std::vector<SSymbolCounts> kCounts; // one a band
    SHuffmanCodes akDc[JPEG_TABLES], akAc[JPEG_TABLES];
    std::atomic<bool> bFailed{false};
};

// A band's compressor; its coefficient arrays are views of its rows in the
// road's arrays.
struct SBandJob
{
    jpeg_compress_struct kInfo;
    SJpegError kError;
    jpeg_destination_mgr kSink;
    unsigned char aucSink[256];
    SBandRoad* pRoad;
    int iFirstMcuRow, iEndMcuRow;
    int iArrays;
    SCoefficientArray akViews[MAX_COMPONENTS];
    void (*pfnRealizeArrays)(j_common_ptr);
};

// The headers a band's compressor writes go nowhere.
void BandSinkStart(j_compress_ptr pInfo)
{
    SBandJob* pBand = static_cast<SBandJob*>(pInfo->client_data);
    pBand->kSink.next_output_byte = pBand->aucSink;
    pBand->kSink.free_in_buffer = sizeof(pBand->aucSink);
}

boolean BandSinkFull(j_compress_ptr pInfo)
{
    BandSinkStart(pInfo);
    return TRUE;
}

jvirt_barray_ptr RequestBandCoefficients(j_common_ptr pInfo, int iPool, boolean,
                                         JDIMENSION uiBlocksPerRow, JDIMENSION uiRows, JDIMENSION)
{
    SBandJob* pBand = static_cast<SBandJob*>(pInfo->client_data);
    const SBandRoad* pRoad = pBand->pRoad;
    const int i = pBand->iArrays;
    if (iPool != JPOOL_IMAGE || i >= pRoad->iComponents)
        FailJpeg(pInfo, JERR_BAD_POOL_ID);
    // Its rows must lie where the whole picture's compressor has them.
    const SComponentPlan& rkComp = pRoad->akComps[i];
    const JDIMENSION uiFirst = (JDIMENSION)pBand->iFirstMcuRow * rkComp.iRowsPerMcuRow;
    if (uiBlocksPerRow != rkComp.kArray.uiBlocksPerRow || uiFirst > rkComp.kArray.uiRows ||
        uiRows > rkComp.kArray.uiRows - uiFirst)
        FailJpeg(pInfo, JERR_BAD_VIRTUAL_ACCESS);
    SCoefficientArray* p = &pBand->akViews[pBand->iArrays++];
    p->ppkRows = nullptr;
    p->pvBlock = nullptr;
    p->uiBlocksPerRow = uiBlocksPerRow;
    p->uiRows = uiRows;
    p->bZeroed = false;
    return reinterpret_cast<jvirt_barray_ptr>(p);
}

void RealizeBandArrays(j_common_ptr pInfo)
{
    SBandJob* pBand = static_cast<SBandJob*>(pInfo->client_data);
    pBand->pfnRealizeArrays(pInfo);
    for (int i = 0; i < pBand->iArrays; i++)
    {
        const SComponentPlan& rkComp = pBand->pRoad->akComps[i];
        pBand->akViews[i].ppkRows =
            rkComp.kArray.ppkRows + (size_t)pBand->iFirstMcuRow * rkComp.iRowsPerMcuRow;
    }
}

// Transforms the band's rows into the road's arrays. Only plain data lives
// in this frame: libjpeg's errors jump back into it.
bool TransformBand(SBandJob* pBand, unsigned char* pucScratch)
{
    const SBandRoad* pRoad = pBand->pRoad;
    const SJpegJob* pJob = pRoad->pJob;
    jpeg_compress_struct* pInfo = &pBand->kInfo;
    UseOurErrors(pInfo, &pBand->kError);
    if (setjmp(pBand->kError.kJump))
    {
        jpeg_destroy_compress(pInfo);
        return false;
    }
    jpeg_create_compress(pInfo);
    pInfo->client_data = pBand;
    pBand->pfnRealizeArrays = pInfo->mem->realize_virt_arrays;
    pInfo->mem->request_virt_barray = RequestBandCoefficients;
    pInfo->mem->realize_virt_arrays = RealizeBandArrays;
    pInfo->mem->access_virt_barray = AccessCoefficients;
    pBand->kSink.init_destination = BandSinkStart;
    pBand->kSink.empty_output_buffer = BandSinkFull;
    pBand->kSink.term_destination = SinkEnd;
    pInfo->dest = &pBand->kSink;
    // Every band but the last is whole MCU rows, so no compressor pads a row
    // that another has real pixels for.
    const int iFirstRow = pBand->iFirstMcuRow * pRoad->iMcuPixelRows;
    const int iEndRow = std::min(pJob->iHeight, pBand->iEndMcuRow * pRoad->iMcuPixelRows);
    Configure(pInfo, pJob, iEndRow - iFirstRow);
    jpeg_start_compress(pInfo, TRUE);
    // The first pass transforms every row into the arrays as they come; the
    // pass that would write the file is never started.
    const bool bFed =
        FeedRows(pInfo, pJob, iFirstRow, pucScratch) && pBand->iArrays == pRoad->iComponents;
    jpeg_destroy_compress(pInfo);
    return bFed;
}

// Bits of a magnitude, as the coding categories count them.
inline int MagnitudeBits(int iValue)
{
    const unsigned u = (unsigned)(iValue < 0 ? -iValue : iValue);
    return u ? 32 - __builtin_clz(u) : 0;
}

// One block's symbols in coding order: fnDc(category, difference) for its
// DC value, then fnAc(symbol, category, value) for each run of zeros and
// the value ending it, 0xF0 for sixteen zeros, 0 for the end of the block.
template <class FDc, class FAc>
inline void BlockSymbols(const JCOEF* pBlock, int& riLastDc, FDc&& fnDc, FAc&& fnAc)
{
    const int iDiff = pBlock[0] - riLastDc;
    riLastDc = pBlock[0];
    fnDc(MagnitudeBits(iDiff), iDiff);
    int iRun = 0;
    for (int k = 1; k < DCTSIZE2; k++)
    {
        const int v = pBlock[ZIGZAG[k]];
        if (v == 0)
        {
            iRun++;
            continue;
        }
        for (; iRun > 15; iRun -= 16)
            fnAc(0xF0, 0, 0);
        const int n = MagnitudeBits(v);
        fnAc((iRun << 4) + n, n, v);
        iRun = 0;
    }
    if (iRun > 0)
        fnAc(0, 0, 0);
}

// The DC value the block before MCU row iMcuRow leaves for component iComp:
// its last real block in the row above (the padding blocks repeat it).
int DcBefore(const SBandRoad& rkRoad, int iComp, int iMcuRow)
{
    if (iMcuRow == 0)
        return 0;
    const SComponentPlan& c = rkRoad.akComps[iComp];
    const JBLOCKROW pkRow = c.kArray.ppkRows[(size_t)iMcuRow * c.iMcuHeight - 1];
    return pkRow[(size_t)(rkRoad.iMcusPerRow - 1) * c.iMcuWidth + c.iLastColWidth - 1][0];
}

// Walks MCU rows [iFirst, iEnd) in coding order: fnBlock(component,
// block, last DC) for each block of the picture, fnPadding(component) for
// each padding block, at the end of each row of an MCU and in its rows
// below the picture (each codes a DC difference of 0 and an end of block).
template <class FBlock, class FPadding>
void WalkMcus(const SBandRoad& rkRoad, int iFirst, int iEnd, FBlock&& fnBlock, FPadding&& fnPadding)
{
    int aiLastDc[MAX_COMPONENTS];
    for (int i = 0; i < rkRoad.iComponents; i++)
        aiLastDc[i] = DcBefore(rkRoad, i, iFirst);
    for (int m = iFirst; m < iEnd; m++)
        for (int iCol = 0; iCol < rkRoad.iMcusPerRow; iCol++)
            for (int i = 0; i < rkRoad.iComponents; i++)
            {
                const SComponentPlan& c = rkRoad.akComps[i];
                const int iCols = iCol < rkRoad.iMcusPerRow - 1 ? c.iMcuWidth : c.iLastColWidth;
                const int iRows = m < rkRoad.iMcuRows - 1 ? c.iMcuHeight : c.iLastRowHeight;
                for (int y = 0; y < c.iMcuHeight; y++)
                {
                    int x = 0;
                    if (y < iRows)
                    {
                        const JBLOCKROW pkRow = c.kArray.ppkRows[(size_t)m * c.iMcuHeight + y] +
                                                (size_t)iCol * c.iMcuWidth;
                        for (; x < iCols; x++)
                            fnBlock(c, pkRow[x], aiLastDc[i]);
                    }
                    for (; x < c.iMcuWidth; x++)
                        fnPadding(c);
                }
            }
}

// Counts the symbols of MCU rows [iFirst, iEnd) as libjpeg counts them for
// its tables.
void CountBand(const SBandRoad& rkRoad, int iFirst, int iEnd, SSymbolCounts& rkCounts)
{
    memset(&rkCounts, 0, sizeof(rkCounts));
    WalkMcus(
        rkRoad, iFirst, iEnd,
        [&](const SComponentPlan& c, const JCOEF* pBlock, int& riLastDc)
        {
            long* plDc = rkCounts.alDc[c.iDcTable];
            long* plAc = rkCounts.alAc[c.iAcTable];
            BlockSymbols(
                pBlock, riLastDc, [&](int iCategory, int) { plDc[iCategory]++; },
                [&](int iSymbol, int, int) { plAc[iSymbol]++; });
        },
        [&](const SComponentPlan& c)
        {
            rkCounts.alDc[c.iDcTable][0]++;
            rkCounts.alAc[c.iAcTable][0]++;
        });
}

// A magnitude's extra bits: the value, or one less for negative values,
// in its low iBits bits.
inline uint32_t ExtraBits(int iValue, int iBits)
{
    return (uint32_t)(iValue < 0 ? iValue - 1 : iValue) & ((1u << iBits) - 1);
}

// Codes MCU rows [iFirst, iEnd) into the stream from bit uiStart on: every
// whole byte into pucStream, before pucEnd, the last part byte (if any)
// into rucTail. Returns the bits coded, UINT64_MAX when they ran past
// pucEnd.
uint64_t CodeBand(const SBandRoad& rkRoad, int iFirst, int iEnd, uint64_t uiStart,
                  unsigned char* pucStream, unsigned char* pucEnd, unsigned char& rucTail)
{
    SJpegBandBits w;
    w.Start(pucStream, uiStart, pucEnd);
    WalkMcus(
        rkRoad, iFirst, iEnd,
        [&](const SComponentPlan& c, const JCOEF* pBlock, int& riLastDc)
        {
            const SHuffmanCodes& rkDc = rkRoad.akDc[c.iDcTable];
            const SHuffmanCodes& rkAc = rkRoad.akAc[c.iAcTable];
            BlockSymbols(
                pBlock, riLastDc,
                [&](int iCategory, int iDiff)
                {
                    w.Put(((uint32_t)rkDc.ausCode[iCategory] << iCategory) |
                              ExtraBits(iDiff, iCategory),
                          rkDc.aucLength[iCategory] + iCategory);
                },
                [&](int iSymbol, int iCategory, int iValue)
                {
                    w.Put(((uint32_t)rkAc.ausCode[iSymbol] << iCategory) |
                              ExtraBits(iValue, iCategory),
                          rkAc.aucLength[iSymbol] + iCategory);
                });
        },
        [&](const SComponentPlan& c)
        {
            const SHuffmanCodes& rkDc = rkRoad.akDc[c.iDcTable];
            const SHuffmanCodes& rkAc = rkRoad.akAc[c.iAcTable];
            w.Put(((uint32_t)rkDc.ausCode[0] << rkAc.aucLength[0]) | rkAc.ausCode[0],
                  rkDc.aucLength[0] + rkAc.aucLength[0]);
        });
    return w.Finish(rucTail);
}

// The bits a band's symbols take with the tables: each code and the extra
// bits its symbol announces.
uint64_t BandBits(const SBandRoad& rkRoad, const SSymbolCounts& rkCounts)
{
    uint64_t uiBits = 0;
    for (int t = 0; t < JPEG_TABLES; t++)
        for (int s = 0; s < 256; s++)
        {
            uiBits += (uint64_t)rkCounts.alDc[t][s] * (uint64_t)(rkRoad.akDc[t].aucLength[s] + s);
            uiBits +=
                (uint64_t)rkCounts.alAc[t][s] * (uint64_t)(rkRoad.akAc[t].aucLength[s] + (s & 15));
        }
    return uiBits;
}

// Codes every band at once into one stream and puts it, with its zero
// bytes after each 0xFF and the last byte filled with ones, between the
// markers (which end with the end-of-image marker) in rkBytes.
bool CodeBands(SBandRoad& rkRoad, const unsigned char* pucMarkers, size_t uiMarkers,
               std::vector<unsigned char>& rkBytes)
{
    if (uiMarkers < 4 || pucMarkers[uiMarkers - 2] != 0xFF || pucMarkers[uiMarkers - 1] != 0xD9)
        return false;
    uiMarkers -= 2;
    std::vector<uint64_t> kStart((size_t)rkRoad.iBands + 1, 0), kCoded((size_t)rkRoad.iBands, 0);
    std::vector<unsigned char> kTail((size_t)rkRoad.iBands, 0);
    for (int b = 0; b < rkRoad.iBands; b++)
        kStart[(size_t)b + 1] = kStart[(size_t)b] + BandBits(rkRoad, rkRoad.kCounts[(size_t)b]);
    const uint64_t uiTotal = kStart.back();
    const size_t uiBytes = (size_t)((uiTotal + 7) / 8);
    // Each band writes only the whole bytes of its own bits, as its counts
    // place them, and stops at their end whatever its codes; the byte a band
    // ends in part-way is the next band's first.
    std::unique_ptr<unsigned char[]> kStream(new (std::nothrow) unsigned char[uiBytes + 1]);
    if (!kStream)
        return false;
    unsigned char* pucStream = kStream.get();
    // Such a byte gets both bands' bits: the next band writes it whole (its
    // bits before its own as 0) or, when it has too few bits, not at all,
    // and the part of the band before is or-ed in after.
    for (int b = 0; b < rkRoad.iBands; b++)
        if (kStart[(size_t)b + 1] % 8)
            pucStream[kStart[(size_t)b + 1] / 8] = 0;
    Platform::RunBands(rkRoad.iBands,
                       [&](int b)
                       {
                           kCoded[(size_t)b] = CodeBand(
                               rkRoad, Platform::BandStart(rkRoad.iMcuRows, rkRoad.iBands, b),
                               Platform::BandStart(rkRoad.iMcuRows, rkRoad.iBands, b + 1),
                               kStart[(size_t)b], pucStream, pucStream + kStart[(size_t)b + 1] / 8,
                               kTail[(size_t)b]);
                       });
    for (int b = 0; b < rkRoad.iBands; b++)
    {
        if (kCoded[(size_t)b] != kStart[(size_t)b + 1] - kStart[(size_t)b])
            return false; // the counts and the codes disagree: never written
        if (kStart[(size_t)b + 1] % 8)
            pucStream[kStart[(size_t)b + 1] / 8] |= kTail[(size_t)b];
    }
    if (uiTotal % 8)
        pucStream[uiTotal / 8] |= (unsigned char)(0xFF >> (uiTotal % 8));
    try
    {
        rkBytes.clear();
        rkBytes.reserve(uiMarkers + uiBytes + uiBytes / 64 + 2);
        rkBytes.insert(rkBytes.end(), pucMarkers, pucMarkers + uiMarkers);
        const unsigned char* p = pucStream;
        const unsigned char* const pEnd = pucStream + uiBytes;
        while (p < pEnd)
        {
            const unsigned char* q =
                static_cast<const unsigned char*>(memchr(p, 0xFF, (size_t)(pEnd - p)));
            if (!q)
            {
                rkBytes.insert(rkBytes.end(), p, pEnd);
                break;
            }
            rkBytes.insert(rkBytes.end(), p, q + 1);
            rkBytes.push_back(0);
            p = q + 1;
        }
        rkBytes.push_back(0xFF);
        rkBytes.push_back(0xD9);
    }
    catch (const std::bad_alloc&)
    {
        rkBytes.clear();
        return false;
    }
    return true;
}

// How the picture falls into MCUs and arrays, from the settings the whole
// picture's compressor has before it starts; false for a layout the road
// does not take (a lone component that is subsampled).
bool PlanRoad(const jpeg_compress_struct* pInfo, SBandRoad& rkRoad)
{
    int iMaxH = 1, iMaxV = 1;
    rkRoad.iComponents = pInfo->num_components;
    for (int i = 0; i < pInfo->num_components; i++)
    {
        iMaxH = std::max(iMaxH, pInfo->comp_info[i].h_samp_factor);
        iMaxV = std::max(iMaxV, pInfo->comp_info[i].v_samp_factor);
    }
    const bool bInterleaved = pInfo->num_components > 1;
    if (!bInterleaved && (iMaxH != 1 || iMaxV != 1))
        return false;
    const int iWidth = (int)pInfo->image_width, iHeight = (int)pInfo->image_height;
    for (int i = 0; i < pInfo->num_components; i++)
    {
        const jpeg_component_info& rkInfo = pInfo->comp_info[i];
        SComponentPlan& c = rkRoad.akComps[i];
        const int h = rkInfo.h_samp_factor, v = rkInfo.v_samp_factor;
        const int iBlocksWide = (int)(((int64_t)iWidth * h + 8 * iMaxH - 1) / (8 * iMaxH));
        const int iBlocksHigh = (int)(((int64_t)iHeight * v + 8 * iMaxV - 1) / (8 * iMaxV));
        c.iDcTable = rkInfo.dc_tbl_no;
        c.iAcTable = rkInfo.ac_tbl_no;
        c.iRowsPerMcuRow = v;
        c.iMcuWidth = bInterleaved ? h : 1;
        c.iMcuHeight = bInterleaved ? v : 1;
        c.iLastColWidth = iBlocksWide % c.iMcuWidth ? iBlocksWide % c.iMcuWidth : c.iMcuWidth;
        c.iLastRowHeight = iBlocksHigh % c.iMcuHeight ? iBlocksHigh % c.iMcuHeight : c.iMcuHeight;
        // The arrays as libjpeg asks for them: rounded up to whole MCUs.
        c.kArray.uiBlocksPerRow = (JDIMENSION)((iBlocksWide + h - 1) / h * h);
        c.kArray.uiRows = (JDIMENSION)((iBlocksHigh + v - 1) / v * v);
    }
    if (bInterleaved)
    {
        rkRoad.iMcusPerRow = (iWidth + 8 * iMaxH - 1) / (8 * iMaxH);
        rkRoad.iMcuRows = (iHeight + 8 * iMaxV - 1) / (8 * iMaxV);
    }
    else
    {
        rkRoad.iMcusPerRow = (int)rkRoad.akComps[0].kArray.uiBlocksPerRow;
        rkRoad.iMcuRows = (int)rkRoad.akComps[0].kArray.uiRows;
    }
    rkRoad.iMcuPixelRows = 8 * iMaxV;
    return true;
}

// A table's code per symbol, made from its code lengths in the canonical
// way the standard gives (lengths of 0 mark symbols the data never uses).
void DeriveCodes(const JHUFF_TBL* pTable, SHuffmanCodes& rkCodes)
{
    memset(&rkCodes, 0, sizeof(rkCodes));
    unsigned uiCode = 0;
    int p = 0;
    for (int iLength = 1; iLength <= 16; iLength++)
    {
        for (int i = 0; i < pTable->bits[iLength] && p < 256; i++, p++)
        {
            rkCodes.ausCode[pTable->huffval[p]] = (unsigned short)uiCode++;
            rkCodes.aucLength[pTable->huffval[p]] = (unsigned char)iLength;
        }
        uiCode <<= 1;
    }
}

boolean SkipData(j_compress_ptr, JSAMPIMAGE)
{
    return TRUE;
}

// Makes each table the scan names from its counts, as libjpeg does at the
// end of its counting pass, and writes the arrays with them. The
// compressor is gone when this returns.
bool FinishWriter(SJpegJob* pJob, SBandRoad& rkRoad, SSymbolCounts& rkCounts)
{
    jpeg_compress_struct* pInfo = &pJob->kInfo;
    if (setjmp(pJob->kError.kJump))
    {
        jpeg_destroy_compress(pInfo);
        return false;
    }
    bool abDcMade[NUM_HUFF_TBLS] = {}, abAcMade[NUM_HUFF_TBLS] = {};
    jvirt_barray_ptr apArrays[MAX_COMPONENTS];
    for (int i = 0; i < rkRoad.iComponents; i++)
    {
        const SComponentPlan& c = rkRoad.akComps[i];
        if (c.iDcTable < 0 || c.iDcTable >= JPEG_TABLES || c.iAcTable < 0 ||
            c.iAcTable >= JPEG_TABLES)
            FailJpeg(reinterpret_cast<j_common_ptr>(pInfo), JERR_NO_HUFF_TABLE);
        if (!abDcMade[c.iDcTable])
        {
            JHUFF_TBL*& rpTable = pInfo->dc_huff_tbl_ptrs[c.iDcTable];
            if (!rpTable)
                rpTable = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(pInfo));
            jpeg_gen_optimal_table(pInfo, rpTable, rkCounts.alDc[c.iDcTable]);
            abDcMade[c.iDcTable] = true;
        }
        if (!abAcMade[c.iAcTable])
        {
            JHUFF_TBL*& rpTable = pInfo->ac_huff_tbl_ptrs[c.iAcTable];
            if (!rpTable)
                rpTable = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(pInfo));
            jpeg_gen_optimal_table(pInfo, rpTable, rkCounts.alAc[c.iAcTable]);
            abAcMade[c.iAcTable] = true;
        }
        apArrays[i] = reinterpret_cast<jvirt_barray_ptr>(&rkRoad.akComps[i].kArray);
    }
    for (int t = 0; t < JPEG_TABLES; t++)
    {
        if (abDcMade[t])
            DeriveCodes(pInfo->dc_huff_tbl_ptrs[t], rkRoad.akDc[t]);
        if (abAcMade[t])
            DeriveCodes(pInfo->ac_huff_tbl_ptrs[t], rkRoad.akAc[t]);
    }
    pInfo->optimize_coding = FALSE; // the tables are made
    jpeg_write_coefficients(pInfo, apArrays);
    // Markers only: the data between the scan's header and the end of the
    // file is coded by the bands.
    pInfo->coef->compress_data = SkipData;
    jpeg_finish_compress(pInfo);
    jpeg_destroy_compress(pInfo);
    return true;
}

} // namespace

bool JpegWrite::RunBandRoad(SJpegJob* pJob, std::vector<unsigned char>& rkBytes)
{
    SBandRoad kRoad{}; // zeroed: nothing allocated yet
    kRoad.pJob = pJob;
    if (!StartWriter(pJob))
        return false;
    std::vector<JBLOCKROW> akRows[MAX_COMPONENTS];
    bool bDone = false;
    if (PlanRoad(&pJob->kInfo, kRoad))
    {
        kRoad.iBands =
            Platform::BandCount(kRoad.iMcuRows, (int64_t)kRoad.iMcuPixelRows * pJob->iWidth * 3);
        bool bReady = kRoad.iBands > 1;
        for (int i = 0; bReady && i < kRoad.iComponents; i++)
        {
            SCoefficientArray& a = kRoad.akComps[i].kArray;
            const size_t uiRowBytes = (size_t)a.uiBlocksPerRow * sizeof(JBLOCK);
            a.pvBlock = Platform::AllocatePictureMemory(uiRowBytes * a.uiRows, false);
            try
            {
                akRows[i].resize(a.uiRows);
            }
            catch (const std::bad_alloc&)
            {
                bReady = false;
            }
            bReady = bReady && a.pvBlock;
            for (JDIMENSION y = 0; bReady && y < a.uiRows; y++)
                akRows[i][y] = reinterpret_cast<JBLOCKROW>(static_cast<unsigned char*>(a.pvBlock) +
                                                           uiRowBytes * y);
            a.ppkRows = akRows[i].data();
        }
        if (bReady)
        {
            Platform::RunBands(
                kRoad.iBands,
                [&](int iBand)
                {
                    std::unique_ptr<SBandJob> pBand(new (std::nothrow) SBandJob);
                    std::unique_ptr<unsigned char[]> kScratch;
                    if (pBand && pJob->pucScratch)
                        kScratch.reset(new (std::nothrow) unsigned char[(size_t)JPEG_ROWS_PER_CALL *
                                                                        (size_t)pJob->iWidth * 3]);
                    if (!pBand || (pJob->pucScratch && !kScratch))
                    {
                        kRoad.bFailed = true;
                        return;
                    }
                    memset(pBand.get(), 0, sizeof(SBandJob));
                    pBand->pRoad = &kRoad;
                    pBand->iFirstMcuRow = Platform::BandStart(kRoad.iMcuRows, kRoad.iBands, iBand);
                    pBand->iEndMcuRow =
                        Platform::BandStart(kRoad.iMcuRows, kRoad.iBands, iBand + 1);
                    if (!TransformBand(pBand.get(), kScratch.get()))
                        kRoad.bFailed = true;
                });
            try
            {
                kRoad.kCounts.resize((size_t)kRoad.iBands);
            }
            catch (const std::bad_alloc&)
            {
                bReady = false;
            }
        }
        if (bReady && !kRoad.bFailed)
        {
            Platform::RunBands(
                kRoad.iBands,
                [&](int iBand)
                {
                    CountBand(kRoad, Platform::BandStart(kRoad.iMcuRows, kRoad.iBands, iBand),
                              Platform::BandStart(kRoad.iMcuRows, kRoad.iBands, iBand + 1),
                              kRoad.kCounts[(size_t)iBand]);
                });
            // The bands keep their own counts for their coding.
            SSymbolCounts kTotal = kRoad.kCounts[0];
            for (size_t b = 1; b < kRoad.kCounts.size(); b++)
                for (int t = 0; t < JPEG_TABLES; t++)
                    for (int s = 0; s < 257; s++)
                    {
                        kTotal.alDc[t][s] += kRoad.kCounts[b].alDc[t][s];
                        kTotal.alAc[t][s] += kRoad.kCounts[b].alAc[t][s];
                    }
            bDone = FinishWriter(pJob, kRoad, kTotal) &&
                    CodeBands(kRoad, pJob->kSink.pucData,
                              pJob->kSink.uiCapacity - pJob->kSink.kMgr.free_in_buffer, rkBytes);
        }
    }
    if (pJob->kInfo.global_state != 0)
        jpeg_destroy_compress(&pJob->kInfo);
    for (int i = 0; i < kRoad.iComponents; i++)
        Platform::FreePictureMemory(kRoad.akComps[i].kArray.pvBlock);
    return bDone;
}
