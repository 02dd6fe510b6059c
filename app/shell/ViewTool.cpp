/*
 * Turns the display window's mouse and timer messages into drag state and calls to the derived
 * tool's handlers. Dispatch routes a message to Press, Release, MouseMove or Timer, which update
 * the drag points and flag, run the handler and then report to the window. Auto-scroll is a loop:
 * a handler calls AutoScroll, which starts a timer, and each tick replays the last move, which
 * reaches the handler again. A tool must be attached before any of this has an effect.
 */
#include "app/shell/ViewTool.h"

#include "app/shell/ToolMessages.h"
#include "platform/ui/Messages.h"

CViewTool::CViewTool() = default;

CViewTool::~CViewTool() = default;

void CViewTool::Attach(IDisplayHost* display)
{
    if (display)
    {
        m_pkDisplay = display;
        m_fZoom = display->GetZoom();
        OnAttach();
        return;
    }
    if (!m_pkDisplay)
        return;
    // OnDetach runs while the window pointer is still set, so the tool can use the window one last
    // time. The pointer is cleared at the very end because stopping the timer and releasing the
    // capture need it.
    OnDetach();
    // A tool that leaves mid-drag must not leave the window scrolling.
    StopAutoScroll();
    if (m_bDragging && m_pkDisplay->HasMouseCapture())
        m_pkDisplay->ReleaseMouse();
    m_bDragging = false;
    m_pkDisplay = nullptr;
}

bool CViewTool::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pkDisplay)
        return false;
    // For mouse messages wParam holds the MK_ flags; for WM_TIMER it is the timer's id and this
    // value goes unused.
    const UINT flags = (UINT)wParam;
    // These macros keep the sign: with the mouse captured, a point left of the window arrives as,
    // say, -5, where LOWORD would give 65531.
    const POINT client = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message)
    {
    case WM_LBUTTONDOWN:
        LButtonDown(flags, client);
        return true;
    case WM_LBUTTONDBLCLK:
        LButtonDblClk(flags, client);
        return true;
    case WM_LBUTTONUP:
        LButtonUp(flags, client);
        return true;
    case WM_RBUTTONDOWN:
        RButtonDown(flags, client);
        return true;
    case WM_RBUTTONUP:
        RButtonUp(flags, client);
        return true;
    case WM_MOUSEMOVE:
        MouseMove(flags, client);
        return true;
    // A tick counts as handled whatever its id, even when Timer ignores it.
    case WM_TIMER:
        Timer((uintptr_t)wParam);
        return true;
    default:
        return false;
    }
}

POINT CViewTool::ToCanvas(POINT client) const
{
    m_pkDisplay->ClientToCanvas(&client);
    return client;
}

void CViewTool::Report(IDisplayHost* display, UINT message, UINT flags, POINT client)
{
    // The handler may have detached the tool; the window still hears of it.
    if (display)
        display->SendToolMessage(message, flags, MAKELPARAM((WORD)client.x, (WORD)client.y));
}

void CViewTool::Press(UINT flags, POINT client, bool capture, Handler handler, UINT notice)
{
    // Copied because the handler may detach the tool, which clears m_pkDisplay before the notice
    // is sent.
    IDisplayHost* display = m_pkDisplay;
    if (!display)
        return;
    // The three points start equal, so the handler sees a drag of zero length.
    m_kPress = m_kPrevious = m_kCurrent = ToCanvas(client);
    if (capture)
        display->CaptureMouse();
    m_bDragging = true;
    (this->*handler)(flags, client.x, client.y);
    Report(display, notice, flags, client);
}

// The handler runs while m_bDragging is still set, and CZoomTool::OnLButtonUp does nothing without
// it. The drag points are not refreshed from the release position: m_kCurrent remains that of the
// last press or move.
void CViewTool::Release(UINT flags, POINT client, bool stopScroll, Handler handler, UINT notice)
{
    IDisplayHost* display = m_pkDisplay;
    if (!display)
        return;
    if (stopScroll)
        StopAutoScroll();
    (this->*handler)(flags, client.x, client.y);
    m_bDragging = false;
    display->ReleaseMouse();
    Report(display, notice, flags, client);
}

void CViewTool::LButtonDown(UINT flags, POINT client)
{
    Press(flags, client, true, &CViewTool::OnLButtonDown, WM_TOOL_LBUTTONDOWN);
}

void CViewTool::LButtonDblClk(UINT flags, POINT client)
{
    Press(flags, client, false, &CViewTool::OnLButtonDblClk, WM_TOOL_LBUTTONDBLCLK);
}

void CViewTool::LButtonUp(UINT flags, POINT client)
{
    // Only a left-button drag scrolls the view.
    Release(flags, client, true, &CViewTool::OnLButtonUp, WM_TOOL_LBUTTONUP);
}

void CViewTool::RButtonDown(UINT flags, POINT client)
{
    Press(flags, client, true, &CViewTool::OnRButtonDown, WM_TOOL_RBUTTONDOWN);
}

void CViewTool::RButtonUp(UINT flags, POINT client)
{
    Release(flags, client, false, &CViewTool::OnRButtonUp, WM_TOOL_RBUTTONUP);
}

void CViewTool::MouseMove(UINT flags, POINT client)
{
    IDisplayHost* display = m_pkDisplay;
    if (!display)
        return;
    const POINT point = ToCanvas(client);
    if (!m_bDragging && (flags & MK_LBUTTON))
    {
        // The press happened elsewhere: the drag starts here, and takes the
        // capture so that its release is seen wherever it happens.
        m_kPress = m_kPrevious = point;
        m_bDragging = true;
        display->CaptureMouse();
    }
    m_kCurrent = point;
    OnMouseMove(flags, client.x, client.y);
    // Moved on only after the handler, which can thus use the step from m_kPrevious to m_kCurrent.
    m_kPrevious = m_kCurrent;
    Report(display, WM_TOOL_MOUSEMOVE, flags, client);
}

void CViewTool::Timer(uintptr_t id)
{
    if (!m_pkDisplay || !m_bTimerRunning || id != m_uiTimerId)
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
    // The client point is the same as before, but the view has scrolled beneath it, so ToCanvas
    // yields a new canvas point and the drag keeps growing.
    MouseMove(m_uiLastFlags, POINT{m_iLastX, m_iLastY});
}

void CViewTool::AutoScroll(UINT flags, int x, int y)
{
    if (!m_pkDisplay)
        return;
    const RECT client = m_pkDisplay->GetViewClientRect();
    // Both sides must be strictly smaller to skip scrolling; one side that equals or exceeds the
    // client area is enough to go on.
    if (m_pkDisplay->GetZoomedWidth() < client.right - client.left &&
        m_pkDisplay->GetZoomedHeight() < client.bottom - client.top)
        return;
    // The right and bottom edges count as outside: in a client area 200 wide, x = 199 stops the
    // timer and x = 200 scrolls.
    if (x >= client.left && x < client.right && y >= client.top && y < client.bottom)
    {
        StopAutoScroll();
        return;
    }
    m_uiLastFlags = flags;
    m_iLastX = x;
    m_iLastY = y;
    // The canvas point under the client's corner (0, 0) serves as the present scroll position.
    POINT origin = {0, 0};
    m_pkDisplay->ClientToCanvas(&origin);
    // Each axis is judged by itself, with a margin inside the edge. In a 200 by 200 client area
    // the point (195, 210) scrolls both right and down, since both exceed 190, while (100, 210)
    // scrolls down only.
    if (x < client.left + AUTOSCROLL_STEP)
        origin.x -= AUTOSCROLL_STEP;
    else if (x > client.right - AUTOSCROLL_STEP)
        origin.x += AUTOSCROLL_STEP;
    if (y < client.top + AUTOSCROLL_STEP)
        origin.y -= AUTOSCROLL_STEP;
    else if (y > client.bottom - AUTOSCROLL_STEP)
        origin.y += AUTOSCROLL_STEP;
    m_pkDisplay->ScrollTo(&origin.x, &origin.y, FALSE);
    // While the timer runs, further calls just renew the stored flags and point that the next tick
    // replays.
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

void CViewTool::SetCursor(UINT id)
{
    if (m_pkDisplay)
        m_pkDisplay->SetToolCursor(id);
}

void CViewTool::Invalidate()
{
    if (m_pkDisplay)
        m_pkDisplay->InvalidateView();
}

LRESULT CViewTool::Notify(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_pkDisplay ? m_pkDisplay->SendToolMessage(message, wParam, lParam) : 0;
}
