#include "printpreview/PrintImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

bool PixelBufferStretchCopy(CPixelBuffer* pDst, int iDstX, int iDstY, int iDstW, int iDstH,
                            const CPixelBuffer* pSrc, int iSrcX, int iSrcY, int iSrcW, int iSrcH)
{
    if (!pDst || !pSrc || pDst->m_iFormat != pSrc->m_iFormat || !PixelBufferHasPixels(pDst) ||
        !PixelBufferHasPixels(pSrc) || iSrcW <= 0 || iSrcH <= 0)
        return false;
    if (iDstW <= 0 || iDstH <= 0)
        return true;

    const float fScaleX = (float)iDstW / (float)iSrcW;
    const float fScaleY = (float)iDstH / (float)iSrcH;

    // Per axis, in destination scale: the first destination pixel inside the
    // buffer, and the source position it stands for. Destination pixels cut
    // off on the left (or top) move the source start with them, and a source
    // rectangle that starts outside its buffer moves the destination start.
    auto Span = [](int iDst, int iSrcLen, int iSrc, int iSrcBufLen, int iDstBufLen, float fScale,
                   int& iDst0, int& iPos0) -> int64_t
    {
        const int64_t iOrigin = (int64_t)(iSrc * fScale);
        int64_t iD0 = std::max(iDst, 0);
        int64_t iP0 = iOrigin + (iD0 - iDst);
        if (iP0 < 0)
        {
            iD0 -= iP0;
            iP0 = 0;
        }
        iDst0 = (int)std::min<int64_t>(iD0, INT32_MAX);
        iPos0 = (int)std::min<int64_t>(iP0, INT32_MAX);
        // What is left of the rectangle, of the source buffer and of the
        // destination buffer from there.
        return std::min({(int64_t)(iSrcLen * fScale) - (iP0 - iOrigin),
                         (int64_t)(iSrcBufLen * fScale) - iP0, (int64_t)iDstBufLen - iD0});
    };
    int iDx0 = 0, iCx0 = 0, iDy0 = 0, iCy0 = 0;
    const int64_t iCols =
        Span(iDstX, iSrcW, iSrcX, pSrc->m_iWidth, pDst->m_iWidth, fScaleX, iDx0, iCx0);
    const int64_t iRows =
        Span(iDstY, iSrcH, iSrcY, pSrc->m_iHeight, pDst->m_iHeight, fScaleY, iDy0, iCy0);
    if (iCols <= 0 || iRows <= 0)
        return true;

    if (pSrc == pDst)
    {
        CPixelBuffer kTemp = PixelBufferShellOf(pDst);
        kTemp.m_sStorage = PS_HEAP;
        if (!PixelBufferCreate(&kTemp, (int)iCols, (int)iRows, pDst->m_iFormat, 0))
            return false;
        // The same walk into the temporary at its origin, then one blit.
        const bool bDone = PixelBufferStretchCopy(&kTemp, iDstX - iDx0, iDstY - iDy0, iDstW, iDstH,
                                                  pSrc, iSrcX, iSrcY, iSrcW, iSrcH) &&
                           PixelBufferBlit(pDst, iDx0, iDy0, &kTemp, 0, 0, (int)iCols, (int)iRows);
        PixelBufferDestroy(&kTemp);
        return bDone;
    }

    const float fStepX = 1.0f / fScaleX;
    const float fStepY = 1.0f / fScaleY;
    std::vector<int> kColumns((size_t)iCols);
    for (int64_t i = 0; i < iCols; ++i)
    {
        const int iCol = (int)std::floor((float)(iCx0 + i) * fStepX);
        kColumns[(size_t)i] = std::clamp(iCol, 0, pSrc->m_iWidth - 1);
    }

    CBlockLock kSrcLock(pSrc->m_uiBlock);
    CBlockLock kDstLock(pDst->m_uiBlock);
    const unsigned char* pucSrc = kSrcLock.GetPointer(pSrc->m_pucPixels);
    unsigned char* pucDst = kDstLock.GetPointer(pDst->m_pucPixels);
    if (!pucSrc || !pucDst)
        return false;
    const int iBpp = pSrc->m_iBytesPerPixel;
    for (int64_t j = 0; j < iRows; ++j)
    {
        const int iRow =
            std::clamp((int)std::floor((float)(iCy0 + j) * fStepY), 0, pSrc->m_iHeight - 1);
        const unsigned char* pSrcRow = pucSrc + (size_t)iRow * pSrc->m_iStride;
        unsigned char* pOut = pucDst + (size_t)(iDy0 + j) * pDst->m_iStride + (size_t)iDx0 * iBpp;
        for (int64_t i = 0; i < iCols; ++i, pOut += iBpp)
            memcpy(pOut, pSrcRow + (size_t)kColumns[(size_t)i] * iBpp, (size_t)iBpp);
    }
    return true;
}

namespace
{
// One pass of running sums over lines of pixels: iLines lines of iLength
// pixels, pixel k of line l at l * lineStep + k * pixelStep bytes.
template <int CHANNELS>
void BoxPass(const unsigned char* pSrc, unsigned char* pDst, int iLines, int iLength,
             size_t uiSrcLineStep, size_t uiSrcPixelStep, size_t uiDstLineStep,
             size_t uiDstPixelStep, int iRadius, const std::vector<float>& kReciprocal)
{
    for (int l = 0; l < iLines; ++l)
    {
        const unsigned char* pIn = pSrc + (size_t)l * uiSrcLineStep;
        unsigned char* pOut = pDst + (size_t)l * uiDstLineStep;
        float afSum[CHANNELS] = {};
        int iCount = 0;
        // The window of pixel 0 holds pixels 0 .. r.
        for (int k = 0; k <= iRadius && k < iLength; ++k, ++iCount)
        {
            for (int c = 0; c < CHANNELS; ++c)
                afSum[c] += pIn[(size_t)k * uiSrcPixelStep + c];
        }
        for (int k = 0; k < iLength; ++k)
        {
            const float fScale = kReciprocal[(size_t)iCount];
            for (int c = 0; c < CHANNELS; ++c)
                pOut[(size_t)k * uiDstPixelStep + c] = (unsigned char)(afSum[c] * fScale);
            // Slide: pixel k + r + 1 enters, pixel k - r leaves.
            const int iEnter = k + iRadius + 1, iLeave = k - iRadius;
            if (iEnter < iLength)
            {
                for (int c = 0; c < CHANNELS; ++c)
                    afSum[c] += pIn[(size_t)iEnter * uiSrcPixelStep + c];
                ++iCount;
            }
            if (iLeave >= 0)
            {
                for (int c = 0; c < CHANNELS; ++c)
                    afSum[c] -= pIn[(size_t)iLeave * uiSrcPixelStep + c];
                --iCount;
            }
        }
    }
}

template <int CHANNELS> bool BoxBlur(CPixelBuffer* pSrc, float fRadius, CPixelBuffer* pTarget)
{
    if (!pSrc || !PixelBufferHasPixels(pSrc) || pSrc->m_iBytesPerPixel != CHANNELS)
        return false;
    const bool bInPlace = !pTarget || pTarget == pSrc;
    CPixelBuffer kResult = PixelBufferShellOf(pSrc);
    CPixelBuffer* pOut = bInPlace ? &kResult : pTarget;

    const int iWidth = pSrc->m_iWidth, iHeight = pSrc->m_iHeight;
    CPixelBuffer kMiddle = PixelBufferShellOf(pSrc);
    kMiddle.m_sStorage = PS_HEAP;
    if (!PixelBufferCreate(&kMiddle, iWidth, iHeight, pSrc->m_iFormat, 0) ||
        !PixelBufferCreate(pOut, iWidth, iHeight, pSrc->m_iFormat, 0))
    {
        PixelBufferDestroy(&kMiddle);
        PixelBufferDestroy(&kResult);
        return false;
    }
    pOut->m_iDpiX = pSrc->m_iDpiX;
    pOut->m_iDpiY = pSrc->m_iDpiY;

    const float fRounded = fRadius + 0.5f;
    const int iRadius = fRounded > 0.0f ? (int)std::min(fRounded, 65536.0f) : 0;
    std::vector<float> kReciprocal((size_t)2 * iRadius + 2, 0.0f);
    for (size_t n = 1; n < kReciprocal.size(); ++n)
        kReciprocal[n] = 1.0f / (float)n;

    bool bDone = false;
    {
        CBlockLock kSrcLock(pSrc->m_uiBlock);
        CBlockLock kMidLock(kMiddle.m_uiBlock);
        CBlockLock kOutLock(pOut->m_uiBlock);
        const unsigned char* pucSrc = kSrcLock.GetPointer(pSrc->m_pucPixels);
        unsigned char* pucMid = kMidLock.GetPointer(kMiddle.m_pucPixels);
        unsigned char* pucOut = kOutLock.GetPointer(pOut->m_pucPixels);
        if (pucSrc && pucMid && pucOut)
        {
            BoxPass<CHANNELS>(pucSrc, pucMid, iHeight, iWidth, (size_t)pSrc->m_iStride, CHANNELS,
                              (size_t)kMiddle.m_iStride, CHANNELS, iRadius, kReciprocal);
            BoxPass<CHANNELS>(pucMid, pucOut, iWidth, iHeight, CHANNELS, (size_t)kMiddle.m_iStride,
                              CHANNELS, (size_t)pOut->m_iStride, iRadius, kReciprocal);
            bDone = true;
        }
    }
    PixelBufferDestroy(&kMiddle);
    if (!bInPlace)
        return bDone;
    if (!bDone)
    {
        PixelBufferDestroy(&kResult);
        return false;
    }
    return PixelBufferAdoptResult(pSrc, &kResult);
}
} // namespace

bool BoxBlurBgra(CPixelBuffer* pSrc, float fRadius, CPixelBuffer* pTarget)
{
    return BoxBlur<4>(pSrc, fRadius, pTarget);
}

bool BoxBlurBgr(CPixelBuffer* pSrc, float fRadius, CPixelBuffer* pTarget)
{
    return BoxBlur<3>(pSrc, fRadius, pTarget);
}

bool PixelBufferBoxBlur(CPixelBuffer* pSrc, float fRadius, CPixelBuffer* pTarget)
{
    if (!pSrc)
        return false;
    switch (pSrc->m_iFormat)
    {
    case PF_BGRA32:
        return BoxBlurBgra(pSrc, fRadius, pTarget);
    case PF_BGR24:
        return BoxBlurBgr(pSrc, fRadius, pTarget);
    default:
        return false;
    }
}

bool ImageStretchCopy(KD::CImage* pkTarget, int iDstX, int iDstY, int iDstW, int iDstH,
                      const KD::CImage* pkSource, int iSrcX, int iSrcY, int iSrcW, int iSrcH)
{
    return pkTarget && pkSource &&
           PixelBufferStretchCopy(&pkTarget->m_kPixels, iDstX, iDstY, iDstW, iDstH,
                                  &pkSource->m_kPixels, iSrcX, iSrcY, iSrcW, iSrcH);
}

bool ImageBoxBlur(KD::CImage* pkImage, float fRadius, KD::CImage* pkTarget)
{
    return pkImage && PixelBufferBoxBlur(&pkImage->m_kPixels, fRadius,
                                         pkTarget ? &pkTarget->m_kPixels : nullptr);
}
