#pragma once
// Zooms by a click (one step in, or out with Ctrl) or to a dragged box,
// centred on the box. The display window builds one, though no command of
// the program activates it.

#include "app/shell/ViewTool.h"
#include "engine/core/Rectangle.h"
#include "engine/core/SmartPointer.h"

class CZoomTool : public CViewTool
{
public:
    CZoomTool();

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override {}
    void OnRButtonUp(UINT flags, int x, int y) override {}
    void OnMouseMove(UINT flags, int x, int y) override;
    // The box, with the dotted pen in R2_NOTXORPEN, while dragged.
    void Draw(CDC* dc) override;
    void OnAttach() override {}
    void OnDetach() override {}

    bool IsDragged() const { return m_bDragged; }
    bool IsZoomIn() const { return m_bZoomIn; }
    CRectangle* GetBox() const { return m_spkBox; }

private:
    void SetBox(POINT a, POINT b);

    bool m_bDragged = false;
    bool m_bZoomIn = true;
    SmartPointer<CRectangle> m_spkBox;
};
