#pragma once
// Drags the corners of a quadrangle: a press on a marker picks it (Ctrl
// toggles it), a press elsewhere starts a rubber band that selects the
// corners inside it, and a drag from a marker moves every selected corner.

#include "app/shell/ShapeEditTool.h"
#include "engine/core/Rectangle.h"
#include "engine/core/SmartPointer.h"

class CQuadEditTool : public CShapeEditTool
{
public:
    CQuadEditTool();
    ~CQuadEditTool() override;

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override {}
    void OnRButtonUp(UINT flags, int x, int y) override {}
    void OnMouseMove(UINT flags, int x, int y) override;
    // Markers, the hovered marker, then the rubber band.
    void Draw(CDC* dc) override;

    CGDIRenderer& GetBandPen() { return m_kBandPen; }
    // The rubber band in image pixels, none outside a band drag.
    CRectangle* GetBand() const { return m_spkBand; }
    bool IsMoveDrag() const { return m_bMoveDrag; }

private:
    UINT CursorFor(const CMarker* marker) const;

    bool m_bMoveDrag = false;
    SmartPointer<CRectangle> m_spkBand;
    CGDIRenderer m_kBandPen;
    CDC* m_pkPaintDC = nullptr;
    bool m_bAnySelectedAtPress = false;
    UINT m_uiCornerCursor;
    UINT m_uiSideCursor;
    UINT m_uiArrowCursor;
};
