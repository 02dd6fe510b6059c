#include "app/shell/HandTool.h"

#include "app/res/KDResource.h"
#include "platform/ui/Messages.h"

CHandTool::CHandTool() : m_uiCursor(IDC_KD_HAND) {}

void CHandTool::StartPan(int iX, int iY)
{
    m_bPanning = true;
    m_kStartOrigin = POINT{0, 0};
    if (m_pkDisplay)
        m_pkDisplay->ClientToCanvas(&m_kStartOrigin);
    m_kStartMouse = POINT{iX, iY};
}

void CHandTool::OnLButtonDown(UINT uiFlags, int iX, int iY)
{
    StartPan(iX, iY);
    SetCursor(m_uiCursor);
}

void CHandTool::OnLButtonUp(UINT uiFlags, int iX, int iY)
{
    m_bPanning = false;
}

void CHandTool::OnMouseMove(UINT uiFlags, int iX, int iY)
{
    if (uiFlags & MK_LBUTTON)
    {
        if (!m_bPanning)
            StartPan(iX, iY);
        int iNewX = m_kStartOrigin.x + m_kStartMouse.x - iX;
        int iNewY = m_kStartOrigin.y + m_kStartMouse.y - iY;
        if (m_pkDisplay)
            m_pkDisplay->ScrollTo(&iNewX, &iNewY, FALSE);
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
