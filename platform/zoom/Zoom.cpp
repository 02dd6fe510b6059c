#include "platform/zoom/Zoom.h"

#include "platform/parallel/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Platform
{
namespace
{
// Weights are fixed point with 14 fraction bits; a row of weights sums to
// exactly one, so a flat picture stays flat and the same size is a copy.
constexpr int ZOOM_BITS = 14;
constexpr int32_t ZOOM_ONE = 1 << ZOOM_BITS;
constexpr int32_t ZOOM_HALF = ZOOM_ONE / 2;

struct SContributions
{
    std::vector<int> kFirst;       // first source index per target index
    std::vector<int> kCount;       // taps per target index
    std::vector<int32_t> kWeights; // iTaps per target index, 0 after its count
    int iTaps = 0;
    int iSrc = 0;      // source size
    int iMostTaps = 0; // the largest count
};

// Triangle filter of radius max(1, scale) centred on the target pixel's
// centre mapped into the source; taps outside the source are dropped and
// the rest normalised.
bool BuildContributions(int iSrc, int iDst, SContributions& kC)
{
    const double dScale = (double)iSrc / (double)iDst;
    const double dSupport = std::max(1.0, dScale);
    const double dTaps = 2.0 * std::ceil(dSupport) + 3.0;
    if (dTaps > (double)(1 << 24) || (double)iDst * dTaps > (double)(1u << 31))
        return false;
    kC.iTaps = (int)dTaps;
    kC.iSrc = iSrc;
    kC.kFirst.assign(iDst, 0);
    kC.kCount.assign(iDst, 0);
    kC.kWeights.assign((size_t)iDst * kC.iTaps, 0);
    std::vector<double> kW(kC.iTaps);
    for (int i = 0; i < iDst; i++)
    {
        const double dCentre = (i + 0.5) * dScale - 0.5;
        int iLo = std::max(0, (int)std::floor(dCentre - dSupport));
        int iHi = std::min(iSrc - 1, (int)std::ceil(dCentre + dSupport));
        double dSum = 0.0;
        int iFirst = -1, iLast = -1;
        for (int j = iLo; j <= iHi; j++)
        {
            double w = 1.0 - std::fabs((j - dCentre) / dSupport);
            if (w <= 0.0)
                continue;
            if (iFirst < 0)
                iFirst = j;
            iLast = j;
            kW[j - iLo] = w;
            dSum += w;
        }
        int32_t* pW = &kC.kWeights[(size_t)i * kC.iTaps];
        if (iFirst < 0 || dSum <= 0.0)
        {
            // Cannot happen for a centre inside the source; keep a copy.
            kC.kFirst[i] = std::clamp((int)std::lround(dCentre), 0, iSrc - 1);
            kC.kCount[i] = 1;
            pW[0] = ZOOM_ONE;
            continue;
        }
        kC.kFirst[i] = iFirst;
        kC.kCount[i] = iLast - iFirst + 1;
        int32_t iTotal = 0;
        int iBest = 0;
        for (int k = 0; k < kC.kCount[i]; k++)
        {
            double w = kW[iFirst + k - iLo];
            kW[iFirst + k - iLo] = 0.0;
            pW[k] = (int32_t)std::lround(w / dSum * ZOOM_ONE);
            iTotal += pW[k];
            if (pW[k] > pW[iBest])
                iBest = k;
        }
        pW[iBest] += ZOOM_ONE - iTotal;
        for (int j = iLo; j <= iHi; j++)
            kW[j - iLo] = 0.0;
    }
    for (int i = 0; i < iDst; i++)
        kC.iMostTaps = std::max(kC.iMostTaps, kC.kCount[i]);
    return true;
}

inline unsigned char ToByte(int32_t iAcc)
{
    int32_t v = (iAcc + ZOOM_HALF) >> ZOOM_BITS;
    return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// N > 0: every target pixel whose taps fit in the row takes N of them, the
// ones after its own count weighing 0, so that the loop has a fixed length;
// the sums are whole numbers and come out the same.
template <int CH, int N>
void HorizontalPass(const unsigned char* pucIn, size_t uiInStride, int iRows,
                    const SContributions& kC, int iDstWidth, unsigned char* pucOut,
                    size_t uiOutStride)
{
    for (int y = 0; y < iRows; y++)
    {
        const unsigned char* pRow = pucIn + (size_t)y * uiInStride;
        unsigned char* pOut = pucOut + (size_t)y * uiOutStride;
        for (int x = 0; x < iDstWidth; x++)
        {
            const int32_t* pW = &kC.kWeights[(size_t)x * kC.iTaps];
            const unsigned char* p = pRow + (size_t)kC.kFirst[x] * CH;
            int32_t aiAcc[CH] = {};
            if (N > 0 && kC.kFirst[x] + N <= kC.iSrc)
            {
                for (int k = 0; k < N; k++, p += CH)
                    for (int c = 0; c < CH; c++)
                        aiAcc[c] += pW[k] * p[c];
            }
            else
            {
                for (int k = 0, n = kC.kCount[x]; k < n; k++, p += CH)
                    for (int c = 0; c < CH; c++)
                        aiAcc[c] += pW[k] * p[c];
            }
            for (int c = 0; c < CH; c++)
                pOut[(size_t)x * CH + c] = ToByte(aiAcc[c]);
        }
    }
}

template <int CH>
void HorizontalPassOf(const unsigned char* pucIn, size_t uiInStride, int iRows,
                      const SContributions& kC, int iDstWidth, unsigned char* pucOut,
                      size_t uiOutStride)
{
    switch (kC.iMostTaps)
    {
    case 1:
        HorizontalPass<CH, 1>(pucIn, uiInStride, iRows, kC, iDstWidth, pucOut, uiOutStride);
        break;
    case 2:
        HorizontalPass<CH, 2>(pucIn, uiInStride, iRows, kC, iDstWidth, pucOut, uiOutStride);
        break;
    case 3:
        HorizontalPass<CH, 3>(pucIn, uiInStride, iRows, kC, iDstWidth, pucOut, uiOutStride);
        break;
    case 4:
        HorizontalPass<CH, 4>(pucIn, uiInStride, iRows, kC, iDstWidth, pucOut, uiOutStride);
        break;
    default:
        HorizontalPass<CH, 0>(pucIn, uiInStride, iRows, kC, iDstWidth, pucOut, uiOutStride);
        break;
    }
}

void HorizontalPassAny(int iCh, const unsigned char* pucIn, size_t uiInStride, int iRows,
                       const SContributions& kC, int iDstWidth, unsigned char* pucOut,
                       size_t uiOutStride)
{
    switch (iCh)
    {
    case 1:
        HorizontalPassOf<1>(pucIn, uiInStride, iRows, kC, iDstWidth, pucOut, uiOutStride);
        break;
    case 2:
        HorizontalPassOf<2>(pucIn, uiInStride, iRows, kC, iDstWidth, pucOut, uiOutStride);
        break;
    case 3:
        HorizontalPassOf<3>(pucIn, uiInStride, iRows, kC, iDstWidth, pucOut, uiOutStride);
        break;
    default:
        HorizontalPassOf<4>(pucIn, uiInStride, iRows, kC, iDstWidth, pucOut, uiOutStride);
        break;
    }
}

// Target rows iFirst..iEnd-1, whole rows at a time so the inner loop runs
// over contiguous bytes. Input row r is at pucIn + (r - iInFirst) *
// uiInStride; pAcc holds uiRowBytes sums.
void VerticalPass(const unsigned char* pucIn, size_t uiInStride, int iInFirst, size_t uiRowBytes,
                  const SContributions& kC, int iFirst, int iEnd, unsigned char* pucOut,
                  size_t uiOutStride, int32_t* pAcc)
{
    for (int y = iFirst; y < iEnd; y++)
    {
        // The first tap starts the sums (every target row has one).
        const int32_t* pW = &kC.kWeights[(size_t)y * kC.iTaps];
        const unsigned char* pFirst = pucIn + (size_t)(kC.kFirst[y] - iInFirst) * uiInStride;
        for (size_t i = 0; i < uiRowBytes; i++)
            pAcc[i] = pW[0] * pFirst[i];
        for (int k = 1, n = kC.kCount[y]; k < n; k++)
        {
            const unsigned char* pRow = pucIn + (size_t)(kC.kFirst[y] + k - iInFirst) * uiInStride;
            const int32_t w = pW[k];
            for (size_t i = 0; i < uiRowBytes; i++)
                pAcc[i] += w * pRow[i];
        }
        unsigned char* pOut = pucOut + (size_t)(y - iFirst) * uiOutStride;
        for (size_t i = 0; i < uiRowBytes; i++)
            pOut[i] = ToByte(pAcc[i]);
    }
}

// Target rows are made in chunks of this many, each from an intermediate of
// its own rows only, so no whole-picture intermediate is ever held.
constexpr int ZOOM_CHUNK_ROWS = 32;

// One band's scratch: the intermediate rows of a chunk and the sums of one
// row.
struct SBandScratch
{
    std::vector<unsigned char> kMid;
    std::vector<int32_t> kAcc;
};
} // namespace

namespace
{
bool ZoomTriangleUnguarded(const SZoomPicture& kSrc, const SZoomPicture& kDst)
{
    const int iCh = kSrc.iChannels;
    if (!kSrc.pucPixels || !kDst.pucPixels || iCh < 1 || iCh > 4 || kDst.iChannels != iCh ||
        kSrc.iWidth < 1 || kSrc.iHeight < 1 || kDst.iWidth < 1 || kDst.iHeight < 1)
        return false;
    if ((int64_t)kSrc.iStride < (int64_t)kSrc.iWidth * iCh ||
        (int64_t)kDst.iStride < (int64_t)kDst.iWidth * iCh)
        return false;

    SContributions kH, kV;
    if (!BuildContributions(kSrc.iWidth, kDst.iWidth, kH) ||
        !BuildContributions(kSrc.iHeight, kDst.iHeight, kV))
        return false;

    // The pass that reduces the row count goes first, so that the costlier
    // horizontal pass runs over as few rows as possible. Bands of target
    // rows run on the workers; every intermediate row is made from its
    // source row alone, so a row made twice (where two chunks need it) is
    // the same both times.
    const bool bVerticalFirst = kDst.iHeight < kSrc.iHeight;
    const size_t uiMid = (size_t)(bVerticalFirst ? kSrc.iWidth : kDst.iWidth) * iCh;
    const int iBands = BandCount(kDst.iHeight, (int64_t)kDst.iWidth * iCh * kV.iTaps);
    // The source rows the taps of target rows y..yEnd-1 reach.
    auto Reach = [&](int y, int yEnd, int& iLo, int& iHi)
    {
        iLo = kV.kFirst[y], iHi = kV.kFirst[y] + kV.kCount[y];
        for (int i = y + 1; i < yEnd; i++)
            iLo = std::min(iLo, kV.kFirst[i]), iHi = std::max(iHi, kV.kFirst[i] + kV.kCount[i]);
    };
    // The most intermediate rows a chunk needs: its own rows going
    // vertically first, else the source rows its taps reach (chunks start
    // anywhere a band does, so every start is tried).
    int iMidRows = ZOOM_CHUNK_ROWS;
    if (!bVerticalFirst)
        for (int y = 0; y < kDst.iHeight; y++)
        {
            int iLo, iHi;
            Reach(y, std::min(y + ZOOM_CHUNK_ROWS, kDst.iHeight), iLo, iHi);
            iMidRows = std::max(iMidRows, iHi - iLo);
        }
    std::vector<SBandScratch> kScratch((size_t)iBands);
    for (SBandScratch& k : kScratch)
    {
        k.kMid.resize(uiMid * (size_t)iMidRows);
        k.kAcc.resize(uiMid);
    }

    RunBands(iBands,
             [&](int iBand)
             {
                 SBandScratch& k = kScratch[(size_t)iBand];
                 const int iFirst = BandStart(kDst.iHeight, iBands, iBand);
                 const int iEnd = BandStart(kDst.iHeight, iBands, iBand + 1);
                 for (int y = iFirst; y < iEnd; y += ZOOM_CHUNK_ROWS)
                 {
                     const int yEnd = std::min(y + ZOOM_CHUNK_ROWS, iEnd);
                     unsigned char* pucOut = kDst.pucPixels + (size_t)y * kDst.iStride;
                     if (bVerticalFirst)
                     {
                         VerticalPass(kSrc.pucPixels, (size_t)kSrc.iStride, 0, uiMid, kV, y, yEnd,
                                      k.kMid.data(), uiMid, k.kAcc.data());
                         HorizontalPassAny(iCh, k.kMid.data(), uiMid, yEnd - y, kH, kDst.iWidth,
                                           pucOut, (size_t)kDst.iStride);
                     }
                     else
                     {
                         int iLo, iHi;
                         Reach(y, yEnd, iLo, iHi);
                         HorizontalPassAny(iCh, kSrc.pucPixels + (size_t)iLo * kSrc.iStride,
                                           (size_t)kSrc.iStride, iHi - iLo, kH, kDst.iWidth,
                                           k.kMid.data(), uiMid);
                         VerticalPass(k.kMid.data(), uiMid, iLo, uiMid, kV, y, yEnd, pucOut,
                                      (size_t)kDst.iStride, k.kAcc.data());
                     }
                 }
             });
    return true;
}
} // namespace

bool ZoomTriangle(const SZoomPicture& kSrc, const SZoomPicture& kDst)
{
    // Work buffers grow with the sizes; running out of memory is a refusal.
    try
    {
        return ZoomTriangleUnguarded(kSrc, kDst);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
} // namespace Platform
