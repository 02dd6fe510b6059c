/*
 * Turns mouse events into edits of a quadrangle's corners and paints the markers and the rubber
 * band. The press picks the mode: on a marker without Ctrl it sets m_bMoveDrag, and moves with the
 * button held then drag the selected vertices through the manipulator; otherwise such moves
 * stretch a band that changes the selection. The release ends either mode. The handlers read
 * m_kPress, m_kPrevious and m_kCurrent instead of x and y, so those points must be up to date
 * before a handler runs.
 */
#include "app/shell/QuadEditTool.h"

#include "app/res/KDResource.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace
{
Vector3 ToVector(POINT point)
{
    return Vector3((float)point.x, (float)point.y, 0.0f);
}
} // namespace

CQuadEditTool::CQuadEditTool()
    : CShapeEditTool(std::make_unique<CQuadManipulator>(CManipulator::MODE_MOVE)),
      m_uiCornerCursor(IDC_KD_CORNER), m_uiSideCursor(IDC_KD_SIDE), m_uiArrowCursor(IDC_ARROW)
{
}

CQuadEditTool::~CQuadEditTool() = default;

UINT CQuadEditTool::CursorFor(const CMarker* marker) const
{
    if (!marker)
        return m_uiArrowCursor;
    return marker->GetKind() == CMarker::KIND_EDGE ? m_uiSideCursor : m_uiCornerCursor;
}

void CQuadEditTool::OnLButtonDown(UINT flags, int x, int y)
{
    CMarkerSet& markers = GetMarkers();
    const bool ctrl = (flags & MK_CONTROL) != 0;
    m_bMoveDrag = false;
    // The hit test takes the pointer in display pixels together with the zoom, unlike Drag and the
    // band, which get points already divided by it.
    CMarker* hit = markers.HitTest(ToVector(m_kCurrent), DisplayZoom());
    m_pkManipulator->SetHoverMarker(hit);
    if (hit && ctrl)
    {
        SetCursor(m_uiArrowCursor);
        // Nothing is saved: a band dragged from here toggles against the
        // selection saved at the last press on nothing.
        hit->Select(!hit->IsSelected());
    }
    else if (hit)
    {
        // Read before the selection changes below, because OnLButtonUp needs to know whether
        // anything was selected earlier.
        m_bAnySelectedAtPress = markers.AnySelected();
        if (hit->IsSelected())
            SetCursor(CursorFor(hit));
        else
        {
            // An unselected marker replaces the selection, while a selected one leaves it alone so
            // that the whole group moves together.
            markers.ClearSelection();
            hit->Select(TRUE);
        }
        m_bMoveDrag = true;
    }
    else
    {
        if (!ctrl)
            markers.ClearSelection();
        // The band works against this saved state: with Ctrl it is the selection so far, without
        // Ctrl an empty one.
        markers.SaveSelection();
    }
    Invalidate();
}

void CQuadEditTool::OnMouseMove(UINT flags, int x, int y)
{
    CMarkerSet& markers = GetMarkers();
    const float zoom = DisplayZoom();
    if ((flags & MK_LBUTTON) && m_bMoveDrag)
    {
        const std::vector<int> indices = markers.GetSelectedIndices();
        // Both points are converted to image pixels, so at zoom 2 a mouse step of 10 pixels
        // becomes a step of 5.
        m_pkManipulator->Drag(ToVector(m_kPrevious) / zoom, ToVector(m_kCurrent) / zoom, &indices);
    }
    else if (flags & MK_LBUTTON)
    {
        const Vector3 press = ToVector(m_kPress) / zoom;
        const Vector3 current = ToVector(m_kCurrent) / zoom;
        if (!m_spkBand)
            m_spkBand = new CRectangle;
        // Sorting the coordinates lets the band be dragged in any direction. The int casts drop
        // fractions: a press at 15 with zoom 2 gives 7.5, stored as 7.
        m_spkBand->Set(
            (float)(int)std::min(press.x, current.x), (float)(int)std::min(press.y, current.y),
            (float)(int)std::max(press.x, current.x), (float)(int)std::max(press.y, current.y));
        m_spkBand->UpdateSubtree(0.0f, true);
        markers.SelectByRect(m_spkBand);
    }
    else
    {
        CMarker* hit = markers.HitTest(ToVector(m_kCurrent), zoom);
        m_pkManipulator->SetHoverMarker(hit);
        // With Ctrl held the arrow shows even over a marker, since a press there toggles it and
        // starts no move.
        SetCursor((flags & MK_CONTROL) ? m_uiArrowCursor : CursorFor(hit));
    }
    Invalidate();
}

// A release at the press point counts as a click and keeps the corner selected, even if the
// pointer moved away and came back in between.
void CQuadEditTool::OnLButtonUp(UINT flags, int x, int y)
{
    m_spkBand = nullptr;
    // A corner dragged without a selection before leaves nothing selected.
    if (m_bMoveDrag && !m_bAnySelectedAtPress &&
        (m_kCurrent.x != m_kPress.x || m_kCurrent.y != m_kPress.y))
        GetMarkers().ClearSelection();
    m_bMoveDrag = false;
    Invalidate();
}

void CQuadEditTool::Draw(CDC* dc)
{
    if (!dc)
        return;
    m_pkPaintDC = dc;
    m_kPen.m_pkDC = dc;
    m_kSelectedPen.m_pkDC = dc;
    m_kHoverPen.m_pkDC = dc;
    m_kBandPen.m_pkDC = dc;
    const float zoom = DisplayZoom();
    m_pkManipulator->Draw(&m_kPen, &m_kSelectedPen, &m_kHoverPen, zoom);
    if (m_spkBand)
    {
        const Vector3Array& corner = m_spkBand->WorldXYZBuffer();
        // The band is kept in image pixels, so a scaled copy is drawn and the original stays as it
        // is for selecting. An edge at 30 is drawn at 60 with zoom 2.
        SmartPointer<CRectangle> shown = new CRectangle(corner[0].x * zoom, corner[0].y * zoom,
                                                        corner[2].x * zoom, corner[2].y * zoom);
        shown->UpdateSubtree(0.0f, true);
        m_kBandPen.DrawRectangle(shown);
    }
    // The pens borrow the device context for this call; clearing it keeps them from holding a
    // pointer that may be dead by the next paint.
    m_kPen.m_pkDC = m_kSelectedPen.m_pkDC = m_kHoverPen.m_pkDC = m_kBandPen.m_pkDC = nullptr;
    m_pkPaintDC = nullptr;
}
