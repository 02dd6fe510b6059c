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

    void OnLButtonDown(UINT uiFlags, int iX, int iY) override;
    void OnLButtonUp(UINT uiFlags, int iX, int iY) override;
    void OnRButtonDown(UINT uiFlags, int iX, int iY) override {}
    void OnRButtonUp(UINT uiFlags, int iX, int iY) override {}
    void OnMouseMove(UINT uiFlags, int iX, int iY) override;
    // The box, with the dotted pen in R2_NOTXORPEN, while dragged.
    void Draw(CDC* pDC) override;
    void OnAttach() override {}
    void OnDetach() override {}

    bool IsDragged() const { return m_bDragged; }
    bool IsZoomIn() const { return m_bZoomIn; }
    CRectangle* GetBox() const { return m_spkBox; }

private:
    void SetBox(POINT kA, POINT kB);

    bool m_bDragged = false;
    bool m_bZoomIn = true;
    SmartPointer<CRectangle> m_spkBox;
};
