#include "app/shell/PrintAreaTool.h"

#include "app/res/KDResource.h"
#include "app/shell/ToolMessages.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cmath>

CPrintAreaTool::CPrintAreaTool(const SPrintAreaParams& rkParams)
    : m_spkBand(new CRectangle(0.0f, 0.0f, 0.0f, 0.0f)), m_spkBandOutline(new CRectangle),
      m_kParams(rkParams), m_uiArrowCursor(IDC_ARROW), m_uiAddCursor(IDC_KD_PRINTAREA)
{
    m_iMode = rkParams.iMode == MODE_ADD ? MODE_ADD : MODE_OFF;
    m_iAddState = m_iMode == MODE_ADD ? 1 : 0;
    ApplyPens();
    RebuildOutline(m_spkBand, m_spkBandOutline);
}

CPrintAreaTool::~CPrintAreaTool() = default;

void CPrintAreaTool::ApplyPens()
{
    m_kPen.SetPen(m_kParams.iAreaPenStyle, m_kParams.iAreaPenWidth, m_kParams.kAreaPenColor);
    if (m_kParams.iOverlayPenWidth > 0)
        m_kOverlayPen.SetPen(m_kParams.iOverlayPenStyle, m_kParams.iOverlayPenWidth,
                             m_kParams.kOverlayPenColor);
}

void CPrintAreaTool::SetParams(const SPrintAreaParams& rkParams)
{
    if (!m_pkDisplay)
        return;
    m_kParams = rkParams;
    m_iMode = rkParams.iMode == MODE_ADD ? MODE_ADD : MODE_OFF;
    m_iAddState = m_iMode == MODE_ADD ? 1 : 0;
    ApplyPens();
    for (SArea& rkArea : m_kAreas)
        RebuildOutline(rkArea.spkArea, rkArea.spkOutline);
    RebuildOutline(m_spkBand, m_spkBandOutline);
    Invalidate();
}

UINT CPrintAreaTool::AddStateCursor() const
{
    return m_iAddState == 1 ? m_uiAddCursor : m_uiArrowCursor;
}

int CPrintAreaTool::Enable()
{
    const int iPrevious = m_iMode;
    m_iMode = MODE_ADD;
    m_iAddState = 1;
    SetCursor(m_uiAddCursor);
    Invalidate();
    return iPrevious;
}

int CPrintAreaTool::Disable()
{
    const int iPrevious = m_iMode;
    m_iMode = MODE_OFF;
    m_iAddState = 0;
    SetCursor(m_uiArrowCursor);
    Invalidate();
    return iPrevious;
}

void CPrintAreaTool::ClearAreas()
{
    m_kAreas.clear();
    Invalidate();
    Notify(WM_PRINTAREA_CLEARED, 0, 0);
}

void CPrintAreaTool::GetAreas(std::vector<SPrintArea>& rkAreas) const
{
    rkAreas.clear();
    const float fZoom = m_pkDisplay ? m_pkDisplay->GetZoom() : m_fZoom;
    if (!(fZoom > 0.0f))
        return;
    for (const SArea& rkArea : m_kAreas)
    {
        const Vector3Array& rkCorner = rkArea.spkArea->XYZBuffer();
        const float fWidth = rkCorner[2].x - rkCorner[0].x;
        const float fHeight = rkCorner[2].y - rkCorner[0].y;
        if (!(fWidth > 0.0f) || !(fHeight > 0.0f))
            continue;
        rkAreas.push_back(SPrintArea{rkCorner[0].x / fZoom, rkCorner[0].y / fZoom,
                                     rkCorner[2].x / fZoom, rkCorner[2].y / fZoom});
    }
}

int CPrintAreaTool::KeepInside(CRectangle* pkOutline, int iZoomedWidth, int iZoomedHeight)
{
    // A canvas under one pixel has no inside to move to.
    if (!pkOutline || iZoomedWidth < 1 || iZoomedHeight < 1 ||
        pkOutline->XYZBuffer().GetQuantity() < 4)
        return 0;
    Vector3Array& rkCorner = pkOutline->XYZBuffer();
    const float afHigh[2] = {(float)(iZoomedWidth - 1), (float)(iZoomedHeight - 1)};
    int iMoves = 0;
    // Each move puts one coordinate of one corner inside for good, so eight
    // moves are the most an outline can need.
    for (; iMoves < 8; iMoves++)
    {
        int iCorner = -1;
        int iAxis = 0;
        float fFarthest = 0.0f;
        for (int i = 0; i < 4; i++)
        {
            for (int a = 0; a < 2; a++)
            {
                const float v = rkCorner[i][a];
                float fOut = 0.0f;
                if (v < 0.0f)
                    fOut = -v;
                else if (v > afHigh[a])
                    fOut = v - afHigh[a];
                if (!(fOut <= fFarthest)) // NaN counts as farthest
                {
                    fFarthest = std::isnan(fOut) ? 1e30f : fOut;
                    iCorner = i;
                    iAxis = a;
                }
            }
        }
        if (iCorner < 0 || fFarthest < 1.0f)
            break;
        const float fOld = rkCorner[iCorner][iAxis];
        const float fNew = std::isnan(fOld) ? 0.0f : std::clamp(fOld, 0.0f, afHigh[iAxis]);
        rkCorner[iCorner][iAxis] = fNew;
        // The neighbour on the same side moves with it: the angles stay right.
        for (int iNeighbour : {(iCorner + 1) % 4, (iCorner + 3) % 4})
        {
            const float fN = rkCorner[iNeighbour][iAxis];
            if (fN == fOld || (std::isnan(fN) && std::isnan(fOld)))
                rkCorner[iNeighbour][iAxis] = fNew;
        }
    }
    return iMoves;
}

void CPrintAreaTool::RebuildOutline(CRectangle* pkShape, CRectangle* pkOutline) const
{
    if (!pkShape || !pkOutline)
        return;
    pkOutline->XYZBuffer() = pkShape->XYZBuffer();
    if (m_pkDisplay)
        KeepInside(pkOutline, m_pkDisplay->GetZoomedWidth(), m_pkDisplay->GetZoomedHeight());
    pkOutline->UpdateSubtree(0.0f, true);
}

void CPrintAreaTool::DropBand()
{
    m_spkBand->Set(0.0f, 0.0f, 0.0f, 0.0f);
    RebuildOutline(m_spkBand, m_spkBandOutline);
    m_bBandShown = false;
}

void CPrintAreaTool::OnLButtonDown(UINT uiFlags, int iX, int iY)
{
    if (m_iMode != MODE_ADD || m_iAddState != 1)
        return;
    Invalidate();
    SetCursor(AddStateCursor());
}

void CPrintAreaTool::OnMouseMove(UINT uiFlags, int iX, int iY)
{
    if (m_iMode != MODE_ADD || m_iAddState != 1 || !(uiFlags & MK_LBUTTON) || !m_pkDisplay)
        return;
    AutoScroll(uiFlags, iX, iY);
    m_bBandShown = true;
    const int iMaxX = std::max(m_pkDisplay->GetZoomedWidth() - 1, 0);
    const int iMaxY = std::max(m_pkDisplay->GetZoomedHeight() - 1, 0);
    const int iPressX = std::clamp((int)m_kPress.x, 0, iMaxX);
    const int iPressY = std::clamp((int)m_kPress.y, 0, iMaxY);
    const int iCurX = std::clamp((int)m_kCurrent.x, 0, iMaxX);
    const int iCurY = std::clamp((int)m_kCurrent.y, 0, iMaxY);
    m_spkBand->Set((float)std::min(iPressX, iCurX), (float)std::min(iPressY, iCurY),
                   (float)std::max(iPressX, iCurX), (float)std::max(iPressY, iCurY));
    RebuildOutline(m_spkBand, m_spkBandOutline);
    Invalidate();
    SetCursor(AddStateCursor());
}

void CPrintAreaTool::OnLButtonUp(UINT uiFlags, int iX, int iY)
{
    if (m_iMode != MODE_ADD || m_iAddState != 1 || !m_bBandShown)
        return;
    if ((int)m_kAreas.size() >= m_iAreaLimit)
    {
        DropBand();
        Invalidate();
        Notify(WM_PRINTAREA_LIMIT, 0, 0);
        return;
    }
    const Vector3Array& rkCorner = m_spkBand->XYZBuffer();
    const int iWidth = (int)(rkCorner[2].x - rkCorner[0].x);
    const int iHeight = (int)(rkCorner[2].y - rkCorner[0].y);
    const int iMin = (int)((float)m_kParams.iMinSize * m_fZoom);
    if (iWidth >= iMin && iHeight >= iMin)
    {
        SArea kArea{new CRectangle, new CRectangle};
        kArea.spkArea->XYZBuffer() = m_spkBand->XYZBuffer();
        kArea.spkArea->UpdateSubtree(0.0f, true);
        RebuildOutline(kArea.spkArea, kArea.spkOutline);
        m_kAreas.push_back(kArea);
        DropBand();
        Invalidate();
        Notify(WM_PRINTAREA_ADDED, 0, 0);
    }
    else
    {
        DropBand();
        Invalidate();
        Notify(WM_PRINTAREA_TOOSMALL, (WPARAM)m_kParams.iMinSize, 0);
    }
}

void CPrintAreaTool::SetZoom(float fZoom)
{
    const float fPrevious = m_fZoom;
    m_fZoom = fZoom;
    if (!(fPrevious > 0.0f) || !(fZoom > 0.0f) || fZoom == fPrevious)
        return;
    const float fScale = fZoom / fPrevious;
    for (SArea& rkArea : m_kAreas)
    {
        Vector3Array& rkCorner = rkArea.spkArea->XYZBuffer();
        for (int i = 0; i < rkCorner.GetQuantity(); i++)
            rkCorner[i] = rkCorner[i] * fScale;
        rkArea.spkArea->UpdateSubtree(0.0f, true);
        RebuildOutline(rkArea.spkArea, rkArea.spkOutline);
    }
    // A band being dragged keeps its press on the same picture pixel.
    if (m_bDragging)
    {
        m_kPress.x = (int)((float)m_kPress.x * fScale);
        m_kPress.y = (int)((float)m_kPress.y * fScale);
    }
    if (m_bBandShown)
    {
        Vector3Array& rkCorner = m_spkBand->XYZBuffer();
        for (int i = 0; i < rkCorner.GetQuantity(); i++)
            rkCorner[i] = rkCorner[i] * fScale;
        RebuildOutline(m_spkBand, m_spkBandOutline);
    }
}

void CPrintAreaTool::OnScroll(int iX, int iY)
{
    Invalidate();
}

void CPrintAreaTool::OnAttach()
{
    SetCursor(AddStateCursor());
}

void CPrintAreaTool::OnDetach()
{
    if (m_iMode != MODE_OFF)
        DropBand();
    SetCursor(AddStateCursor());
}

void CPrintAreaTool::DrawOutline(CRectangle* pkOutline)
{
    m_kPen.DrawRectangle(pkOutline);
    if (HasOverlayPen())
        m_kOverlayPen.DrawRectangle(pkOutline);
}

void CPrintAreaTool::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    m_kPen.m_pkDC = pDC;
    m_kOverlayPen.m_pkDC = pDC;
    for (SArea& rkArea : m_kAreas)
        DrawOutline(rkArea.spkOutline);
    if (m_iMode == MODE_ADD && m_bBandShown)
        DrawOutline(m_spkBandOutline);
    m_kPen.m_pkDC = nullptr;
    m_kOverlayPen.m_pkDC = nullptr;
}
