/*
 * Shows a zoomed, scrolled canvas with up to two tools drawn over it. m_kView keeps the canvas,
 * the zoom, the scroll state and the rendered bitmap. A change of size or zoom runs UpdateZoom,
 * which informs the tools and the bars, and then UpdateView, which moves the context's origin,
 * renders and invalidates; OnPaint later copies the bitmap. Messages reach the tool in the active
 * slot before the window acts on them. The slots do not own their tools.
 */
#include "app/shell/ui/DisplayWnd.h"

#include "app/shell/LayerSnapshotCommand.h"
#include "app/shell/ui/ToolCursor.h"
#include "engine/core/Image.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/ui/InputState.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WndClass.h"

#include <algorithm>

namespace
{
const char* DisplayClass()
{
    WNDCLASSINFO info;
    // Registered on first use and found by later windows. CS_OWNDC lets the origin set by
    // SetOwnOrigin last between calls, and CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive.
    if (!FindWndClass(CDisplayWnd::WINDOW_CLASS, info))
        RegisterWndClass(CDisplayWnd::WINDOW_CLASS, CS_DBLCLKS | CS_OWNDC,
                         LoadStandardCursor(IDC_ARROW), nullptr);
    return CDisplayWnd::WINDOW_CLASS;
}
} // namespace

CDisplayWnd::CDisplayWnd(CWnd* parent, const RECT& rect, const COLORREF* background, int undoLimit)
    : CUndoHistory(undoLimit), m_kBackground(background ? *background : RGB(0, 0, 0))
{
    // The bar sizes are set before Create, whose messages may already reach OnSize and its layout.
    m_kView.SetScrollBarSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    const DWORD style = (parent ? WS_CHILD : WS_OVERLAPPED) | WS_VISIBLE;
    Create(DisplayClass(), WINDOW_TEXT, style, rect, parent, 0);
}

CDisplayWnd::~CDisplayWnd()
{
    // Tools that others own must not keep a window that is gone.
    if (m_pkPrimaryTool)
        m_pkPrimaryTool->Attach(nullptr);
    if (m_pkSecondaryTool)
        m_pkSecondaryTool->Attach(nullptr);
    m_pkPrimaryTool = nullptr;
    m_pkSecondaryTool = nullptr;
    // With both slots empty, messages sent during the destruction find no tool to call.
    DestroyWindow();
    // The snapshot commands were given this window, so they are cleared here; the base destructor
    // would run after this class's own members are gone.
    CUndoHistory::Clear();
}

// ---------------------------------------------------------------------------
// Picture and layers

BOOL CDisplayWnd::SetImage(KD::CImage* image, BOOL visible)
{
    if (!image)
        return FALSE;
    // This is the lock OnPaint holds while it copies the bitmap. Nothing is rendered here, so the
    // new picture needs a Redraw or another updating call to show.
    std::lock_guard<std::recursive_mutex> lock(m_kView.GetImageLock());
    return m_kView.GetCanvas().SetBackgroundImage(&image->m_kPixels, visible != FALSE);
}

void CDisplayWnd::DeleteLayer(int id)
{
    m_kView.GetCanvas().DeleteLayer(id);
    Redraw(nullptr);
}

BOOL CDisplayWnd::SelectLayer(int id)
{
    return m_kView.GetCanvas().SelectLayer(id) ? TRUE : FALSE;
}

void CDisplayWnd::SetLayerHidden(BOOL hidden, BOOL redraw)
{
    m_kView.GetCanvas().SetLayerHidden(hidden != FALSE);
    if (redraw)
        Redraw(nullptr);
}

CPixelBuffer* CDisplayWnd::GetLayerImage()
{
    return m_kView.GetCanvas().GetLayerImage();
}

BOOL CDisplayWnd::SetCanvasSize(int width, int height, int anchor)
{
    if (width < 0 || height < 0)
        return FALSE;
    // Starting from 0, the tools are told of no shift if the view leaves these untouched.
    int dx = 0, dy = 0;
    const bool done = m_kView.SetCanvasSize(width, height, anchor, &dx, &dy);
    if (m_pkSecondaryTool)
        m_pkSecondaryTool->OnCanvasShift(dx, dy);
    if (m_pkPrimaryTool)
        m_pkPrimaryTool->OnCanvasShift(dx, dy);
    // The zoom is the same, but applying it again brings the view and the scroll bars in line with
    // the new canvas size.
    UpdateZoom(m_kView.GetZoom());
    UpdateView(TRUE);
    return done ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Zoom

void CDisplayWnd::SetZoom(const float* requested)
{
    if (!requested)
        return;
    // Clamping comes before the comparison: at the upper limit, a still larger request clamps to
    // the present zoom and ends here, without a new rendering or a change of focus.
    const float zoom = CDisplayView::ClampZoom(*requested);
    if (zoom == m_kView.GetZoom())
        return;
    UpdateZoom(zoom);
    UpdateView(TRUE);
    SetFocus();
}

void CDisplayWnd::ZoomIn()
{
    const float next = GetNextZoomIn(GetZoom());
    if (next != GetZoom())
        SetZoom(&next);
}

void CDisplayWnd::ZoomOut()
{
    const float next = GetNextZoomOut(GetZoom());
    if (next != GetZoom())
        SetZoom(&next);
}

float CDisplayWnd::ComputeFitZoom(int canvasWidth, int canvasHeight, float minZoom,
                                  float maxZoom) const
{
    return m_kView.ComputeFitZoom(canvasWidth, canvasHeight, minZoom, maxZoom);
}

// A missing limit is passed on as 0. The result is the computed fit, whereas SetZoom clamps what
// it applies, so GetZoom can differ from it afterwards.
float CDisplayWnd::ZoomToFit(const float* minZoom, const float* maxZoom)
{
    const float fit =
        ComputeFitZoom(m_kView.GetCanvas().GetWidth(), m_kView.GetCanvas().GetHeight(),
                       minZoom ? *minZoom : 0.0f, maxZoom ? *maxZoom : 0.0f);
    SetZoom(&fit);
    return fit;
}

// Renders nothing: callers follow it with UpdateView, after any scrolling of their own. It does
// not compare with the old zoom, so it also serves to refresh the layout at an unchanged zoom.
void CDisplayWnd::UpdateZoom(float zoom)
{
    m_kView.UpdateZoom(zoom);
    if (m_pkSecondaryTool)
        m_pkSecondaryTool->SetZoom(zoom);
    if (m_pkPrimaryTool)
        m_pkPrimaryTool->SetZoom(zoom);
    RefreshScrollBars();
}

// ---------------------------------------------------------------------------
// Scrolling and rendering

void CDisplayWnd::RefreshScrollBars()
{
    if (!IsWindow())
        return;
    if (!m_kView.AreScrollBarsShown())
    {
        ShowScrollBar(SB_BOTH, FALSE);
        return;
    }
    // Bars that are not needed disappear; the window layer decides by range
    // and page. A change of the client size comes back as WM_SIZE, which
    // leaves the outer size and so the computed layout alone.
    for (int bar : {SB_HORZ, SB_VERT})
    {
        SCROLLINFO info = m_kView.GetScrollState(bar);
        // SIF_DISABLENOSCROLL is left out, since it would keep an unneeded bar visible but
        // disabled. By the usual rule a range of 0 to 99 with a page of 100 needs no bar.
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        SetScrollInfo(bar, &info, TRUE);
    }
}

BOOL CDisplayWnd::Scroll(int bar, UINT code, int position)
{
    // Moves the scroll state and the bars but not the picture; the caller renders, as
    // OnScrollMessage does. FALSE means that the view did not accept the scroll.
    if (!m_kView.Scroll(bar, code, position))
        return FALSE;
    RefreshScrollBars();
    return TRUE;
}

void CDisplayWnd::ScrollTo(const int* toX, const int* toY, BOOL full)
{
    // A null coordinate keeps that axis where it is.
    const int x = toX ? *toX : m_kView.GetScrollPos(SB_HORZ);
    const int y = toY ? *toY : m_kView.GetScrollPos(SB_VERT);
    m_kView.ScrollBarsTo(x, y);
    RefreshScrollBars();
    UpdateView(full);
    if (m_pkSecondaryTool)
        m_pkSecondaryTool->OnScroll(x, y);
    if (m_pkPrimaryTool)
        m_pkPrimaryTool->OnScroll(x, y);
}

void CDisplayWnd::SetZoomAndScroll(float zoom, int x, int y)
{
    const float clamped = CDisplayView::ClampZoom(zoom);
    if (clamped == m_kView.GetZoom())
        return;
    // The zoom goes first because the scroll range depends on it: a canvas 1000 wide covers 2000
    // pixels at zoom 2, where a position of 1500 can exist that zoom 1 has no room for. An
    // unchanged zoom has already returned above, without using x and y.
    UpdateZoom(clamped);
    m_kView.ScrollBarsTo(x, y);
    RefreshScrollBars();
    UpdateView(TRUE);
    SetFocus();
}

void CDisplayWnd::ShowScrollBars(BOOL show)
{
    m_kView.SetScrollBarsShown(show != FALSE);
    UpdateZoom(m_kView.GetZoom());
    UpdateView(TRUE);
}

void CDisplayWnd::SetOwnOrigin()
{
    if (CTextDC* dc = GetDC())
    {
        const POINT origin = m_kView.GetWindowOrigin();
        dc->SetWindowOrg(origin.x, origin.y);
    }
}

// The origin is set first so that ClientToCanvas and the tools agree with the new rendering.
// Invalidate asks for no erasing, because OnPaint fills the uncovered background itself and
// erasing first would flicker.
void CDisplayWnd::UpdateView(BOOL full)
{
    SetOwnOrigin();
    m_kView.UpdateView(full != FALSE);
    Invalidate(FALSE);
}

void CDisplayWnd::RenderRect(const RECT* rect)
{
    m_kView.RenderRect(rect);
}

// For changed content at the same zoom and scroll position: the origin stays as it is. Even with a
// rect given, the whole client area is repainted.
void CDisplayWnd::Redraw(const RECT* rect)
{
    RenderRect(rect);
    Invalidate(FALSE);
}

void CDisplayWnd::GetImageRect(float zoom, int* outX, int* outY, int* outWidth,
                               int* outHeight) const
{
    m_kView.GetImageRect(zoom, outX, outY, outWidth, outHeight);
}

// Adds the window origin: with an origin of (40, 25), client point (10, 10) becomes (50, 35). The
// result is still in zoomed pixels, as nothing here divides by the zoom. The fallback without a
// context does the same sum.
void CDisplayWnd::ClientToCanvas(POINT* point) const
{
    if (!point)
        return;
    // Through the own context's window origin, which UpdateView keeps.
    if (CTextDC* dc = const_cast<CDisplayWnd*>(this)->GetDC())
    {
        dc->DPtoLP(point, 1);
        return;
    }
    const POINT origin = m_kView.GetWindowOrigin();
    point->x += origin.x;
    point->y += origin.y;
}

// ---------------------------------------------------------------------------
// History

void CDisplayWnd::ResetHistory()
{
    // The snapshot is pushed after the reset, so that it starts the new history instead of being
    // cleared with the old one.
    CUndoHistory::Reset();
    PushCommand(std::make_unique<CLayerSnapshotCommand>(this));
}

// ---------------------------------------------------------------------------
// Tools

CViewTool* CDisplayWnd::SetTool(CViewTool*& slot, CViewTool* tool)
{
    // The old tool is detached but not deleted, and goes back to the caller. The slot is filled
    // before Attach, so a tool that calls back from there already finds itself in place. Setting
    // the same tool again does nothing.
    CViewTool* previous = slot;
    if (previous == tool)
        return previous;
    if (previous)
        previous->Attach(nullptr);
    slot = tool;
    if (tool)
        tool->Attach(this);
    Invalidate(FALSE);
    return previous;
}

CViewTool* CDisplayWnd::SetPrimaryTool(CViewTool* tool)
{
    return SetTool(m_pkPrimaryTool, tool);
}

CViewTool* CDisplayWnd::SetSecondaryTool(CViewTool* tool)
{
    return SetTool(m_pkSecondaryTool, tool);
}

void CDisplayWnd::UseHandTool()
{
    // m_kHandTool is part of the window and must not be deleted by whoever takes it out of the
    // slot. The tool it replaces is not returned here, so its owner needs a pointer of its own.
    SetSecondaryTool(&m_kHandTool);
}

void CDisplayWnd::ActivatePrimaryTool()
{
    // The slot's address is kept, not the tool, so a tool put into this slot later becomes active
    // without another call.
    m_ppkActiveSlot = &m_pkPrimaryTool;
}

void CDisplayWnd::ActivateSecondaryTool()
{
    m_ppkActiveSlot = &m_pkSecondaryTool;
}

// ---------------------------------------------------------------------------
// What the tools ask of the window

RECT CDisplayWnd::GetViewClientRect() const
{
    RECT rect = {0, 0, 0, 0};
    if (IsWindow())
        GetClientRect(&rect);
    return rect;
}

void CDisplayWnd::GetWindowSize(int* width, int* height) const
{
    if (width)
        *width = m_kView.GetWindowWidth();
    if (height)
        *height = m_kView.GetWindowHeight();
}

LRESULT CDisplayWnd::SendToolMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Enters through WindowProc, so the active tool sees the message before the window handles it.
    return SendMessage(message, wParam, lParam);
}

void CDisplayWnd::CaptureMouse()
{
    SetCapture();
}

void CDisplayWnd::ReleaseMouse()
{
    // Another window's capture is left alone.
    if (GetCapture() == this)
        ReleaseCapture();
}

bool CDisplayWnd::HasMouseCapture() const
{
    return GetCapture() == this;
}

void CDisplayWnd::StartTimer(uintptr_t id, UINT elapse)
{
    SetTimer(id, elapse);
}

void CDisplayWnd::StopTimer(uintptr_t id)
{
    KillTimer(id);
}

bool CDisplayWnd::IsLeftButtonDown() const
{
    // A pressed key sets the top bit of the SHORT, which makes it negative; the toggle state in
    // the lowest bit has no effect on the test.
    return GetKeyState(VK_LBUTTON) < 0;
}

void CDisplayWnd::SetToolCursor(UINT id)
{
    ::SetCursor(LoadToolCursor(id));
}

// ---------------------------------------------------------------------------
// Messages

void CDisplayWnd::OnCreate()
{
    // Keeps the parent's own painting out of this window's area, which would otherwise flicker.
    if (CWnd* parent = GetParent())
        parent->ModifyStyle(0, WS_CLIPCHILDREN);
    // A library that could not be loaded was told once, with its reason,
    // when the program tried it; every window telling it again says nothing
    // new.
}

void CDisplayWnd::OnSize()
{
    // The bars change the client size but not the outer one, which the
    // layout is computed from; only a new outer size needs new bitmaps.
    RECT window;
    GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // RefreshScrollBars, reached through UpdateZoom below, can cause another WM_SIZE; the equal
    // outer size ends that round here.
    if (width == m_kView.GetWindowWidth() && height == m_kView.GetWindowHeight())
        return;
    if (!m_kView.SetWindowSize(width, height))
        return; // a size of 0 keeps the old bitmap
    UpdateZoom(m_kView.GetZoom());
    UpdateView(TRUE);
}

void CDisplayWnd::OnEraseBackground(CDC* dc)
{
    if (!dc)
        return;
    RECT client;
    GetClientRect(&client);
    // The context may carry the scrolled origin, while the fill is in client coordinates. The old
    // origin is put back because ClientToCanvas depends on it.
    const POINT origin = dc->SetWindowOrg(0, 0);
    dc->FillSolidRect(&client, m_kBackground);
    dc->SetWindowOrg(origin.x, origin.y);
}

void CDisplayWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    // In client pixels, like the strips below. With a client area of 100 by 80 and the picture
    // from (20, 10) to (80, 70), the top and bottom strips are 100 by 10 and the side strips 20 by
    // 60. They meet the picture without overlapping it, so no pixel is painted twice.
    const RECT image = m_kView.GetImageRect();
    const POINT origin = dc.SetWindowOrg(0, 0);
    // Where the picture does not reach shows the background.
    dc.FillSolidRect(0, 0, client.right, image.top, m_kBackground);
    dc.FillSolidRect(0, image.bottom, client.right, client.bottom - image.bottom, m_kBackground);
    dc.FillSolidRect(0, image.top, image.left, image.bottom - image.top, m_kBackground);
    dc.FillSolidRect(image.right, image.top, client.right - image.right, image.bottom - image.top,
                     m_kBackground);
    {
        // Held from fetching the bitmap to the end of the copy, so that another holder of the lock
        // cannot exchange the pixels in between.
        std::lock_guard<std::recursive_mutex> lock(m_kView.GetImageLock());
        CPixelBuffer* bitmap = m_kView.GetImageBitmap();
        if (PixelBufferHasPixels(bitmap))
        {
            CMemoryDC imageDC;
            if (imageDC.Attach(bitmap->m_pucPixels, bitmap->m_iWidth, bitmap->m_iHeight,
                               bitmap->m_iStride, 24))
                dc.BitBlt(image.left, image.top, image.right - image.left, image.bottom - image.top,
                          &imageDC, 0, 0, SRCCOPY);
        }
    }
    // The tools draw with the origin the context came with, not with 0. The primary tool comes
    // last and so lies on top.
    dc.SetWindowOrg(origin.x, origin.y);
    if (m_pkSecondaryTool)
        m_pkSecondaryTool->Draw(&dc);
    if (m_pkPrimaryTool)
        m_pkPrimaryTool->Draw(&dc);
}

void CDisplayWnd::OnScrollMessage(int bar, WPARAM wParam)
{
    const UINT code = LOWORD(wParam);
    // Read as a signed 16-bit number, a position of 40000 would be -25536.
    int position = (SHORT)HIWORD(wParam);
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
    {
        // The 16 bits of the message cannot hold every position of a large
        // zoomed canvas; the bar's track position can.
        SCROLLINFO info;
        if (GetScrollInfo(bar, &info, SIF_TRACKPOS))
            position = info.nTrackPos;
    }
    Scroll(bar, code, position);
    UpdateView(FALSE);
    // Told after the move, so that a parent asking for the scroll position gets the new one.
    if (CWnd* parent = GetParent())
        parent->SendMessage(bar == SB_HORZ ? WM_DISPLAY_HSCROLL : WM_DISPLAY_VSCROLL, 0, 0);
}

LRESULT CDisplayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CViewTool* active = GetActiveTool())
        active->OnWindowMessage(message, wParam, lParam);
    // Private messages above WM_USER, but not WM_USER itself, are passed up as well; the parent's
    // answer is dropped and the handling here goes on.
    if (message > WM_USER)
    {
        if (CWnd* parent = GetParent())
            parent->SendMessage(message, wParam, lParam);
    }
    switch (message)
    {
    case WM_CREATE:
        OnCreate();
        break;
    case WM_SIZE:
        // The base class handles the size before the layout is computed, and the return keeps it
        // from running twice.
        CWnd::WindowProc(message, wParam, lParam);
        OnSize();
        return 0;
    case WM_ERASEBKGND:
        OnEraseBackground(reinterpret_cast<CDC*>(wParam));
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_HSCROLL:
        OnScrollMessage(SB_HORZ, wParam);
        break;
    case WM_VSCROLL:
        OnScrollMessage(SB_VERT, wParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_TIMER:
        // The active tool is asked for again, because OnWindowMessage or the parent may have
        // changed it since the top of the function.
        if (CViewTool* active = GetActiveTool())
            active->Dispatch(message, wParam, lParam);
        else if (message == WM_MOUSEMOVE)
            ::SetCursor(LoadStandardCursor(IDC_ARROW));
        break;
    case WM_SETCURSOR:
        // Ends the default handling, which would put the class arrow back over the cursor a tool
        // has set.
        return TRUE;
    case WM_NCMOUSEMOVE:
        ::SetCursor(LoadStandardCursor(IDC_ARROW));
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
