#include "app/shell/ZoomTool.h"

#include "app/shell/DisplayView.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Messages.h"

#include <algorithm>

CZoomTool::CZoomTool() : m_spkBox(new CRectangle)
{
    m_kPen.SetPen(PS_DOT, 1, RGB(0, 0, 0));
}

void CZoomTool::SetBox(POINT kA, POINT kB)
{
    m_spkBox->Set((float)std::min(kA.x, kB.x), (float)std::min(kA.y, kB.y),
                  (float)std::max(kA.x, kB.x), (float)std::max(kA.y, kB.y));
    m_spkBox->UpdateSubtree(0.0f, true);
}

void CZoomTool::OnLButtonDown(UINT uiFlags, int iX, int iY)
{
    m_bZoomIn = (uiFlags & MK_CONTROL) == 0;
    SetBox(m_kPress, m_kPress);
    Invalidate();
}

void CZoomTool::OnMouseMove(UINT uiFlags, int iX, int iY)
{
    if (!(uiFlags & MK_LBUTTON))
        return;
    AutoScroll(uiFlags, iX, iY);
    m_bDragged = true;
    SetBox(m_kPress, m_kCurrent);
    Invalidate();
}

void CZoomTool::OnLButtonUp(UINT uiFlags, int iX, int iY)
{
    if (!m_bDragging || !m_pkDisplay)
        return;
    const float fZoom = m_pkDisplay->GetZoom();
    float fNewZoom;
    const Vector3* akCorner = &m_spkBox->XYZBuffer()[0];
    if (!m_bDragged)
        fNewZoom =
            m_bZoomIn ? CDisplayView::GetNextZoomIn(fZoom) : CDisplayView::GetNextZoomOut(fZoom);
    else if (m_bZoomIn)
    {
        int iW, iH;
        m_pkDisplay->GetWindowSize(&iW, &iH);
        const float fBoxW = akCorner[2].x - akCorner[0].x;
        const float fBoxH = akCorner[2].y - akCorner[0].y;
        fNewZoom =
            std::min((float)(iW - 1) / (fBoxW + 1.0f), (float)(iH - 1) / (fBoxH + 1.0f)) * fZoom;
        fNewZoom = CDisplayView::ClampZoom(fNewZoom);
    }
    else
        fNewZoom = CDisplayView::GetNextZoomOut(fZoom);

    if (fNewZoom != fZoom && fZoom > 0.0f)
    {
        // The box centre, in zoomed-canvas pixels of the new zoom, goes to
        // the centre of the view.
        const float fScale = fNewZoom / fZoom;
        const float fCx = (akCorner[0].x + akCorner[2].x) * 0.5f * fScale;
        const float fCy = (akCorner[0].y + akCorner[2].y) * 0.5f * fScale;
        int iX0, iY0, iVisW, iVisH;
        m_pkDisplay->GetImageRect(fNewZoom, &iX0, &iY0, &iVisW, &iVisH);
        const int iScrollX = std::max((int)(fCx - (float)iVisW / 2.0f), 0);
        const int iScrollY = std::max((int)(fCy - (float)iVisH / 2.0f), 0);
        m_pkDisplay->SetZoomAndScroll(fNewZoom, iScrollX, iScrollY);
    }
    m_bDragged = false;
    Invalidate();
}

void CZoomTool::Draw(CDC* pDC)
{
    if (!m_bDragged || !pDC)
        return;
    m_kPen.m_pkDC = pDC;
    const int iOld = pDC->SetROP2(R2_NOTXORPEN);
    m_kPen.DrawRectangle(m_spkBox);
    pDC->SetROP2(iOld);
    m_kPen.m_pkDC = nullptr;
}
