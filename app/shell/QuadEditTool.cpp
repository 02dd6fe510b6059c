#include "app/shell/QuadEditTool.h"

#include "app/res/KDResource.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace
{
Vector3 ToVector(POINT kPoint)
{
    return Vector3((float)kPoint.x, (float)kPoint.y, 0.0f);
}
} // namespace

CQuadEditTool::CQuadEditTool()
    : CShapeEditTool(std::make_unique<CQuadManipulator>(CManipulator::MODE_MOVE)),
      m_uiCornerCursor(IDC_KD_CORNER), m_uiSideCursor(IDC_KD_SIDE), m_uiArrowCursor(IDC_ARROW)
{
}

CQuadEditTool::~CQuadEditTool() = default;

UINT CQuadEditTool::CursorFor(const CMarker* pkMarker) const
{
    if (!pkMarker)
        return m_uiArrowCursor;
    return pkMarker->GetKind() == CMarker::KIND_EDGE ? m_uiSideCursor : m_uiCornerCursor;
}

void CQuadEditTool::OnLButtonDown(UINT uiFlags, int iX, int iY)
{
    CMarkerSet& rkMarkers = GetMarkers();
    const bool bCtrl = (uiFlags & MK_CONTROL) != 0;
    m_bMoveDrag = false;
    CMarker* pkHit = rkMarkers.HitTest(ToVector(m_kCurrent), DisplayZoom());
    m_pkManipulator->SetHoverMarker(pkHit);
    if (pkHit && bCtrl)
    {
        SetCursor(m_uiArrowCursor);
        // Nothing is saved: a band dragged from here toggles against the
        // selection saved at the last press on nothing.
        pkHit->Select(!pkHit->IsSelected());
    }
    else if (pkHit)
    {
        m_bAnySelectedAtPress = rkMarkers.AnySelected();
        if (pkHit->IsSelected())
            SetCursor(CursorFor(pkHit));
        else
        {
            rkMarkers.ClearSelection();
            pkHit->Select(TRUE);
        }
        m_bMoveDrag = true;
    }
    else
    {
        if (!bCtrl)
            rkMarkers.ClearSelection();
        rkMarkers.SaveSelection();
    }
    Invalidate();
}

void CQuadEditTool::OnMouseMove(UINT uiFlags, int iX, int iY)
{
    CMarkerSet& rkMarkers = GetMarkers();
    const float fZoom = DisplayZoom();
    if ((uiFlags & MK_LBUTTON) && m_bMoveDrag)
    {
        const std::vector<int> kIndices = rkMarkers.GetSelectedIndices();
        m_pkManipulator->Drag(ToVector(m_kPrevious) / fZoom, ToVector(m_kCurrent) / fZoom,
                              &kIndices);
    }
    else if (uiFlags & MK_LBUTTON)
    {
        const Vector3 kPress = ToVector(m_kPress) / fZoom;
        const Vector3 kCurrent = ToVector(m_kCurrent) / fZoom;
        if (!m_spkBand)
            m_spkBand = new CRectangle;
        m_spkBand->Set(
            (float)(int)std::min(kPress.x, kCurrent.x), (float)(int)std::min(kPress.y, kCurrent.y),
            (float)(int)std::max(kPress.x, kCurrent.x), (float)(int)std::max(kPress.y, kCurrent.y));
        m_spkBand->UpdateSubtree(0.0f, true);
        rkMarkers.SelectByRect(m_spkBand);
    }
    else
    {
        CMarker* pkHit = rkMarkers.HitTest(ToVector(m_kCurrent), fZoom);
        m_pkManipulator->SetHoverMarker(pkHit);
        SetCursor((uiFlags & MK_CONTROL) ? m_uiArrowCursor : CursorFor(pkHit));
    }
    Invalidate();
}

void CQuadEditTool::OnLButtonUp(UINT uiFlags, int iX, int iY)
{
    m_spkBand = nullptr;
    // A corner dragged without a selection before leaves nothing selected.
    if (m_bMoveDrag && !m_bAnySelectedAtPress &&
        (m_kCurrent.x != m_kPress.x || m_kCurrent.y != m_kPress.y))
        GetMarkers().ClearSelection();
    m_bMoveDrag = false;
    Invalidate();
}

void CQuadEditTool::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    m_pkPaintDC = pDC;
    m_kPen.m_pkDC = pDC;
    m_kSelectedPen.m_pkDC = pDC;
    m_kHoverPen.m_pkDC = pDC;
    m_kBandPen.m_pkDC = pDC;
    const float fZoom = DisplayZoom();
    m_pkManipulator->Draw(&m_kPen, &m_kSelectedPen, &m_kHoverPen, fZoom);
    if (m_spkBand)
    {
        const Vector3Array& rkCorner = m_spkBand->WorldXYZBuffer();
        SmartPointer<CRectangle> spkShown =
            new CRectangle(rkCorner[0].x * fZoom, rkCorner[0].y * fZoom, rkCorner[2].x * fZoom,
                           rkCorner[2].y * fZoom);
        spkShown->UpdateSubtree(0.0f, true);
        m_kBandPen.DrawRectangle(spkShown);
    }
    m_kPen.m_pkDC = m_kSelectedPen.m_pkDC = m_kHoverPen.m_pkDC = m_kBandPen.m_pkDC = nullptr;
    m_pkPaintDC = nullptr;
}
