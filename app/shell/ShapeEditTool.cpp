#include "app/shell/ShapeEditTool.h"

CShapeEditTool::CShapeEditTool(std::unique_ptr<CManipulator> pkManipulator)
    : m_pkManipulator(pkManipulator ? std::move(pkManipulator) : std::make_unique<CManipulator>())
{
}

CShapeEditTool::~CShapeEditTool() = default;

int CShapeEditTool::AttachGeometry(CGeometry* pkGeometry)
{
    if (!pkGeometry)
        return 0;
    m_pkManipulator->SetGeometry(pkGeometry);
    m_pkManipulator->UpdateMarkers();
    return 1;
}

CPointMarker* CShapeEditTool::AddPointMarker(int iVertex, COLORREF kColor,
                                             CGDIRenderer* pkOwnRenderer)
{
    return static_cast<CPointMarker*>(
        GetMarkers().AddMarker(std::make_unique<CPointMarker>(iVertex, kColor, pkOwnRenderer)));
}

CEdgeMarker* CShapeEditTool::AddEdgeMarker(const std::vector<std::pair<int, int>>& kPairs,
                                           CGDIRenderer* pkOwnRenderer)
{
    return static_cast<CEdgeMarker*>(
        GetMarkers().AddMarker(std::make_unique<CEdgeMarker>(kPairs, pkOwnRenderer)));
}

void CShapeEditTool::OnAttach()
{
    m_pkManipulator->UpdateMarkers();
}

float CShapeEditTool::DisplayZoom() const
{
    return m_pkDisplay ? m_pkDisplay->GetZoom() : 1.0f;
}
