#pragma once
// Pans the view with the left button: the zoomed-canvas point under the
// pointer stays under it. It never auto-scrolls.

#include "app/shell/ViewTool.h"

class CHandTool : public CViewTool
{
public:
    CHandTool();

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override {}
    void OnRButtonUp(UINT flags, int x, int y) override {}
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnAttach() override;
    void OnDetach() override;

    bool IsPanning() const { return m_bPanning; }
    UINT GetCursorId() const { return m_uiCursor; }

private:
    void StartPan(int x, int y);

    UINT m_uiCursor;
    bool m_bPanning = false;
    POINT m_kStartOrigin = {0, 0};
    POINT m_kStartMouse = {0, 0};
};
