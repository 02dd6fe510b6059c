#include "app/shell/ui/DisplayWnd.h"

#include "app/shell/LayerSnapshotCommand.h"
#include "app/shell/ResourceLibrary.h"
#include "app/shell/ui/ToolCursor.h"
#include "engine/core/Image.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/ui/InputState.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WndClass.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
const char* DisplayClass()
{
    WNDCLASSINFO kInfo;
    if (!FindWndClass(CDisplayWnd::WINDOW_CLASS, kInfo))
        RegisterWndClass(CDisplayWnd::WINDOW_CLASS, CS_DBLCLKS | CS_OWNDC,
                         LoadStandardCursor(IDC_ARROW), nullptr);
    return CDisplayWnd::WINDOW_CLASS;
}
} // namespace

CDisplayWnd::CDisplayWnd(CWnd* pParent, const RECT& rkRect, const COLORREF* pBackground,
                         int iUndoLimit)
    : CUndoHistory(iUndoLimit), m_kBackground(pBackground ? *pBackground : RGB(0, 0, 0))
{
    m_kView.SetScrollBarSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    const DWORD dwStyle = (pParent ? WS_CHILD : WS_OVERLAPPED) | WS_VISIBLE;
    Create(DisplayClass(), WINDOW_TEXT, dwStyle, rkRect, pParent, 0);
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
    DestroyWindow();
    CUndoHistory::Clear();
}

// ---------------------------------------------------------------------------
// Picture and layers

BOOL CDisplayWnd::SetImage(KD::CImage* pImage, BOOL bVisible)
{
    if (!pImage)
        return FALSE;
    std::lock_guard<std::recursive_mutex> kLock(m_kView.GetImageLock());
    return m_kView.GetCanvas().SetBackgroundImage(&pImage->m_kPixels, bVisible != FALSE);
}

void CDisplayWnd::DeleteLayer(int iId)
{
    m_kView.GetCanvas().DeleteLayer(iId);
    Redraw(nullptr);
}

BOOL CDisplayWnd::SelectLayer(int iId)
{
    return m_kView.GetCanvas().SelectLayer(iId) ? TRUE : FALSE;
}

void CDisplayWnd::SetLayerHidden(BOOL bHidden, BOOL bRedraw)
{
    m_kView.GetCanvas().SetLayerHidden(bHidden != FALSE);
    if (bRedraw)
        Redraw(nullptr);
}

CPixelBuffer* CDisplayWnd::GetLayerImage()
{
    return m_kView.GetCanvas().GetLayerImage();
}

BOOL CDisplayWnd::SetCanvasSize(int iWidth, int iHeight, int iAnchor)
{
    if (iWidth < 0 || iHeight < 0)
        return FALSE;
    int iDx = 0, iDy = 0;
    const bool bDone = m_kView.SetCanvasSize(iWidth, iHeight, iAnchor, &iDx, &iDy);
    if (m_pkSecondaryTool)
        m_pkSecondaryTool->OnCanvasShift(iDx, iDy);
    if (m_pkPrimaryTool)
        m_pkPrimaryTool->OnCanvasShift(iDx, iDy);
    UpdateZoom(m_kView.GetZoom());
    UpdateView(TRUE);
    return bDone ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Zoom

void CDisplayWnd::SetZoom(const float* pZoom)
{
    if (!pZoom)
        return;
    const float fZoom = CDisplayView::ClampZoom(*pZoom);
    if (fZoom == m_kView.GetZoom())
        return;
    UpdateZoom(fZoom);
    UpdateView(TRUE);
    SetFocus();
}

void CDisplayWnd::ZoomIn()
{
    const float fNext = GetNextZoomIn(GetZoom());
    if (fNext != GetZoom())
        SetZoom(&fNext);
}

void CDisplayWnd::ZoomOut()
{
    const float fNext = GetNextZoomOut(GetZoom());
    if (fNext != GetZoom())
        SetZoom(&fNext);
}

float CDisplayWnd::ComputeFitZoom(int iCanvasWidth, int iCanvasHeight, float fMinZoom,
                                  float fMaxZoom) const
{
    return m_kView.ComputeFitZoom(iCanvasWidth, iCanvasHeight, fMinZoom, fMaxZoom);
}

float CDisplayWnd::ZoomToFit(const float* pMinZoom, const float* pMaxZoom)
{
    const float fFit =
        ComputeFitZoom(m_kView.GetCanvas().GetWidth(), m_kView.GetCanvas().GetHeight(),
                       pMinZoom ? *pMinZoom : 0.0f, pMaxZoom ? *pMaxZoom : 0.0f);
    SetZoom(&fFit);
    return fFit;
}

void CDisplayWnd::UpdateZoom(float fZoom)
{
    m_kView.UpdateZoom(fZoom);
    if (m_pkSecondaryTool)
        m_pkSecondaryTool->SetZoom(fZoom);
    if (m_pkPrimaryTool)
        m_pkPrimaryTool->SetZoom(fZoom);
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
    for (int iBar : {SB_HORZ, SB_VERT})
    {
        SCROLLINFO kInfo = m_kView.GetScrollState(iBar);
        kInfo.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        SetScrollInfo(iBar, &kInfo, TRUE);
    }
}

BOOL CDisplayWnd::Scroll(int iBar, UINT uiCode, int iPosition)
{
    if (!m_kView.Scroll(iBar, uiCode, iPosition))
        return FALSE;
    RefreshScrollBars();
    return TRUE;
}

void CDisplayWnd::ScrollTo(const int* pX, const int* pY, BOOL bFull)
{
    const int iX = pX ? *pX : m_kView.GetScrollPos(SB_HORZ);
    const int iY = pY ? *pY : m_kView.GetScrollPos(SB_VERT);
    m_kView.ScrollBarsTo(iX, iY);
    RefreshScrollBars();
    UpdateView(bFull);
    if (m_pkSecondaryTool)
        m_pkSecondaryTool->OnScroll(iX, iY);
    if (m_pkPrimaryTool)
        m_pkPrimaryTool->OnScroll(iX, iY);
}

void CDisplayWnd::SetZoomAndScroll(float fZoom, int iX, int iY)
{
    const float fClamped = CDisplayView::ClampZoom(fZoom);
    if (fClamped == m_kView.GetZoom())
        return;
    UpdateZoom(fClamped);
    m_kView.ScrollBarsTo(iX, iY);
    RefreshScrollBars();
    UpdateView(TRUE);
    SetFocus();
}

void CDisplayWnd::ShowScrollBars(BOOL bShow)
{
    m_kView.SetScrollBarsShown(bShow != FALSE);
    UpdateZoom(m_kView.GetZoom());
    UpdateView(TRUE);
}

void CDisplayWnd::SetOwnOrigin()
{
    if (CTextDC* pDC = GetDC())
    {
        const POINT kOrigin = m_kView.GetWindowOrigin();
        pDC->SetWindowOrg(kOrigin.x, kOrigin.y);
    }
}

void CDisplayWnd::UpdateView(BOOL bFull)
{
    SetOwnOrigin();
    m_kView.UpdateView(bFull != FALSE);
    Invalidate(FALSE);
}

void CDisplayWnd::RenderRect(const RECT* pRect)
{
    m_kView.RenderRect(pRect);
}

void CDisplayWnd::Redraw(const RECT* pRect)
{
    RenderRect(pRect);
    Invalidate(FALSE);
}

void CDisplayWnd::GetImageRect(float fZoom, int* pX, int* pY, int* pWidth, int* pHeight) const
{
    m_kView.GetImageRect(fZoom, pX, pY, pWidth, pHeight);
}

void CDisplayWnd::ClientToCanvas(POINT* pPoint) const
{
    if (!pPoint)
        return;
    // Through the own context's window origin, which UpdateView keeps.
    if (CTextDC* pDC = const_cast<CDisplayWnd*>(this)->GetDC())
    {
        pDC->DPtoLP(pPoint, 1);
        return;
    }
    const POINT kOrigin = m_kView.GetWindowOrigin();
    pPoint->x += kOrigin.x;
    pPoint->y += kOrigin.y;
}

// ---------------------------------------------------------------------------
// History

void CDisplayWnd::ResetHistory()
{
    CUndoHistory::Reset();
    PushCommand(std::make_unique<CLayerSnapshotCommand>(this));
}

// ---------------------------------------------------------------------------
// Tools

CViewTool* CDisplayWnd::SetTool(CViewTool*& rpkSlot, CViewTool* pkTool)
{
    CViewTool* pkPrevious = rpkSlot;
    if (pkPrevious == pkTool)
        return pkPrevious;
    if (pkPrevious)
        pkPrevious->Attach(nullptr);
    rpkSlot = pkTool;
    if (pkTool)
        pkTool->Attach(this);
    Invalidate(FALSE);
    return pkPrevious;
}

CViewTool* CDisplayWnd::SetPrimaryTool(CViewTool* pkTool)
{
    return SetTool(m_pkPrimaryTool, pkTool);
}

CViewTool* CDisplayWnd::SetSecondaryTool(CViewTool* pkTool)
{
    return SetTool(m_pkSecondaryTool, pkTool);
}

void CDisplayWnd::UseHandTool()
{
    SetSecondaryTool(&m_kHandTool);
}

void CDisplayWnd::ActivatePrimaryTool()
{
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
    RECT kRect = {0, 0, 0, 0};
    if (IsWindow())
        GetClientRect(&kRect);
    return kRect;
}

void CDisplayWnd::GetWindowSize(int* pWidth, int* pHeight) const
{
    if (pWidth)
        *pWidth = m_kView.GetWindowWidth();
    if (pHeight)
        *pHeight = m_kView.GetWindowHeight();
}

LRESULT CDisplayWnd::SendToolMessage(UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(uiMessage, wParam, lParam);
}

void CDisplayWnd::CaptureMouse()
{
    SetCapture();
}

void CDisplayWnd::ReleaseMouse()
{
    if (GetCapture() == this)
        ReleaseCapture();
}

bool CDisplayWnd::HasMouseCapture() const
{
    return GetCapture() == this;
}

void CDisplayWnd::StartTimer(uintptr_t uiId, UINT uiElapse)
{
    SetTimer(uiId, uiElapse);
}

void CDisplayWnd::StopTimer(uintptr_t uiId)
{
    KillTimer(uiId);
}

bool CDisplayWnd::IsLeftButtonDown() const
{
    return GetKeyState(VK_LBUTTON) < 0;
}

void CDisplayWnd::SetToolCursor(UINT uiId)
{
    ::SetCursor(LoadToolCursor(uiId));
}

// ---------------------------------------------------------------------------
// Messages

void CDisplayWnd::OnCreate()
{
    if (CWnd* pParent = GetParent())
        pParent->ModifyStyle(0, WS_CLIPCHILDREN);
    if (!GetResourceModule())
        MessageBox(nullptr, std::strerror(ENOENT), "", MB_ICONINFORMATION);
}

void CDisplayWnd::OnSize()
{
    // The bars change the client size but not the outer one, which the
    // layout is computed from; only a new outer size needs new bitmaps.
    RECT kWindow;
    GetWindowRect(&kWindow);
    const int iWidth = kWindow.right - kWindow.left;
    const int iHeight = kWindow.bottom - kWindow.top;
    if (iWidth == m_kView.GetWindowWidth() && iHeight == m_kView.GetWindowHeight())
        return;
    if (!m_kView.SetWindowSize(iWidth, iHeight))
        return; // a size of 0 keeps the old bitmap
    UpdateZoom(m_kView.GetZoom());
    UpdateView(TRUE);
}

void CDisplayWnd::OnEraseBackground(CDC* pDC)
{
    if (!pDC)
        return;
    RECT kClient;
    GetClientRect(&kClient);
    const POINT kOrigin = pDC->SetWindowOrg(0, 0);
    pDC->FillSolidRect(&kClient, m_kBackground);
    pDC->SetWindowOrg(kOrigin.x, kOrigin.y);
}

void CDisplayWnd::OnPaint()
{
    CPaintDC kDC(this);
    RECT kClient;
    GetClientRect(&kClient);
    const RECT kImage = m_kView.GetImageRect();
    const POINT kOrigin = kDC.SetWindowOrg(0, 0);
    // Where the picture does not reach shows the background.
    kDC.FillSolidRect(0, 0, kClient.right, kImage.top, m_kBackground);
    kDC.FillSolidRect(0, kImage.bottom, kClient.right, kClient.bottom - kImage.bottom,
                      m_kBackground);
    kDC.FillSolidRect(0, kImage.top, kImage.left, kImage.bottom - kImage.top, m_kBackground);
    kDC.FillSolidRect(kImage.right, kImage.top, kClient.right - kImage.right,
                      kImage.bottom - kImage.top, m_kBackground);
    {
        std::lock_guard<std::recursive_mutex> kLock(m_kView.GetImageLock());
        CPixelBuffer* pkBitmap = m_kView.GetImageBitmap();
        if (PixelBufferHasPixels(pkBitmap))
        {
            CMemoryDC kImageDC;
            if (kImageDC.Attach(pkBitmap->m_pucPixels, pkBitmap->m_iWidth, pkBitmap->m_iHeight,
                                pkBitmap->m_iStride, 24))
                kDC.BitBlt(kImage.left, kImage.top, kImage.right - kImage.left,
                           kImage.bottom - kImage.top, &kImageDC, 0, 0, SRCCOPY);
        }
    }
    kDC.SetWindowOrg(kOrigin.x, kOrigin.y);
    if (m_pkSecondaryTool)
        m_pkSecondaryTool->Draw(&kDC);
    if (m_pkPrimaryTool)
        m_pkPrimaryTool->Draw(&kDC);
}

void CDisplayWnd::OnScrollMessage(int iBar, WPARAM wParam)
{
    const UINT uiCode = LOWORD(wParam);
    int iPosition = (SHORT)HIWORD(wParam);
    if (uiCode == SB_THUMBTRACK || uiCode == SB_THUMBPOSITION)
    {
        // The 16 bits of the message cannot hold every position of a large
        // zoomed canvas; the bar's track position can.
        SCROLLINFO kInfo;
        if (GetScrollInfo(iBar, &kInfo, SIF_TRACKPOS))
            iPosition = kInfo.nTrackPos;
    }
    Scroll(iBar, uiCode, iPosition);
    UpdateView(FALSE);
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(iBar == SB_HORZ ? WM_DISPLAY_HSCROLL : WM_DISPLAY_VSCROLL, 0, 0);
}

LRESULT CDisplayWnd::WindowProc(UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (CViewTool* pkActive = GetActiveTool())
        pkActive->OnWindowMessage(uiMessage, wParam, lParam);
    if (uiMessage > WM_USER)
    {
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(uiMessage, wParam, lParam);
    }
    switch (uiMessage)
    {
    case WM_CREATE:
        OnCreate();
        break;
    case WM_SIZE:
        CWnd::WindowProc(uiMessage, wParam, lParam);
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
        if (CViewTool* pkActive = GetActiveTool())
            pkActive->Dispatch(uiMessage, wParam, lParam);
        else if (uiMessage == WM_MOUSEMOVE)
            ::SetCursor(LoadStandardCursor(IDC_ARROW));
        break;
    case WM_SETCURSOR:
        return TRUE;
    case WM_NCMOUSEMOVE:
        ::SetCursor(LoadStandardCursor(IDC_ARROW));
        break;
    default:
        break;
    }
    return CWnd::WindowProc(uiMessage, wParam, lParam);
}
