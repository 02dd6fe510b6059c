/*
 * Connects a view tool to the manipulator that holds its markers: the geometry and new markers are
 * passed on to it, and marker positions are refreshed when a geometry or the view is attached.
 */
#include "app/shell/ShapeEditTool.h"

// A null manipulator is replaced by a plain one, so the other methods use m_pkManipulator without
// a check.
CShapeEditTool::CShapeEditTool(std::unique_ptr<CManipulator> manipulator)
    : m_pkManipulator(manipulator ? std::move(manipulator) : std::make_unique<CManipulator>())
{
}

CShapeEditTool::~CShapeEditTool() = default;

int CShapeEditTool::AttachGeometry(CGeometry* geometry)
{
    if (!geometry)
        return 0;
    // The geometry must be set first, since the markers are updated from it.
    m_pkManipulator->SetGeometry(geometry);
    m_pkManipulator->UpdateMarkers();
    return 1;
}

CPointMarker* CShapeEditTool::AddPointMarker(int vertex, COLORREF color, CGDIRenderer* ownRenderer)
{
    return static_cast<CPointMarker*>(
        GetMarkers().AddMarker(std::make_unique<CPointMarker>(vertex, color, ownRenderer)));
}

CEdgeMarker* CShapeEditTool::AddEdgeMarker(const std::vector<std::pair<int, int>>& pairs,
                                           CGDIRenderer* ownRenderer)
{
    return static_cast<CEdgeMarker*>(
        GetMarkers().AddMarker(std::make_unique<CEdgeMarker>(pairs, ownRenderer)));
}

void CShapeEditTool::OnAttach()
{
    m_pkManipulator->UpdateMarkers();
}

float CShapeEditTool::DisplayZoom() const
{
    return m_pkDisplay ? m_pkDisplay->GetZoom() : 1.0f;
}
