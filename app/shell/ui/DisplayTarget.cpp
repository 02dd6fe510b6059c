/*
 * Forwards the view's calls to a display window held by reference, which must outlive this object;
 * making and destroying tools is the work added here. A tool from CreateQuadEditTool is in no slot
 * yet: SetPrimaryTool attaches it to the window and ActivatePrimaryTool directs the messages to
 * its slot. It ends with DestroyTool.
 */
#include "app/shell/ui/DisplayTarget.h"

#include "app/shell/QuadEditTool.h"
#include "app/shell/ui/DisplayWnd.h"
#include "engine/core/TriMesh.h"

void CDisplayTarget::ResetHistory()
{
    m_rkDisplay.ResetHistory();
}

BOOL CDisplayTarget::SetImage(KD::CImage* image, BOOL visible)
{
    return m_rkDisplay.SetImage(image, visible);
}

BOOL CDisplayTarget::SetCanvasSize(int width, int height, int anchor)
{
    return m_rkDisplay.SetCanvasSize(width, height, anchor);
}

void CDisplayTarget::SetLayerHidden(BOOL hidden, BOOL redraw)
{
    m_rkDisplay.SetLayerHidden(hidden, redraw);
}

float CDisplayTarget::GetZoom() const
{
    return m_rkDisplay.GetZoom();
}

void CDisplayTarget::SetZoom(const float* zoom)
{
    m_rkDisplay.SetZoom(zoom);
}

void CDisplayTarget::ZoomIn()
{
    m_rkDisplay.ZoomIn();
}

void CDisplayTarget::ZoomOut()
{
    m_rkDisplay.ZoomOut();
}

float CDisplayTarget::ZoomToFit(const float* minZoom, const float* maxZoom)
{
    return m_rkDisplay.ZoomToFit(minZoom, maxZoom);
}

int CDisplayTarget::GetZoomedWidth() const
{
    return m_rkDisplay.GetZoomedWidth();
}

int CDisplayTarget::GetZoomedHeight() const
{
    return m_rkDisplay.GetZoomedHeight();
}

void CDisplayTarget::ShowScrollBars(BOOL show)
{
    m_rkDisplay.ShowScrollBars(show);
}

void CDisplayTarget::MoveWindow(const RECT& rect)
{
    m_rkDisplay.MoveWindow(&rect);
}

void CDisplayTarget::Redraw(const RECT* rect)
{
    m_rkDisplay.Redraw(rect);
}

// The view sets the normal pen, the selected pen and the rubber-band pen, in
// that order; the hover pen keeps the renderer's default.
CViewTool* CDisplayTarget::CreateQuadEditTool(const SQuadToolSettings& settings, CTriMesh* mesh)
{
    CQuadEditTool* tool = new CQuadEditTool;
    // No mesh, or a mesh the tool refuses with 0, gives null, so the caller must check the result.
    // The unfinished tool is deleted here because nobody else knows of it yet.
    if (!mesh || tool->AttachGeometry(mesh) == 0)
    {
        delete tool;
        return nullptr;
    }
    CGDIRenderer* pens[3] = {&tool->GetNormalPen(), &tool->GetSelectedPen(), &tool->GetBandPen()};
    for (int i = 0; i < 3; i++)
        pens[i]->SetPen(settings.m_akPens[i].m_iStyle, settings.m_akPens[i].m_iWidth,
                        settings.m_akPens[i].m_crColor);
    for (const SPointMarker& point : settings.m_kPoints)
        tool->AddPointMarker(point.m_iVertex, point.m_crColor);
    for (const auto& pairs : settings.m_kEdges)
        tool->AddEdgeMarker(pairs);
    return tool;
}

// Null is ignored. Emptying a slot through its setter detaches the tool while it is still alive; a
// pointer left in the slot would be used by the window's next paint. Both slots are checked, since
// the tool may be in either.
void CDisplayTarget::DestroyTool(CViewTool* tool)
{
    if (!tool)
        return;
    // A tool still in a slot leaves it before it goes.
    if (m_rkDisplay.GetPrimaryTool() == tool)
        m_rkDisplay.SetPrimaryTool(nullptr);
    if (m_rkDisplay.GetSecondaryTool() == tool)
        m_rkDisplay.SetSecondaryTool(nullptr);
    delete tool;
}

// Returns the tool that was in the slot, detached but not deleted. Setting the tool that is
// already there returns that same tool, still attached, so compare before destroying the result.
CViewTool* CDisplayTarget::SetPrimaryTool(CViewTool* tool)
{
    return m_rkDisplay.SetPrimaryTool(tool);
}

void CDisplayTarget::ActivatePrimaryTool()
{
    m_rkDisplay.ActivatePrimaryTool();
}

void CDisplayTarget::ActivateSecondaryTool()
{
    m_rkDisplay.ActivateSecondaryTool();
}

void CDisplayTarget::UseHandTool()
{
    m_rkDisplay.UseHandTool();
}
