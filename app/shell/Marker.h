#pragma once
// Handles over a geometry's vertices that the control-point tools pick with
// the mouse. A marker is selected through the per-vertex flags of its
// marker set: a point marker by its vertex, an edge marker when every one of
// its vertices is selected. Positions are in image pixels; hit tests and
// drawing work in zoomed-canvas pixels.

#include "engine/core/GDIRenderer.h"
#include "engine/core/Vector3.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <utility>
#include <vector>

class CMarkerSet;
class CRectangle;

class CMarker
{
public:
    static constexpr int KIND_POINT = 0;
    static constexpr int KIND_EDGE = 1;

    // The marker owns its renderer when it is given one; none: the pens
    // passed to Draw are used.
    explicit CMarker(CGDIRenderer* ownRenderer = nullptr);
    virtual ~CMarker();
    CMarker(const CMarker&) = delete;
    CMarker& operator=(const CMarker&) = delete;

    virtual int GetKind() const = 0;
    virtual int GetPriority() const = 0;
    // The marker hit by a zoomed-canvas point, or none.
    virtual CMarker* HitTest(const Vector3& point, float zoom) = 0;
    virtual void Select(BOOL select) = 0;
    virtual BOOL IsSelected() const = 0;
    // Against a rectangle in image pixels: inside toggles against the saved
    // selection, outside restores it.
    virtual void SelectByRect(CRectangle* rect) = 0;
    virtual void Draw(CGDIRenderer* pen, float zoom) = 0;
    virtual void SetMarkerSet(CMarkerSet* set) { m_pkSet = set; }

    CGDIRenderer* GetOwnRenderer() const { return m_pkOwnRenderer.get(); }
    CMarkerSet* GetMarkerSet() const { return m_pkSet; }

protected:
    // The own renderer, drawing where pen draws; else pen.
    CGDIRenderer* PenFor(CGDIRenderer* pen) const;

    CMarkerSet* m_pkSet = nullptr;
    std::unique_ptr<CGDIRenderer> m_pkOwnRenderer;
};

class CPointMarker : public CMarker
{
public:
    // Hit within this distance of the vertex, drawn as a disc of this radius.
    static constexpr float RADIUS = 5.0f;
    static constexpr COLORREF DEFAULT_COLOR = 0xFFFF00;

    explicit CPointMarker(int vertex, COLORREF color = DEFAULT_COLOR,
                          CGDIRenderer* ownRenderer = nullptr);

    int GetKind() const override { return KIND_POINT; }
    int GetPriority() const override { return 0; }
    CMarker* HitTest(const Vector3& point, float zoom) override;
    void Select(BOOL select) override;
    BOOL IsSelected() const override;
    void SelectByRect(CRectangle* rect) override;
    void Draw(CGDIRenderer* pen, float zoom) override;

    int GetVertex() const { return m_iVertex; }
    COLORREF GetColor() const { return m_kColor; }

private:
    int m_iVertex;
    COLORREF m_kColor;
};

class CEdgeMarker : public CMarker
{
public:
    // Hit within this distance of a side, between its end points.
    static constexpr float TOLERANCE = 3.0f;

    explicit CEdgeMarker(const std::vector<std::pair<int, int>>& pairs,
                         CGDIRenderer* ownRenderer = nullptr);

    int GetKind() const override { return KIND_EDGE; }
    int GetPriority() const override { return 1; }
    CMarker* HitTest(const Vector3& point, float zoom) override;
    void Select(BOOL select) override;
    // True when every vertex is selected (and when there are none).
    BOOL IsSelected() const override;
    void SelectByRect(CRectangle* rect) override;
    void Draw(CGDIRenderer* pen, float zoom) override;

    const std::vector<std::pair<int, int>>& GetPairs() const { return m_kPairs; }
    // The distinct vertices of the pairs, ascending.
    const std::vector<int>& GetVertices() const { return m_kVertices; }

private:
    std::vector<std::pair<int, int>> m_kPairs;
    std::vector<int> m_kVertices;
};
