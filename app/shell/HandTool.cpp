/*
 * Drags the canvas by recording the canvas origin and the pointer at the press, then scrolling to
 * that origin plus the pointer's distance back from it.
 */
#include "app/shell/HandTool.h"

#include "app/res/KDResource.h"
#include "platform/ui/Messages.h"

CHandTool::CHandTool() : m_uiCursor(IDC_KD_HAND) {}

void CHandTool::StartPan(int x, int y)
{
    m_bPanning = true;
    m_kStartOrigin = POINT{0, 0};
    if (m_pkDisplay)
        m_pkDisplay->ClientToCanvas(&m_kStartOrigin);
    m_kStartMouse = POINT{x, y};
}

void CHandTool::OnLButtonDown(UINT flags, int x, int y)
{
    StartPan(x, y);
    SetCursor(m_uiCursor);
}

void CHandTool::OnLButtonUp(UINT flags, int x, int y)
{
    m_bPanning = false;
}

void CHandTool::OnMouseMove(UINT flags, int x, int y)
{
    if (flags & MK_LBUTTON)
    {
        // A move can arrive with the button down and no press recorded; anchoring here avoids a
        // jump.
        if (!m_bPanning)
            StartPan(x, y);
        // Origin 100, press at 50, pointer now at 30: scrolls to 120.
        int newX = m_kStartOrigin.x + m_kStartMouse.x - x;
        int newY = m_kStartOrigin.y + m_kStartMouse.y - y;
        if (m_pkDisplay)
            m_pkDisplay->ScrollTo(&newX, &newY, FALSE);
    }
    SetCursor(m_uiCursor);
}

void CHandTool::OnAttach()
{
    SetCursor(m_uiCursor);
}

void CHandTool::OnDetach()
{
    m_bPanning = false;
    SetCursor(m_uiCursor);
}
