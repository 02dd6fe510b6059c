#include "app/shell/ImageLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Float to int by truncation toward zero, kept inside a range where the
// coordinate arithmetic below cannot overflow.
int TruncToInt(float f)
{
    constexpr float fLimit = 1073741824.0f; // 2^30
    if (!(f == f))
        return 0;
    if (f >= fLimit)
        return 1 << 30;
    if (f <= -fLimit)
        return -(1 << 30);
    return (int)f;
}

int Clamp255(int i)
{
    return i < 0 ? 0 : (i > 255 ? 255 : i);
}

// One sample over a target channel: a = 0 keeps the target, a = 255 takes
// the source, otherwise the target moves (a + 1) / 256 of the way.
inline int BlendChannel(int iTarget, int iSource, int iAlpha)
{
    if (iAlpha == 0)
        return iTarget;
    if (iAlpha == 255)
        return iSource;
    return iTarget + (((iAlpha + 1) * (iSource - iTarget)) >> 8);
}

// Source row advance: integer steps with a float fraction carried.
struct CStepper
{
    int iPos;
    float fFrac;
    void Advance(int iStep, float fStepFrac)
    {
        iPos += iStep;
        fFrac += fStepFrac;
        if (fFrac >= 1.0f)
        {
            iPos++;
            fFrac -= 1.0f;
        }
    }
};

int StorageOf(const CPixelBuffer& k)
{
    return k.m_sStorage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP;
}
} // namespace

int LayerSupersampling(float fZoom)
{
    const float fStep = 1.0f / fZoom;
    const float fSamples = fStep * 1.9f;
    if (!(fSamples < 16.0f))
        return 16;
    const int n = (int)fSamples;
    return n < 1 ? 1 : n;
}

bool LayerDrawScaled(CPixelBuffer* pTarget, const POINT& ptOrigin, float fZoom, const RECT* pRect,
                     CPixelBuffer* pSource, int iPlaceX, int iPlaceY, int iAlpha)
{
    if (!pTarget || !pSource || pTarget->m_iFormat != PF_BGR24 || !PixelBufferHasPixels(pTarget))
        return false;
    if (!(fZoom > 0.0f) || !std::isfinite(fZoom))
        return false;
    if (!PixelBufferHasPixels(pSource) || pSource->m_iWidth < 1 || pSource->m_iHeight < 1)
        return true;
    if (pSource->m_iFormat != PF_BGRA32 && pSource->m_iFormat != PF_BGR24)
        return false;
    if (iAlpha < 0 && pSource->m_iFormat != PF_BGRA32)
        return false;
    if (iAlpha == 0)
        return true; // every sample keeps the target

    // Region in zoomed-canvas pixels: the target, the rect and the source's
    // zoomed extent.
    const int zx = TruncToInt((float)iPlaceX * fZoom);
    const int zy = TruncToInt((float)iPlaceY * fZoom);
    const int zw = TruncToInt((float)pSource->m_iWidth * fZoom);
    const int zh = TruncToInt((float)pSource->m_iHeight * fZoom);
    int64_t iL = std::max<int64_t>(ptOrigin.x, zx);
    int64_t iT = std::max<int64_t>(ptOrigin.y, zy);
    int64_t iR = std::min<int64_t>((int64_t)ptOrigin.x + pTarget->m_iWidth, (int64_t)zx + zw);
    int64_t iB = std::min<int64_t>((int64_t)ptOrigin.y + pTarget->m_iHeight, (int64_t)zy + zh);
    if (pRect)
    {
        iL = std::max<int64_t>(iL, pRect->left);
        iT = std::max<int64_t>(iT, pRect->top);
        iR = std::min<int64_t>(iR, pRect->right);
        iB = std::min<int64_t>(iB, pRect->bottom);
    }
    if (iL >= iR || iT >= iB)
        return true;
    const int iRegionW = (int)(iR - iL);
    const int iRegionH = (int)(iB - iT);

    const float fStep = 1.0f / fZoom;
    const int n = LayerSupersampling(fZoom);
    const float fSubStep = fStep / (float)n;
    const int iSubStep = TruncToInt(fSubStep);
    const float fSubFrac = fSubStep - (float)iSubStep;

    const float fStartX = (float)(iL - zx) * fStep;
    const float fStartY = (float)(iT - zy) * fStep;
    const CStepper kStartX{TruncToInt(fStartX), fStartX - (float)TruncToInt(fStartX)};
    CStepper kY{TruncToInt(fStartY), fStartY - (float)TruncToInt(fStartY)};

    return RunOnPixels(
        pSource, pTarget,
        [&](const unsigned char* pSrc, unsigned char* pDst)
        {
            const int iSrcBpp = pSource->m_iBytesPerPixel;
            const int iMaxX = pSource->m_iWidth - 1;
            const int iMaxY = pSource->m_iHeight - 1;
            // Float steps may carry a sample one pixel past the edge; it reads the
            // edge pixel instead.
            auto SourceRow = [&](int iRow)
            { return pSrc + (size_t)std::clamp(iRow, 0, iMaxY) * pSource->m_iStride; };
            auto SourcePixel = [&](const unsigned char* pRow, int iCol)
            { return pRow + (size_t)std::clamp(iCol, 0, iMaxX) * iSrcBpp; };

            const size_t uiDstX = (size_t)(iL - ptOrigin.x) * 3;
            const size_t uiDstY = (size_t)(iT - ptOrigin.y);

            if (n == 1)
            {
                for (int ty = 0; ty < iRegionH; ty++)
                {
                    const unsigned char* pRow = SourceRow(kY.iPos);
                    unsigned char* d = pDst + (uiDstY + ty) * pTarget->m_iStride + uiDstX;
                    CStepper kX = kStartX;
                    for (int tx = 0; tx < iRegionW; tx++, d += 3)
                    {
                        const unsigned char* s = SourcePixel(pRow, kX.iPos);
                        const int a = iAlpha >= 0 ? iAlpha : s[3];
                        for (int c = 0; c < 3; c++)
                            d[c] = (unsigned char)BlendChannel(d[c], s[c], a);
                        kX.Advance(iSubStep, fSubFrac);
                    }
                    kY.Advance(iSubStep, fSubFrac);
                }
                return true;
            }

            // n > 1: each sample is blended over the target pixel as it was, and the
            // target pixel becomes the integer average of its n x n blends.
            std::vector<int> kSums((size_t)iRegionW * 3);
            const int iSamples = n * n;
            for (int ty = 0; ty < iRegionH; ty++)
            {
                unsigned char* pDstRow = pDst + (uiDstY + ty) * pTarget->m_iStride + uiDstX;
                std::fill(kSums.begin(), kSums.end(), 0);
                for (int sy = 0; sy < n; sy++)
                {
                    const unsigned char* pRow = SourceRow(kY.iPos);
                    const unsigned char* d = pDstRow;
                    int* pSum = kSums.data();
                    CStepper kX = kStartX;
                    for (int tx = 0; tx < iRegionW; tx++, d += 3, pSum += 3)
                    {
                        for (int sx = 0; sx < n; sx++)
                        {
                            const unsigned char* s = SourcePixel(pRow, kX.iPos);
                            const int a = iAlpha >= 0 ? iAlpha : s[3];
                            for (int c = 0; c < 3; c++)
                                pSum[c] += BlendChannel(d[c], s[c], a);
                            kX.Advance(iSubStep, fSubFrac);
                        }
                    }
                    kY.Advance(iSubStep, fSubFrac);
                }
                for (int i = 0; i < iRegionW * 3; i++)
                    pDstRow[i] = (unsigned char)(kSums[i] / iSamples);
            }
            return true;
        });
}

// ---------------------------------------------------------------------------
// CImageLayer

CImageLayer::CImageLayer(int iStorage)
{
    m_kImage.m_sStorage = (int16_t)(iStorage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP);
}

CImageLayer::~CImageLayer()
{
    PixelBufferDestroy(&m_kImage);
}

bool CImageLayer::CopyInto(CImageLayer* pLayer) const
{
    pLayer->m_bHidden = m_bHidden;
    pLayer->m_ucOpacity = m_ucOpacity;
    pLayer->m_iX = m_iX;
    pLayer->m_iY = m_iY;
    pLayer->m_iId = m_iId;
    if (!PixelBufferHasPixels(&m_kImage))
        return true;
    return PixelBufferCopy(&pLayer->m_kImage, &m_kImage);
}

std::unique_ptr<CImageLayer> CImageLayer::Clone() const
{
    auto pLayer = std::make_unique<CImageLayer>(StorageOf(m_kImage));
    if (!CopyInto(pLayer.get()))
        return nullptr;
    return pLayer;
}

bool CImageLayer::CompositeInto(CPixelBuffer* pComposite, const RECT* pRect, bool bPixelAlpha)
{
    if (!pComposite || pComposite->m_iFormat != PF_BGRA32 || !PixelBufferHasPixels(pComposite))
        return false;
    if (m_bHidden || m_ucOpacity == 0 || !PixelBufferHasPixels(&m_kImage))
        return true;
    if (m_kImage.m_iFormat != (bPixelAlpha ? PF_BGRA32 : PF_BGR24))
        return false;

    int64_t iL = std::max<int64_t>(m_iX, 0);
    int64_t iT = std::max<int64_t>(m_iY, 0);
    int64_t iR = std::min<int64_t>((int64_t)m_iX + m_kImage.m_iWidth, pComposite->m_iWidth);
    int64_t iB = std::min<int64_t>((int64_t)m_iY + m_kImage.m_iHeight, pComposite->m_iHeight);
    if (pRect)
    {
        iL = std::max<int64_t>(iL, pRect->left);
        iT = std::max<int64_t>(iT, pRect->top);
        iR = std::min<int64_t>(iR, pRect->right);
        iB = std::min<int64_t>(iB, pRect->bottom);
    }
    if (iL >= iR || iT >= iB)
        return true;

    return RunOnPixels(
        &m_kImage, pComposite,
        [&](const unsigned char* pSrc, unsigned char* pDst)
        {
            const int iSrcBpp = m_kImage.m_iBytesPerPixel;
            const int iOpacity1 = m_ucOpacity + 1;
            for (int64_t y = iT; y < iB; y++)
            {
                const unsigned char* s =
                    pSrc + (size_t)(y - m_iY) * m_kImage.m_iStride + (size_t)(iL - m_iX) * iSrcBpp;
                unsigned char* d = pDst + (size_t)y * pComposite->m_iStride + (size_t)iL * 4;
                for (int64_t x = iL; x < iR; x++, s += iSrcBpp, d += 4)
                {
                    int u = iOpacity1;
                    if (bPixelAlpha)
                    {
                        if (s[3] == 0)
                            continue;
                        u = (iOpacity1 * (s[3] + 1)) >> 8;
                    }
                    // "Over" with weights u (source) and v (destination alpha + 1).
                    const int v = d[3] + 1;
                    const int uv = u * v;
                    const int iAlpha1 = v + u - (uv >> 8);
                    for (int c = 0; c < 3; c++)
                        d[c] = (unsigned char)Clamp255((v * d[c] + u * s[c] - ((uv * d[c]) >> 8)) /
                                                       iAlpha1);
                    d[3] = (unsigned char)Clamp255(iAlpha1 - 1);
                }
            }
            return true;
        });
}

bool CImageLayer::DrawInto(CPixelBuffer* pComposite, const RECT* pRect)
{
    return CompositeInto(pComposite, pRect, true);
}

bool CImageLayer::DrawScaledWith(CPixelBuffer* pTarget, const POINT& ptOrigin, float fZoom,
                                 const RECT* pRect, bool bPixelAlpha)
{
    if (!pTarget || pTarget->m_iFormat != PF_BGR24 || !(fZoom > 0.0f))
        return false;
    if (m_bHidden || !PixelBufferHasPixels(&m_kImage))
        return true;
    return LayerDrawScaled(pTarget, ptOrigin, fZoom, pRect, &m_kImage, m_iX, m_iY,
                           bPixelAlpha ? -1 : m_ucOpacity);
}

bool CImageLayer::DrawScaled(CPixelBuffer* pTarget, const POINT& ptOrigin, float fZoom,
                             const RECT* pRect)
{
    return DrawScaledWith(pTarget, ptOrigin, fZoom, pRect, true);
}

bool CImageLayer::SetImage(CPixelBuffer* pImage)
{
    if (!pImage)
        return false;
    return PixelBufferConvert(pImage, PF_BGRA32, &m_kImage);
}

void CImageLayer::LockImage()
{
    PixelBufferLock(&m_kImage);
}

void CImageLayer::UnlockImage()
{
    PixelBufferUnlockAll(&m_kImage);
}

// ---------------------------------------------------------------------------
// CBackgroundLayer

CBackgroundLayer::CBackgroundLayer(int iStorage) : CImageLayer(iStorage)
{
    m_iId = -1;
}

std::unique_ptr<CImageLayer> CBackgroundLayer::Clone() const
{
    auto pLayer = std::make_unique<CBackgroundLayer>(StorageOf(m_kImage));
    if (!CopyInto(pLayer.get()))
        return nullptr;
    return pLayer;
}

bool CBackgroundLayer::DrawInto(CPixelBuffer* pComposite, const RECT* pRect)
{
    return CompositeInto(pComposite, pRect, false);
}

bool CBackgroundLayer::DrawScaled(CPixelBuffer* pTarget, const POINT& ptOrigin, float fZoom,
                                  const RECT* pRect)
{
    return DrawScaledWith(pTarget, ptOrigin, fZoom, pRect, false);
}

bool CBackgroundLayer::SetImage(CPixelBuffer* pImage)
{
    if (!pImage)
        return false;
    return PixelBufferConvert(pImage, PF_BGR24, &m_kImage);
}
