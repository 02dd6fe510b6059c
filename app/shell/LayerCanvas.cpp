#include "app/shell/LayerCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

CLayerCanvas::CLayerCanvas(int iStorage)
    : m_iStorage(iStorage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP)
{
    m_kAbove.m_sStorage = (int16_t)m_iStorage;
    m_kBelow.m_sStorage = (int16_t)m_iStorage;
    m_kLayers.push_back(std::make_unique<CBackgroundLayer>(m_iStorage));
    LockCurrent();
}

CLayerCanvas::~CLayerCanvas()
{
    m_kLayers.clear();
    PixelBufferDestroy(&m_kAbove);
    PixelBufferDestroy(&m_kBelow);
}

CImageLayer* CLayerCanvas::GetLayer(int iIndex) const
{
    if (iIndex < 0 || iIndex >= (int)m_kLayers.size())
        return nullptr;
    return m_kLayers[iIndex].get();
}

CImageLayer* CLayerCanvas::Current() const
{
    return GetLayer(m_iCurrent);
}

void CLayerCanvas::LockCurrent()
{
    CImageLayer* pLayer = Current();
    if (pLayer && !pLayer->IsImageLocked())
        pLayer->LockImage();
}

bool CLayerCanvas::SetBackgroundImage(CPixelBuffer* pImage, bool bVisible)
{
    if (m_kLayers.empty() || !m_kLayers[0]->IsBackground())
        return false;
    CImageLayer* pBackground = m_kLayers[0].get();
    const bool bDone = pBackground->SetImage(pImage);
    pBackground->m_bHidden = !bVisible;
    // Re-creating the pixels released the lock the current layer keeps.
    LockCurrent();
    // The background is merged into the lower composite when it is not the
    // current layer; a stale composite would go on showing the old picture.
    if (m_iCurrent > 0 && !RebuildComposites())
        return false;
    return bDone;
}

bool CLayerCanvas::DeleteLayer(int iId)
{
    if (m_kLayers.size() < 2)
        return false;
    for (int i = 1; i < (int)m_kLayers.size(); i++)
    {
        if (m_kLayers[i]->m_iId != iId)
            continue;
        m_kLayers.erase(m_kLayers.begin() + i);
        if (m_iCurrent >= i)
        {
            m_iCurrent--;
            LockCurrent();
        }
        return RebuildComposites();
    }
    return false;
}

bool CLayerCanvas::SelectLayer(int iId)
{
    for (int i = 0; i < (int)m_kLayers.size(); i++)
    {
        if (m_kLayers[i]->m_iId != iId)
            continue;
        if (i == m_iCurrent)
            return true;
        if (CImageLayer* pOld = Current())
            pOld->UnlockImage();
        m_iCurrent = i;
        LockCurrent();
        return RebuildComposites();
    }
    return false;
}

void CLayerCanvas::SetLayerHidden(bool bHidden)
{
    if (CImageLayer* pLayer = Current())
        pLayer->m_bHidden = bHidden;
}

CPixelBuffer* CLayerCanvas::GetLayerImage()
{
    CImageLayer* pLayer = Current();
    return pLayer ? &pLayer->m_kImage : nullptr;
}

int CLayerCanvas::GetCurrentLayerId() const
{
    CImageLayer* pLayer = Current();
    return pLayer ? pLayer->m_iId : -1;
}

bool CLayerCanvas::Resize(int iWidth, int iHeight)
{
    if (iWidth < 0 || iHeight < 0)
        return false;
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    // Composites of the old size are dropped; the rebuild allocates only
    // those the stack needs.
    PixelBufferDestroy(&m_kAbove);
    PixelBufferDestroy(&m_kBelow);
    m_bAboveValid = false;
    m_bBelowValid = false;
    return RebuildComposites();
}

void CLayerCanvas::Shift(int iDx, int iDy)
{
    for (auto& pLayer : m_kLayers)
    {
        pLayer->m_iX += iDx;
        pLayer->m_iY += iDy;
    }
}

void CLayerCanvas::RemoveAll()
{
    m_kLayers.clear();
    m_iCurrent = 0;
    m_bAboveValid = false;
    m_bBelowValid = false;
}

bool CLayerCanvas::AppendLayer(std::unique_ptr<CImageLayer> pLayer)
{
    if (!pLayer)
        return false;
    m_kLayers.push_back(std::move(pLayer));
    if ((int)m_kLayers.size() - 1 == m_iCurrent)
        LockCurrent();
    return RebuildComposites();
}

bool CLayerCanvas::BuildComposite(CPixelBuffer* pComposite, int iFirst, int iEnd)
{
    if (!PixelBufferCreate(pComposite, m_iWidth, m_iHeight, PF_BGRA32, 0))
        return false;
    for (int i = iFirst; i < iEnd; i++)
        m_kLayers[i]->DrawInto(pComposite, nullptr);
    return true;
}

bool CLayerCanvas::RebuildComposites()
{
    m_bBelowValid = false;
    m_bAboveValid = false;
    const int iCount = (int)m_kLayers.size();
    if (iCount == 0)
        return true;
    // A canvas without area has nothing to merge.
    if (m_iWidth == 0 || m_iHeight == 0)
        return true;
    bool bDone = true;
    if (m_iCurrent > 0)
    {
        m_bBelowValid = BuildComposite(&m_kBelow, 0, m_iCurrent);
        bDone = bDone && m_bBelowValid;
    }
    if (m_iCurrent + 1 < iCount)
    {
        m_bAboveValid = BuildComposite(&m_kAbove, m_iCurrent + 1, iCount);
        bDone = bDone && m_bAboveValid;
    }
    return bDone;
}

bool CLayerCanvas::Draw(CPixelBuffer* pTarget, const POINT& ptOrigin, float fZoom,
                        const RECT* pRect)
{
    if (!pTarget || pTarget->m_iFormat != PF_BGR24 || !PixelBufferHasPixels(pTarget))
        return false;
    if (!(fZoom > 0.0f) || !std::isfinite(fZoom))
        return false;

    // The target region, in target pixels, is cleared to black first.
    int64_t iL = 0, iT = 0, iR = pTarget->m_iWidth, iB = pTarget->m_iHeight;
    if (pRect)
    {
        iL = std::max<int64_t>(iL, (int64_t)pRect->left - ptOrigin.x);
        iT = std::max<int64_t>(iT, (int64_t)pRect->top - ptOrigin.y);
        iR = std::min<int64_t>(iR, (int64_t)pRect->right - ptOrigin.x);
        iB = std::min<int64_t>(iB, (int64_t)pRect->bottom - ptOrigin.y);
    }
    if (iL >= iR || iT >= iB)
        return true;
    {
        CBlockLock kLock(pTarget->m_uiBlock);
        unsigned char* p = kLock.GetPointer(pTarget->m_pucPixels);
        if (!p)
            return false;
        for (int64_t y = iT; y < iB; y++)
            memset(p + (size_t)y * pTarget->m_iStride + (size_t)iL * 3, 0, (size_t)(iR - iL) * 3);
    }

    bool bDone = true;
    if (m_bBelowValid)
        bDone = LayerDrawScaled(pTarget, ptOrigin, fZoom, pRect, &m_kBelow, 0, 0, -1) && bDone;
    if (CImageLayer* pLayer = Current())
        bDone = pLayer->DrawScaled(pTarget, ptOrigin, fZoom, pRect) && bDone;
    if (m_bAboveValid)
        bDone = LayerDrawScaled(pTarget, ptOrigin, fZoom, pRect, &m_kAbove, 0, 0, -1) && bDone;
    return bDone;
}
