/*
 * Lets the user drag rectangles on the zoomed canvas and hands them out in picture pixels. In add
 * mode mouse moves shape a band, and the release either stores it as an area or drops it with a
 * notice that says why. Areas and band are kept in zoomed pixels, so SetZoom rescales them and
 * GetAreas divides by the zoom. Each has a second rectangle, the outline, which is cut to the
 * canvas and is the one drawn; it has to be rebuilt whenever its shape or the canvas size changes.
 */
#include "app/shell/PrintAreaTool.h"

#include "app/res/KDResource.h"
#include "app/shell/ToolMessages.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cmath>

CPrintAreaTool::CPrintAreaTool(const SPrintAreaParams& params)
    : m_spkBand(new CRectangle(0.0f, 0.0f, 0.0f, 0.0f)), m_spkBandOutline(new CRectangle),
      m_kParams(params), m_uiArrowCursor(IDC_ARROW), m_uiAddCursor(IDC_KD_PRINTAREA)
{
    // Any mode other than MODE_ADD counts as off, and the add state follows the mode.
    m_iMode = params.iMode == MODE_ADD ? MODE_ADD : MODE_OFF;
    m_iAddState = m_iMode == MODE_ADD ? 1 : 0;
    ApplyPens();
    RebuildOutline(m_spkBand, m_spkBandOutline);
}

CPrintAreaTool::~CPrintAreaTool() = default;

void CPrintAreaTool::ApplyPens()
{
    m_kPen.SetPen(m_kParams.iAreaPenStyle, m_kParams.iAreaPenWidth, m_kParams.kAreaPenColor);
    // With a width of zero the overlay pen keeps its earlier settings.
    if (m_kParams.iOverlayPenWidth > 0)
        m_kOverlayPen.SetPen(m_kParams.iOverlayPenStyle, m_kParams.iOverlayPenWidth,
                             m_kParams.kOverlayPenColor);
}

void CPrintAreaTool::SetParams(const SPrintAreaParams& params)
{
    // Without a display the new parameters are dropped, not kept for later.
    if (!m_pkDisplay)
        return;
    m_kParams = params;
    m_iMode = params.iMode == MODE_ADD ? MODE_ADD : MODE_OFF;
    m_iAddState = m_iMode == MODE_ADD ? 1 : 0;
    ApplyPens();
    // Stored areas stay even when they are below a new minimum size, which is tested only on
    // release.
    for (SArea& area : m_kAreas)
        RebuildOutline(area.spkArea, area.spkOutline);
    RebuildOutline(m_spkBand, m_spkBandOutline);
    Invalidate();
}

UINT CPrintAreaTool::AddStateCursor() const
{
    return m_iAddState == 1 ? m_uiAddCursor : m_uiArrowCursor;
}

int CPrintAreaTool::Enable()
{
    // The mode before the call is returned, so a caller can put it back.
    const int previous = m_iMode;
    m_iMode = MODE_ADD;
    m_iAddState = 1;
    SetCursor(m_uiAddCursor);
    Invalidate();
    return previous;
}

int CPrintAreaTool::Disable()
{
    const int previous = m_iMode;
    m_iMode = MODE_OFF;
    m_iAddState = 0;
    SetCursor(m_uiArrowCursor);
    Invalidate();
    return previous;
}

void CPrintAreaTool::ClearAreas()
{
    m_kAreas.clear();
    Invalidate();
    // Sent after the list is emptied, so a receiver that asks for the areas gets none.
    Notify(WM_PRINTAREA_CLEARED, 0, 0);
}

void CPrintAreaTool::GetAreas(std::vector<SPrintArea>& areas) const
{
    areas.clear();
    // The display's zoom takes precedence; the tool's own copy serves only while no display is
    // attached.
    const float zoom = m_pkDisplay ? m_pkDisplay->GetZoom() : m_fZoom;
    if (!(zoom > 0.0f))
        return;
    for (const SArea& area : m_kAreas)
    {
        const Vector3Array& corner = area.spkArea->XYZBuffer();
        // Corner 0 is the left top and corner 2 the right bottom. The shape is read, not the
        // outline, so cutting for display does not alter the result.
        const float width = corner[2].x - corner[0].x;
        const float height = corner[2].y - corner[0].y;
        if (!(width > 0.0f) || !(height > 0.0f))
            continue;
        // At zoom 0.5 an area from 50 to 150 on the canvas is handed out as 100 to 300.
        areas.push_back(SPrintArea{corner[0].x / zoom, corner[0].y / zoom, corner[2].x / zoom,
                                   corner[2].y / zoom});
    }
}

// Repeatedly takes the coordinate lying farthest outside and clamps it, together with the
// neighbours that share it; returns the number of moves. On a canvas 100 wide, a rectangle from x
// 20 to 120 needs one move: 120 lies 21 beyond 99, and both right corners go to 99.
int CPrintAreaTool::KeepInside(CRectangle* outline, int zoomedWidth, int zoomedHeight)
{
    // A canvas under one pixel has no inside to move to.
    if (!outline || zoomedWidth < 1 || zoomedHeight < 1 || outline->XYZBuffer().GetQuantity() < 4)
        return 0;
    Vector3Array& corners = outline->XYZBuffer();
    const float high[2] = {(float)(zoomedWidth - 1), (float)(zoomedHeight - 1)};
    int moves = 0;
    // Each move puts one coordinate of one corner inside for good, so eight
    // moves are the most an outline can need.
    for (; moves < 8; moves++)
    {
        int corner = -1;
        int axis = 0;
        float farthest = 0.0f;
        for (int i = 0; i < 4; i++)
        {
            for (int a = 0; a < 2; a++)
            {
                const float v = corners[i][a];
                float out = 0.0f;
                if (v < 0.0f)
                    out = -v;
                else if (v > high[a])
                    out = v - high[a];
                if (!(out <= farthest)) // NaN counts as farthest
                {
                    // A plain large number keeps the later comparisons working and passes the
                    // one-pixel test below, which NaN itself would not serve.
                    farthest = std::isnan(out) ? 1e30f : out;
                    corner = i;
                    axis = a;
                }
            }
        }
        // An overshoot of less than a pixel is left alone: 99.6 on a canvas 100 wide stays as it
        // is.
        if (corner < 0 || farthest < 1.0f)
            break;
        // Kept before the write, because the neighbours are compared with the old value.
        const float old = corners[corner][axis];
        const float kept = std::isnan(old) ? 0.0f : std::clamp(old, 0.0f, high[axis]);
        corners[corner][axis] = kept;
        // The neighbour on the same side moves with it: the angles stay right.
        for (int neighbour : {(corner + 1) % 4, (corner + 3) % 4})
        {
            const float n = corners[neighbour][axis];
            if (n == old || (std::isnan(n) && std::isnan(old)))
                corners[neighbour][axis] = kept;
        }
    }
    return moves;
}

void CPrintAreaTool::RebuildOutline(CRectangle* shape, CRectangle* outline) const
{
    if (!shape || !outline)
        return;
    // Starts from the full shape each time, so cutting never shrinks the shape and a larger canvas
    // shows it whole again.
    outline->XYZBuffer() = shape->XYZBuffer();
    if (m_pkDisplay)
        KeepInside(outline, m_pkDisplay->GetZoomedWidth(), m_pkDisplay->GetZoomedHeight());
    outline->UpdateSubtree(0.0f, true);
}

void CPrintAreaTool::DropBand()
{
    // Empties and hides the band but asks for no repaint; OnLButtonUp does that after the call.
    m_spkBand->Set(0.0f, 0.0f, 0.0f, 0.0f);
    RebuildOutline(m_spkBand, m_spkBandOutline);
    m_bBandShown = false;
}

void CPrintAreaTool::OnLButtonDown(UINT flags, int x, int y)
{
    if (m_iMode != MODE_ADD || m_iAddState != 1)
        return;
    // No band starts here. It appears with the first move, so a plain click adds nothing and the
    // release returns early.
    Invalidate();
    SetCursor(AddStateCursor());
}

void CPrintAreaTool::OnMouseMove(UINT flags, int x, int y)
{
    if (m_iMode != MODE_ADD || m_iAddState != 1 || !(flags & MK_LBUTTON) || !m_pkDisplay)
        return;
    AutoScroll(flags, x, y);
    m_bBandShown = true;
    // The last pixel of the canvas; the lower bound of 0 keeps the clamp range valid for an empty
    // canvas.
    const int maxX = std::max(m_pkDisplay->GetZoomedWidth() - 1, 0);
    const int maxY = std::max(m_pkDisplay->GetZoomedHeight() - 1, 0);
    const int pressX = std::clamp((int)m_kPress.x, 0, maxX);
    const int pressY = std::clamp((int)m_kPress.y, 0, maxY);
    const int curX = std::clamp((int)m_kCurrent.x, 0, maxX);
    const int curY = std::clamp((int)m_kCurrent.y, 0, maxY);
    // Ordering the values allows a drag in any direction: a press at (80, 60) and a pointer at
    // (30, 90) give left 30, top 60, right 80, bottom 90.
    m_spkBand->Set((float)std::min(pressX, curX), (float)std::min(pressY, curY),
                   (float)std::max(pressX, curX), (float)std::max(pressY, curY));
    RebuildOutline(m_spkBand, m_spkBandOutline);
    Invalidate();
    SetCursor(AddStateCursor());
}

void CPrintAreaTool::OnLButtonUp(UINT flags, int x, int y)
{
    if (m_iMode != MODE_ADD || m_iAddState != 1 || !m_bBandShown)
        return;
    // Tested before the size, so at the limit even a tiny band is reported as the limit.
    if ((int)m_kAreas.size() >= m_iAreaLimit)
    {
        DropBand();
        Invalidate();
        Notify(WM_PRINTAREA_LIMIT, 0, 0);
        return;
    }
    const Vector3Array& corner = m_spkBand->XYZBuffer();
    const int width = (int)(corner[2].x - corner[0].x);
    const int height = (int)(corner[2].y - corner[0].y);
    // The minimum is in picture pixels and is scaled to the canvas: 20 at zoom 0.5 asks for 10
    // canvas pixels. Fractions are cut off.
    const int minSize = (int)((float)m_kParams.iMinSize * m_fZoom);
    if (width >= minSize && height >= minSize)
    {
        // The area needs rectangles of its own, as DropBand empties the band right after.
        SArea area{new CRectangle, new CRectangle};
        area.spkArea->XYZBuffer() = m_spkBand->XYZBuffer();
        area.spkArea->UpdateSubtree(0.0f, true);
        RebuildOutline(area.spkArea, area.spkOutline);
        m_kAreas.push_back(area);
        DropBand();
        Invalidate();
        // Sent last, so the receiver finds the new area in the list and the band gone.
        Notify(WM_PRINTAREA_ADDED, 0, 0);
    }
    else
    {
        DropBand();
        Invalidate();
        // Carries the minimum in picture pixels, without the zoom.
        Notify(WM_PRINTAREA_TOOSMALL, (WPARAM)m_kParams.iMinSize, 0);
    }
}

void CPrintAreaTool::SetZoom(float zoom)
{
    const float previous = m_fZoom;
    m_fZoom = zoom;
    // Rescaling needs two different positive zooms; otherwise only the new value is stored.
    if (!(previous > 0.0f) || !(zoom > 0.0f) || zoom == previous)
        return;
    // From 0.5 to 1 the scale is 2: a corner at 50 moves to 100 and still marks picture pixel 100.
    const float scale = zoom / previous;
    for (SArea& area : m_kAreas)
    {
        Vector3Array& corner = area.spkArea->XYZBuffer();
        for (int i = 0; i < corner.GetQuantity(); i++)
            corner[i] = corner[i] * scale;
        area.spkArea->UpdateSubtree(0.0f, true);
        // Cuts to the display's current zoomed size, so the display must already have the new
        // zoom.
        RebuildOutline(area.spkArea, area.spkOutline);
    }
    // A band being dragged keeps its press on the same picture pixel.
    if (m_bDragging)
    {
        m_kPress.x = (int)((float)m_kPress.x * scale);
        m_kPress.y = (int)((float)m_kPress.y * scale);
    }
    if (m_bBandShown)
    {
        Vector3Array& corner = m_spkBand->XYZBuffer();
        for (int i = 0; i < corner.GetQuantity(); i++)
            corner[i] = corner[i] * scale;
        RebuildOutline(m_spkBand, m_spkBandOutline);
    }
}

void CPrintAreaTool::OnScroll(int x, int y)
{
    // The areas are in canvas coordinates, which scrolling does not change, so a repaint is
    // enough.
    Invalidate();
}

void CPrintAreaTool::OnAttach()
{
    SetCursor(AddStateCursor());
}

void CPrintAreaTool::OnDetach()
{
    // Only the unfinished band goes; stored areas and the mode outlast the detach.
    if (m_iMode != MODE_OFF)
        DropBand();
    SetCursor(AddStateCursor());
}

void CPrintAreaTool::DrawOutline(CRectangle* outline)
{
    m_kPen.DrawRectangle(outline);
    if (HasOverlayPen())
        m_kOverlayPen.DrawRectangle(outline);
}

void CPrintAreaTool::Draw(CDC* dc)
{
    if (!dc)
        return;
    // The pens borrow the context for this call only and give it up at the end, so none is left
    // pointing to it after the paint.
    m_kPen.m_pkDC = dc;
    m_kOverlayPen.m_pkDC = dc;
    for (SArea& area : m_kAreas)
        DrawOutline(area.spkOutline);
    // The band comes after the areas and so lies over them.
    if (m_iMode == MODE_ADD && m_bBandShown)
        DrawOutline(m_spkBandOutline);
    m_kPen.m_pkDC = nullptr;
    m_kOverlayPen.m_pkDC = nullptr;
}
