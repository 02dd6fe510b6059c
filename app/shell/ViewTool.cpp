#include "app/shell/ViewTool.h"

#include "app/shell/ToolMessages.h"
#include "platform/ui/Messages.h"

CViewTool::CViewTool() = default;

CViewTool::~CViewTool() = default;

void CViewTool::Attach(IDisplayHost* pDisplay)
{
    if (pDisplay)
    {
        m_pkDisplay = pDisplay;
        m_fZoom = pDisplay->GetZoom();
        OnAttach();
        return;
    }
    if (!m_pkDisplay)
        return;
    OnDetach();
    // A tool that leaves mid-drag must not leave the window scrolling.
    StopAutoScroll();
    if (m_bDragging && m_pkDisplay->HasMouseCapture())
        m_pkDisplay->ReleaseMouse();
    m_bDragging = false;
    m_pkDisplay = nullptr;
}

bool CViewTool::Dispatch(UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (!m_pkDisplay)
        return false;
    const UINT uiFlags = (UINT)wParam;
    const POINT kClient = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (uiMessage)
    {
    case WM_LBUTTONDOWN:
        LButtonDown(uiFlags, kClient);
        return true;
    case WM_LBUTTONDBLCLK:
        LButtonDblClk(uiFlags, kClient);
        return true;
    case WM_LBUTTONUP:
        LButtonUp(uiFlags, kClient);
        return true;
    case WM_RBUTTONDOWN:
        RButtonDown(uiFlags, kClient);
        return true;
    case WM_RBUTTONUP:
        RButtonUp(uiFlags, kClient);
        return true;
    case WM_MOUSEMOVE:
        MouseMove(uiFlags, kClient);
        return true;
    case WM_TIMER:
        Timer((uintptr_t)wParam);
        return true;
    default:
        return false;
    }
}

POINT CViewTool::ToCanvas(POINT kClient) const
{
    m_pkDisplay->ClientToCanvas(&kClient);
    return kClient;
}

void CViewTool::Report(IDisplayHost* pDisplay, UINT uiMessage, UINT uiFlags, POINT kClient)
{
    // The handler may have detached the tool; the window still hears of it.
    if (pDisplay)
        pDisplay->SendToolMessage(uiMessage, uiFlags, MAKELPARAM((WORD)kClient.x, (WORD)kClient.y));
}

void CViewTool::Press(UINT uiFlags, POINT kClient, bool bCapture, Handler pfnHandler, UINT uiNotice)
{
    IDisplayHost* pDisplay = m_pkDisplay;
    if (!pDisplay)
        return;
    m_kPress = m_kPrevious = m_kCurrent = ToCanvas(kClient);
    if (bCapture)
        pDisplay->CaptureMouse();
    m_bDragging = true;
    (this->*pfnHandler)(uiFlags, kClient.x, kClient.y);
    Report(pDisplay, uiNotice, uiFlags, kClient);
}

void CViewTool::Release(UINT uiFlags, POINT kClient, bool bStopScroll, Handler pfnHandler,
                        UINT uiNotice)
{
    IDisplayHost* pDisplay = m_pkDisplay;
    if (!pDisplay)
        return;
    if (bStopScroll)
        StopAutoScroll();
    (this->*pfnHandler)(uiFlags, kClient.x, kClient.y);
    m_bDragging = false;
    pDisplay->ReleaseMouse();
    Report(pDisplay, uiNotice, uiFlags, kClient);
}

void CViewTool::LButtonDown(UINT uiFlags, POINT kClient)
{
    Press(uiFlags, kClient, true, &CViewTool::OnLButtonDown, WM_TOOL_LBUTTONDOWN);
}

void CViewTool::LButtonDblClk(UINT uiFlags, POINT kClient)
{
    Press(uiFlags, kClient, false, &CViewTool::OnLButtonDblClk, WM_TOOL_LBUTTONDBLCLK);
}

void CViewTool::LButtonUp(UINT uiFlags, POINT kClient)
{
    // Only a left-button drag scrolls the view.
    Release(uiFlags, kClient, true, &CViewTool::OnLButtonUp, WM_TOOL_LBUTTONUP);
}

void CViewTool::RButtonDown(UINT uiFlags, POINT kClient)
{
    Press(uiFlags, kClient, true, &CViewTool::OnRButtonDown, WM_TOOL_RBUTTONDOWN);
}

void CViewTool::RButtonUp(UINT uiFlags, POINT kClient)
{
    Release(uiFlags, kClient, false, &CViewTool::OnRButtonUp, WM_TOOL_RBUTTONUP);
}

void CViewTool::MouseMove(UINT uiFlags, POINT kClient)
{
    IDisplayHost* pDisplay = m_pkDisplay;
    if (!pDisplay)
        return;
    const POINT kPoint = ToCanvas(kClient);
    if (!m_bDragging && (uiFlags & MK_LBUTTON))
    {
        // The press happened elsewhere: the drag starts here, and takes the
        // capture so that its release is seen wherever it happens.
        m_kPress = m_kPrevious = kPoint;
        m_bDragging = true;
        pDisplay->CaptureMouse();
    }
    m_kCurrent = kPoint;
    OnMouseMove(uiFlags, kClient.x, kClient.y);
    m_kPrevious = m_kCurrent;
    Report(pDisplay, WM_TOOL_MOUSEMOVE, uiFlags, kClient);
}

void CViewTool::Timer(uintptr_t uiId)
{
    if (!m_pkDisplay || !m_bTimerRunning || uiId != m_uiTimerId)
        return;
    if (!m_pkDisplay->IsLeftButtonDown())
    {
        // The release went unseen: end the drag instead of scrolling on.
        StopAutoScroll();
        if (m_bDragging && m_pkDisplay->HasMouseCapture())
            m_pkDisplay->ReleaseMouse();
        m_bDragging = false;
        return;
    }
    MouseMove(m_uiLastFlags, POINT{m_iLastX, m_iLastY});
}

void CViewTool::AutoScroll(UINT uiFlags, int iX, int iY)
{
    if (!m_pkDisplay)
        return;
    const RECT kClient = m_pkDisplay->GetViewClientRect();
    if (m_pkDisplay->GetZoomedWidth() < kClient.right - kClient.left &&
        m_pkDisplay->GetZoomedHeight() < kClient.bottom - kClient.top)
        return;
    if (iX >= kClient.left && iX < kClient.right && iY >= kClient.top && iY < kClient.bottom)
    {
        StopAutoScroll();
        return;
    }
    m_uiLastFlags = uiFlags;
    m_iLastX = iX;
    m_iLastY = iY;
    POINT kOrigin = {0, 0};
    m_pkDisplay->ClientToCanvas(&kOrigin);
    if (iX < kClient.left + AUTOSCROLL_STEP)
        kOrigin.x -= AUTOSCROLL_STEP;
    else if (iX > kClient.right - AUTOSCROLL_STEP)
        kOrigin.x += AUTOSCROLL_STEP;
    if (iY < kClient.top + AUTOSCROLL_STEP)
        kOrigin.y -= AUTOSCROLL_STEP;
    else if (iY > kClient.bottom - AUTOSCROLL_STEP)
        kOrigin.y += AUTOSCROLL_STEP;
    m_pkDisplay->ScrollTo(&kOrigin.x, &kOrigin.y, FALSE);
    if (!m_bTimerRunning)
    {
        m_pkDisplay->StartTimer(m_uiTimerId, AUTOSCROLL_ELAPSE);
        m_bTimerRunning = true;
    }
}

void CViewTool::StopAutoScroll()
{
    if (!m_bTimerRunning)
        return;
    if (m_pkDisplay)
        m_pkDisplay->StopTimer(m_uiTimerId);
    m_bTimerRunning = false;
}

void CViewTool::SetCursor(UINT uiId)
{
    if (m_pkDisplay)
        m_pkDisplay->SetToolCursor(uiId);
}

void CViewTool::Invalidate()
{
    if (m_pkDisplay)
        m_pkDisplay->InvalidateView();
}

LRESULT CViewTool::Notify(UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return m_pkDisplay ? m_pkDisplay->SendToolMessage(uiMessage, wParam, lParam) : 0;
}
