#include "app/shell/DisplayView.h"

#include "platform/ui/Messages.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
const std::array<float, CDisplayView::ZOOM_STEP_COUNT> kZoomSteps = {
    0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 16.0f};

int TruncZoomed(int iSize, float fZoom)
{
    const float f = (float)iSize * fZoom;
    if (!(f > 0.0f))
        return 0;
    if (f >= 2147483647.0f)
        return 2147483647;
    return (int)f;
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return r;
}
} // namespace

CDisplayView::CDisplayView(int iStorage) : m_kCanvas(iStorage)
{
    for (SCROLLINFO& s : m_akScroll)
    {
        s = SCROLLINFO();
        s.fMask = SIF_ALL;
    }
}

const std::array<float, CDisplayView::ZOOM_STEP_COUNT>& CDisplayView::GetZoomSteps()
{
    return kZoomSteps;
}

float CDisplayView::GetNextZoomIn(float fZoom)
{
    // The step after the largest step not above the zoom, searched from the
    // second-to-last step down.
    for (int i = ZOOM_STEP_COUNT - 2; i >= 0; i--)
    {
        if (kZoomSteps[i] <= fZoom)
            return kZoomSteps[i + 1];
    }
    return fZoom;
}

float CDisplayView::GetNextZoomOut(float fZoom)
{
    // The step before the first step, from the second on, not below the zoom.
    for (int i = 1; i < ZOOM_STEP_COUNT; i++)
    {
        if (kZoomSteps[i] >= fZoom)
            return kZoomSteps[i - 1];
    }
    return fZoom;
}

float CDisplayView::ClampZoom(float fZoom)
{
    if (!(fZoom >= GetMinZoom())) // NaN becomes the minimum as well
        return GetMinZoom();
    if (fZoom > GetMaxZoom())
        return GetMaxZoom();
    return fZoom;
}

float CDisplayView::ComputeFitZoom(int iCanvasWidth, int iCanvasHeight, float fMinZoom,
                                   float fMaxZoom) const
{
    // An empty canvas has nothing to fit.
    if (iCanvasWidth <= 0 || iCanvasHeight <= 0)
        return 1.0f;
    float f = std::min((float)m_iWindowWidth / (float)iCanvasWidth,
                       (float)m_iWindowHeight / (float)iCanvasHeight);
    if (fMaxZoom > 0.0f && f >= fMaxZoom)
        f = fMaxZoom;
    if (fMinZoom > 0.0f && f <= fMinZoom)
        f = fMinZoom;
    if (f * (float)iCanvasWidth < 1.0f || f * (float)iCanvasHeight < 1.0f)
        return 1.0f;
    return f;
}

bool CDisplayView::SetWindowSize(int iWidth, int iHeight)
{
    if (iWidth <= 0 || iHeight <= 0)
        return false;
    std::lock_guard<std::recursive_mutex> kLock(m_kImageLock);
    if (iWidth == m_iWindowWidth && iHeight == m_iWindowHeight && !m_kBitmapBytes.empty())
        return true;
    const int64_t iStride = ((int64_t)iWidth * 3 + 3) & ~(int64_t)3;
    const int64_t iBytes = iStride * iHeight + 4;
    if (iStride > 0x7fffffff || iBytes > 0x7fffffff)
        return false;
    std::vector<unsigned char> kBytes;
    try
    {
        kBytes.assign((size_t)iBytes, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_kBitmapBytes.swap(kBytes);
    PixelBufferWrap(&m_kBitmap, iWidth, iHeight, PF_BGR24, 1, m_kBitmapBytes.data());
    m_iWindowWidth = iWidth;
    m_iWindowHeight = iHeight;
    m_bRendered = false;
    return true;
}

void CDisplayView::SetScrollBarSize(int iVertWidth, int iHorzHeight)
{
    m_iVertBarWidth = std::max(iVertWidth, 0);
    m_iHorzBarHeight = std::max(iHorzHeight, 0);
}

int CDisplayView::ZoomedWidthAt(float fZoom) const
{
    return TruncZoomed(m_kCanvas.GetWidth(), fZoom);
}

int CDisplayView::ZoomedHeightAt(float fZoom) const
{
    return TruncZoomed(m_kCanvas.GetHeight(), fZoom);
}

int CDisplayView::GetZoomedWidth() const
{
    return ZoomedWidthAt(m_fZoom);
}

int CDisplayView::GetZoomedHeight() const
{
    return ZoomedHeightAt(m_fZoom);
}

void CDisplayView::GetImageRect(float fZoom, int* pX, int* pY, int* pWidth, int* pHeight) const
{
    int iW = m_iWindowWidth;
    int iH = m_iWindowHeight;
    const int iZW = ZoomedWidthAt(fZoom);
    const int iZH = ZoomedHeightAt(fZoom);
    if (m_bScrollBarsShown && iZW > iW)
        iH -= m_iHorzBarHeight;
    if (m_bScrollBarsShown && iZH > iH)
        iW -= m_iVertBarWidth;
    iW = std::max(iW, 0);
    iH = std::max(iH, 0);
    int iX, iY, iWidth, iHeight;
    if (iZW > iW)
    {
        iX = 0;
        iWidth = iW;
    }
    else
    {
        iWidth = iZW;
        iX = (iW - iZW) / 2;
    }
    if (iZH > iH)
    {
        iY = 0;
        iHeight = iH;
    }
    else
    {
        iHeight = iZH;
        iY = (iH - iZH) / 2;
    }
    if (pX)
        *pX = iX;
    if (pY)
        *pY = iY;
    if (pWidth)
        *pWidth = iWidth;
    if (pHeight)
        *pHeight = iHeight;
}

RECT CDisplayView::GetImageRect() const
{
    return m_kImageRect;
}

void CDisplayView::UpdateZoom(float fZoom)
{
    int iX, iY, iW, iH;
    GetImageRect(fZoom, &iX, &iY, &iW, &iH);
    const int aiZoomed[2] = {ZoomedWidthAt(fZoom), ZoomedHeightAt(fZoom)};
    const int aiOldVisible[2] = {m_kImageRect.right - m_kImageRect.left,
                                 m_kImageRect.bottom - m_kImageRect.top};
    const int aiNewVisible[2] = {iW, iH};
    for (int iBar = 0; iBar < 2; iBar++)
    {
        SCROLLINFO& s = m_akScroll[iBar];
        const int iM = s.nMax;
        const int iP = s.nPos;
        const int iZ = aiZoomed[iBar];
        // Keep the zoomed-canvas point at the centre of the view at the centre.
        int iPos = 0;
        if (iM > 0)
            iPos = (int)((float)(aiOldVisible[iBar] / 2 + iP) / (float)iM * (float)(iZ - 1) -
                         (float)(aiNewVisible[iBar] / 2) + 0.5f);
        const int iHigh = std::max(iZ - aiNewVisible[iBar], 0);
        iPos = std::clamp(iPos, 0, iHigh);
        s.nMin = 0;
        s.nMax = iZ - 1;
        s.nPage = (UINT)aiNewVisible[iBar];
        s.nPos = iPos;
        s.nTrackPos = iPos;
    }
    m_fZoom = fZoom;
    m_kImageRect = RECT{iX, iY, iX + iW, iY + iH};
}

bool CDisplayView::Scroll(int iBar, UINT uiCode, int iPosition)
{
    SCROLLINFO& s = m_akScroll[iBar & 1];
    int64_t iPos = s.nPos;
    switch (uiCode)
    {
    case SB_LINEUP:
        iPos -= 1;
        break;
    case SB_LINEDOWN:
        iPos += 1;
        break;
    case SB_PAGEUP:
        iPos -= (int64_t)s.nPage;
        break;
    case SB_PAGEDOWN:
        iPos += (int64_t)s.nPage;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        iPos = iPosition;
        break;
    default:
        return false;
    }
    iPos = std::min<int64_t>(iPos, (int64_t)s.nMax - (int64_t)s.nPage + 1);
    iPos = std::max<int64_t>(iPos, s.nMin);
    if (iPos == s.nPos)
        return false;
    s.nPos = (int)iPos;
    s.nTrackPos = (int)iPos;
    return true;
}

void CDisplayView::ScrollBarsTo(int iX, int iY)
{
    Scroll(BAR_HORZ, SB_THUMBPOSITION, std::max(iX, 0));
    Scroll(BAR_VERT, SB_THUMBPOSITION, std::max(iY, 0));
}

POINT CDisplayView::GetWindowOrigin() const
{
    return POINT{m_akScroll[BAR_HORZ].nPos - m_kImageRect.left,
                 m_akScroll[BAR_VERT].nPos - m_kImageRect.top};
}

bool CDisplayView::UpdateView(bool bFull)
{
    std::lock_guard<std::recursive_mutex> kLock(m_kImageLock);
    m_kLastRendered.clear();
    if (!PixelBufferHasPixels(&m_kBitmap))
        return false;
    const int iW = m_kImageRect.right - m_kImageRect.left;
    const int iH = m_kImageRect.bottom - m_kImageRect.top;
    const POINT kPos = {m_akScroll[BAR_HORZ].nPos, m_akScroll[BAR_VERT].nPos};
    const RECT kVisible = {kPos.x, kPos.y, kPos.x + iW, kPos.y + iH};

    bool bDone = true;
    const bool bCanMove = m_bRendered && iW == m_iRenderedWidth && iH == m_iRenderedHeight;
    const int iDx = m_kRenderedPos.x - kPos.x;
    const int iDy = m_kRenderedPos.y - kPos.y;
    if (bFull || !bCanMove || std::abs(iDx) >= iW || std::abs(iDy) >= iH)
    {
        if (iW > 0 && iH > 0)
            bDone = RenderLocked(kVisible);
    }
    else if (iDx != 0 || iDy != 0)
    {
        // Pixel (tx, ty) takes what (tx - dx, ty - dy) showed; rows are copied
        // in the order that never overwrites a row still to be read.
        const int iStride = m_kBitmap.m_iStride;
        unsigned char* pBits = m_kBitmap.m_pucPixels;
        const int iCopyW = iW - std::abs(iDx);
        const int iCopyH = iH - std::abs(iDy);
        const int iSrcX = iDx > 0 ? 0 : -iDx;
        const int iDstX = iDx > 0 ? iDx : 0;
        const int iSrcY = iDy > 0 ? 0 : -iDy;
        const int iDstY = iDy > 0 ? iDy : 0;
        for (int i = 0; i < iCopyH; i++)
        {
            const int iRow = iDy > 0 ? iCopyH - 1 - i : i;
            std::memmove(pBits + (size_t)(iDstY + iRow) * iStride + (size_t)iDstX * 3,
                         pBits + (size_t)(iSrcY + iRow) * iStride + (size_t)iSrcX * 3,
                         (size_t)iCopyW * 3);
        }
        // The strips that came into view.
        if (iDx > 0)
            bDone = RenderLocked(RECT{kPos.x, kPos.y, kPos.x + iDx, kPos.y + iH}) && bDone;
        else if (iDx < 0)
            bDone =
                RenderLocked(RECT{kPos.x + iW + iDx, kPos.y, kPos.x + iW, kPos.y + iH}) && bDone;
        if (iDy > 0)
            bDone = RenderLocked(RECT{kPos.x, kPos.y, kPos.x + iW, kPos.y + iDy}) && bDone;
        else if (iDy < 0)
            bDone =
                RenderLocked(RECT{kPos.x, kPos.y + iH + iDy, kPos.x + iW, kPos.y + iH}) && bDone;
    }
    m_bRendered = true;
    m_kRenderedPos = kPos;
    m_iRenderedWidth = iW;
    m_iRenderedHeight = iH;
    return bDone;
}

bool CDisplayView::RenderRect(const RECT* pRect)
{
    std::lock_guard<std::recursive_mutex> kLock(m_kImageLock);
    if (!PixelBufferHasPixels(&m_kBitmap))
        return false;
    const POINT kPos = {m_akScroll[BAR_HORZ].nPos, m_akScroll[BAR_VERT].nPos};
    const RECT kVisible = {kPos.x, kPos.y, kPos.x + (m_kImageRect.right - m_kImageRect.left),
                           kPos.y + (m_kImageRect.bottom - m_kImageRect.top)};
    return RenderLocked(pRect ? Intersect(*pRect, kVisible) : kVisible);
}

bool CDisplayView::RenderLocked(const RECT& rkRect)
{
    if (rkRect.left >= rkRect.right || rkRect.top >= rkRect.bottom)
        return true;
    m_kLastRendered.push_back(rkRect);
    const POINT kOrigin = {m_akScroll[BAR_HORZ].nPos, m_akScroll[BAR_VERT].nPos};
    return m_kCanvas.Draw(&m_kBitmap, kOrigin, m_fZoom, &rkRect);
}

void CDisplayView::AnchorShift(int iAnchor, int iDw, int iDh, int* pDx, int* pDy)
{
    int iDx = 0, iDy = 0;
    switch (iAnchor)
    {
    case 1:
        iDx = iDw / 2;
        break;
    case 2:
        iDx = iDw;
        break;
    case 3:
        iDy = iDh / 2;
        break;
    case 4:
        iDx = iDw / 2;
        iDy = iDh / 2;
        break;
    case 5:
        iDx = iDw;
        iDy = iDh / 2;
        break;
    case 6:
        iDy = iDh;
        break;
    case 7:
        iDx = iDw / 2;
        iDy = iDh;
        break;
    case 8:
        iDx = iDw;
        iDy = iDh;
        break;
    default:
        break;
    }
    if (pDx)
        *pDx = iDx;
    if (pDy)
        *pDy = iDy;
}

bool CDisplayView::SetCanvasSize(int iWidth, int iHeight, int iAnchor, int* pDx, int* pDy)
{
    if (pDx)
        *pDx = 0;
    if (pDy)
        *pDy = 0;
    if (iWidth < 0 || iHeight < 0)
        return false;
    std::lock_guard<std::recursive_mutex> kLock(m_kImageLock);
    int iDx, iDy;
    AnchorShift(iAnchor, iWidth - m_kCanvas.GetWidth(), iHeight - m_kCanvas.GetHeight(), &iDx,
                &iDy);
    if (iDx != 0 || iDy != 0)
        m_kCanvas.Shift(iDx, iDy);
    const bool bDone = m_kCanvas.Resize(iWidth, iHeight);
    m_bRendered = false;
    if (pDx)
        *pDx = iDx;
    if (pDy)
        *pDy = iDy;
    return bDone;
}
