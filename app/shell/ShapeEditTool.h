#pragma once
// A mouse tool that edits a geometry's vertices through a manipulator and
// its markers. Three pens: the base pen draws markers that are not
// selected, the selected pen selected ones, the hover pen the marker under
// the pointer.

#include "app/shell/Manipulator.h"
#include "app/shell/ViewTool.h"

#include <memory>
#include <utility>
#include <vector>

class CShapeEditTool : public CViewTool
{
public:
    explicit CShapeEditTool(std::unique_ptr<CManipulator> manipulator);
    ~CShapeEditTool() override;

    // The manipulator edits the geometry; the markers are resized to its
    // vertex count with nothing selected. 0 when no geometry is given.
    int AttachGeometry(CGeometry* geometry);
    // The marker takes ownership of its own renderer when one is given.
    CPointMarker* AddPointMarker(int vertex, COLORREF color, CGDIRenderer* ownRenderer = nullptr);
    CEdgeMarker* AddEdgeMarker(const std::vector<std::pair<int, int>>& pairs,
                               CGDIRenderer* ownRenderer = nullptr);

    // Refreshes the marker positions.
    void OnAttach() override;
    void OnDetach() override {}
    // These tools read the display window's zoom when they need it.
    void SetZoom(float zoom) override {}

    CGDIRenderer& GetNormalPen() { return m_kPen; }
    CGDIRenderer& GetSelectedPen() { return m_kSelectedPen; }
    CGDIRenderer& GetHoverPen() { return m_kHoverPen; }
    CManipulator* GetManipulator() const { return m_pkManipulator.get(); }
    CMarkerSet& GetMarkers() { return m_pkManipulator->GetMarkerSet(); }

protected:
    // The display window's zoom (1 while detached).
    float DisplayZoom() const;

    CGDIRenderer m_kSelectedPen;
    CGDIRenderer m_kHoverPen;
    std::unique_ptr<CManipulator> m_pkManipulator;
};
