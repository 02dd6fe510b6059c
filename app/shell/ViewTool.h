#pragma once
// The base of the display window's mouse tools. It converts the mouse to
// zoomed-canvas pixels, keeps the press, previous and current points of a
// drag, holds the capture while a button is down, scrolls the view while a
// drag runs outside the window, calls the tool's own handler and then
// reports the event to the display window as a WM_TOOL_ notice.

#include "app/shell/DisplayHost.h"
#include "engine/core/GDIRenderer.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

class CDC;

class CViewTool
{
public:
    // The id of the auto-scroll timer and its period.
    static constexpr uintptr_t AUTOSCROLL_TIMER_ID = 0;
    static constexpr UINT AUTOSCROLL_ELAPSE = 70;
    // How far one auto-scroll step moves the view, and how near the edge
    // the pointer must be.
    static constexpr int AUTOSCROLL_STEP = 10;

    CViewTool();
    virtual ~CViewTool();
    CViewTool(const CViewTool&) = delete;
    CViewTool& operator=(const CViewTool&) = delete;

    // Every message that reaches the display window, before it is handled.
    virtual void OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {}
    virtual void SetZoom(float zoom) { m_fZoom = zoom; }
    virtual void OnCanvasShift(int dx, int dy) {}
    virtual void Offset(int dx, int dy) {}
    virtual void OnScroll(int x, int y) {}
    // The tool's own handlers get the key flags and the client point; the
    // zoomed-canvas points are in m_kPress, m_kPrevious and m_kCurrent.
    virtual void OnLButtonDown(UINT flags, int x, int y) = 0;
    virtual void OnLButtonDblClk(UINT flags, int x, int y) { OnLButtonDown(flags, x, y); }
    virtual void OnLButtonUp(UINT flags, int x, int y) = 0;
    virtual void OnRButtonDown(UINT flags, int x, int y) = 0;
    virtual void OnRButtonUp(UINT flags, int x, int y) = 0;
    virtual void OnMouseMove(UINT flags, int x, int y) = 0;
    // Draws over the picture; the context maps zoomed-canvas pixels.
    virtual void Draw(CDC* dc) {}
    virtual void OnAttach() = 0;
    virtual void OnDetach() = 0;

    // With a window: remember it and its zoom, then OnAttach. With none:
    // OnDetach, stop a running auto-scroll and forget the window.
    void Attach(IDisplayHost* display);
    IDisplayHost* GetDisplay() const { return m_pkDisplay; }

    // The display window's mouse messages (WM_LBUTTONDOWN, WM_LBUTTONUP,
    // WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_TIMER);
    // false for other messages and while detached.
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void LButtonDown(UINT flags, POINT client);
    void LButtonDblClk(UINT flags, POINT client);
    void LButtonUp(UINT flags, POINT client);
    void RButtonDown(UINT flags, POINT client);
    void RButtonUp(UINT flags, POINT client);
    void MouseMove(UINT flags, POINT client);
    void Timer(uintptr_t id);

    // Scrolls the view by 10 pixels toward a point outside the client area
    // and keeps a 70 ms timer repeating the move; stops the timer when the
    // point is inside. Nothing when the zoomed canvas fits the client area.
    void AutoScroll(UINT flags, int x, int y);

    float GetZoom() const { return m_fZoom; }
    bool IsDragging() const { return m_bDragging; }
    bool IsTimerRunning() const { return m_bTimerRunning; }
    POINT GetPressPoint() const { return m_kPress; }
    POINT GetPreviousPoint() const { return m_kPrevious; }
    POINT GetCurrentPoint() const { return m_kCurrent; }
    CGDIRenderer& GetPen() { return m_kPen; }

protected:
    void StopAutoScroll();
    void SetCursor(UINT id);
    void Invalidate();
    // Sends a notice to the display window; 0 when detached.
    LRESULT Notify(UINT message, WPARAM wParam, LPARAM lParam);

    float m_fZoom = 1.0f;
    UINT m_uiLastFlags = 0;
    int m_iLastX = 0;
    int m_iLastY = 0;
    uintptr_t m_uiTimerId = AUTOSCROLL_TIMER_ID;
    bool m_bTimerRunning = false;
    bool m_bDragging = false;
    IDisplayHost* m_pkDisplay = nullptr;
    POINT m_kPress = {0, 0};
    POINT m_kPrevious = {0, 0};
    POINT m_kCurrent = {0, 0};
    CGDIRenderer m_kPen;

private:
    using Handler = void (CViewTool::*)(UINT flags, int x, int y);
    POINT ToCanvas(POINT client) const;
    void Report(IDisplayHost* display, UINT message, UINT flags, POINT client);
    // A press starts a drag at the pressed point (taking the capture when
    // asked); a release ends it and lets the capture go. Either way the
    // tool's handler runs, then the window hears of it.
    void Press(UINT flags, POINT client, bool capture, Handler handler, UINT notice);
    void Release(UINT flags, POINT client, bool stopScroll, Handler handler, UINT notice);
};
