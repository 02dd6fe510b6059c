/*
 * Changes the display window's zoom from a click or a dragged box. The press picks the direction
 * and shrinks the box to a point, moves stretch the box, and the release works out the new zoom
 * and scroll position. m_bDragged tells a box from a click: a move with the left button down sets
 * it and the release clears it.
 */
#include "app/shell/ZoomTool.h"

#include "app/shell/DisplayView.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Messages.h"

#include <algorithm>

CZoomTool::CZoomTool() : m_spkBox(new CRectangle)
{
    m_kPen.SetPen(PS_DOT, 1, RGB(0, 0, 0));
}

// Sorts the corners, so a drag up and to the left gives the same box as one down and to the right,
// and its width and height are not negative.
void CZoomTool::SetBox(POINT a, POINT b)
{
    m_spkBox->Set((float)std::min(a.x, b.x), (float)std::min(a.y, b.y), (float)std::max(a.x, b.x),
                  (float)std::max(a.y, b.y));
    m_spkBox->UpdateSubtree(0.0f, true);
}

void CZoomTool::OnLButtonDown(UINT flags, int x, int y)
{
    m_bZoomIn = (flags & MK_CONTROL) == 0;
    SetBox(m_kPress, m_kPress);
    Invalidate();
}

void CZoomTool::OnMouseMove(UINT flags, int x, int y)
{
    if (!(flags & MK_LBUTTON))
        return;
    AutoScroll(flags, x, y);
    m_bDragged = true;
    SetBox(m_kPress, m_kCurrent);
    Invalidate();
}

void CZoomTool::OnLButtonUp(UINT flags, int x, int y)
{
    if (!m_bDragging || !m_pkDisplay)
        return;
    const float zoom = m_pkDisplay->GetZoom();
    float newZoom;
    const Vector3* corner = &m_spkBox->XYZBuffer()[0];
    if (!m_bDragged)
        newZoom =
            m_bZoomIn ? CDisplayView::GetNextZoomIn(zoom) : CDisplayView::GetNextZoomOut(zoom);
    else if (m_bZoomIn)
    {
        int w, h;
        m_pkDisplay->GetWindowSize(&w, &h);
        const float boxW = corner[2].x - corner[0].x;
        const float boxH = corner[2].y - corner[0].y;
        // The tighter side decides. At zoom 1, a window of 801 by 601 and a box spanning 199 by 99
        // give 800 / 200 = 4 and 600 / 100 = 6, so the zoom is 4 before clamping.
        newZoom = std::min((float)(w - 1) / (boxW + 1.0f), (float)(h - 1) / (boxH + 1.0f)) * zoom;
        newZoom = CDisplayView::ClampZoom(newZoom);
    }
    else
        newZoom = CDisplayView::GetNextZoomOut(zoom);

    if (newZoom != zoom && zoom > 0.0f)
    {
        // The box centre, in zoomed-canvas pixels of the new zoom, goes to
        // the centre of the view.
        const float scale = newZoom / zoom;
        const float cx = (corner[0].x + corner[2].x) * 0.5f * scale;
        const float cy = (corner[0].y + corner[2].y) * 0.5f * scale;
        int x0, y0, visW, visH;
        m_pkDisplay->GetImageRect(newZoom, &x0, &y0, &visW, &visH);
        // With the centre at 1000 and 800 visible pixels the scroll is 600; a centre at 300 would
        // give -100 and is held at 0.
        const int scrollX = std::max((int)(cx - (float)visW / 2.0f), 0);
        const int scrollY = std::max((int)(cy - (float)visH / 2.0f), 0);
        m_pkDisplay->SetZoomAndScroll(newZoom, scrollX, scrollY);
    }
    m_bDragged = false;
    Invalidate();
}

void CZoomTool::Draw(CDC* dc)
{
    if (!m_bDragged || !dc)
        return;
    m_kPen.m_pkDC = dc;
    // In this mode drawing the same outline twice restores the pixels beneath. The old mode is put
    // back because the context belongs to the caller.
    const int old = dc->SetROP2(R2_NOTXORPEN);
    m_kPen.DrawRectangle(m_spkBox);
    dc->SetROP2(old);
    m_kPen.m_pkDC = nullptr;
}
