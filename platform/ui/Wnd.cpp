/*
 * Implements the window base on top of Qt: each created window pairs an outer widget, which covers
 * the window rectangle, with a client widget placed inside it next to the scroll bars. Messages go
 * through Dispatch to WindowProc, which tries the registered handlers and then DefWindowProc. A
 * handler may destroy its own window, so methods test m_pWidget or m_pClient again after a
 * Dispatch before they go on using the widgets. Creation, moving and scroll bar changes all end in
 * LayoutClient, which places the parts and reports a new client size. Destruction sends its
 * messages first and only then cuts the links between window and widgets. Painting goes into a
 * memory buffer that follows the client size.
 */
#include "platform/ui/Wnd.h"

#include "platform/ui/DropFiles.h"
#include "platform/ui/Font.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/TextDC.h"
#include "platform/ui/TimerTable.h"
#include "platform/ui/WndClass.h"
#include "platform/ui/WndWidget.h"
#include "platform/win/PictureHeap.h"

#include <QApplication>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>

// Capture and focus are shared by all windows. Unlink and the destructor clear them when they name
// the window that goes away, so they do not keep pointing at it.
CWnd* CWnd::s_pCapture = nullptr;
CWnd* CWnd::s_pFocus = nullptr;
// Counts the dispatches and pre-translation walks now running, over all windows. While it is above
// 0, DeleteWidget puts off deleting widgets.
int CWnd::s_nDispatchDepth = 0;

namespace
{
// WM_SIZE may change the scroll bars, which resizes the client again; Win32
// lets that nest, a bound keeps a handler that flips them from looping.
constexpr int MAX_LAYOUT_DEPTH = 4;

// Rectangles from the program may be inverted; Qt takes sizes of 0 and up.
QRect ToQRect(const RECT& rect)
{
    // An inverted side becomes empty instead of being swapped: left 10, top 10, right 5, bottom 30
    // gives a rectangle at (10, 10) with width 0 and height 20.
    return QRect(rect.left, rect.top, std::max<LONG>(0, rect.right - rect.left),
                 std::max<LONG>(0, rect.bottom - rect.top));
}
} // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The derived part is gone: no message reaches this window any more, but
    // the children (still whole objects) are told as usual.
    if (m_pWidget != nullptr)
    {
        // Children must be told before DeleteWidget, because Unlink clears their widget pointers
        // and SendDestroyMessages does nothing for a window without a widget.
        for (CWnd* pChild : GetChildren())
            pChild->SendDestroyMessages();
        DeleteWidget();
    }
    if (s_pCapture == this)
        s_pCapture = nullptr;
    if (s_pFocus == this)
        s_pFocus = nullptr;
}

// The checks at the top run before any member is changed, so a refused call leaves the object as
// it was. After that the order matters: widgets, scroll bars and timers must exist before the
// first message goes out, since a handler may use them.
BOOL CWnd::Create(const char* pszClassName, const std::string& strWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Widgets need the widget application; without it there is no window.
    if (m_pWidget != nullptr ||
        qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return FALSE;
    WNDCLASSINFO kCls;
    if (!FindWndClass(pszClassName, kCls))
        return FALSE;
    const bool bChild = (dwStyle & WS_CHILD) != 0;
    if (bChild && (pParentWnd == nullptr || pParentWnd->m_pClient == nullptr))
        return FALSE;

    // A child's widget lies inside the parent's client widget, where GetChildren finds it. An
    // owned top-level window hangs on the owner's top-level widget instead, so it is not listed as
    // a child.
    QWidget* pParentWidget = nullptr;
    Qt::WindowFlags kFlags = Qt::Widget;
    if (bChild)
        pParentWidget = pParentWnd->m_pClient;
    else
    {
        kFlags = Qt::Window;
        if (pParentWnd != nullptr && pParentWnd->m_pWidget != nullptr)
            pParentWidget = pParentWnd->m_pWidget->window();
    }

    m_strClassName = kCls.strName;
    m_uClassStyle = kCls.uStyle;
    m_hClassCursor = kCls.hCursor;
    m_bHasBackground = kCls.bHasBackground;
    m_kBackground = kCls.kBackground;
    // WS_VISIBLE is left out until ShowWindow sets it. With the bit already set, ShowWindow would
    // see no change and would not send WM_SHOWWINDOW.
    m_dwStyle = dwStyle & ~WS_VISIBLE;
    m_nID = bChild ? nID : 0;
    m_pParent = pParentWnd;
    m_strText = strWindowName;
    m_bSizeMessages = false;
    // No client has this size, so the first layout with size messages switched on reports even a
    // client of 0 by 0.
    m_sizeReported = {-1, -1};
    m_bErasePending = true;
    m_clicks.SetDoubleClickTime(GetDoubleClickTime());

    m_pWidget = new CWndWidget(this, pParentWidget, kFlags);
    m_pClient = m_pWidget->m_pClient;
    // Qt shows a child with its parent unless the child was hidden on
    // purpose; a child made without WS_VISIBLE stays hidden until shown.
    if (bChild)
        m_pWidget->hide();
    m_pWidget->setGeometry(ToQRect(rect));
    m_hIcon = nullptr;
    if (!bChild)
    {
        m_pWidget->setWindowTitle(ToQString(strWindowName));
        SetIcon(kCls.hIcon);
    }

    // The object can be created again after DestroyWindow, so bars left from an earlier life are
    // reset first.
    m_bars[SB_HORZ] = SScrollBarSlot();
    m_bars[SB_VERT] = SScrollBarSlot();
    if (dwStyle & WS_HSCROLL)
        m_bars[SB_HORZ].bPresent = m_bars[SB_HORZ].bShown = true;
    if (dwStyle & WS_VSCROLL)
        m_bars[SB_VERT].bPresent = m_bars[SB_VERT].bShown = true;
    SyncScrollBar(SB_HORZ);
    SyncScrollBar(SB_VERT);

    // The callbacks hold the client widget itself, not this window. The table therefore has to be
    // emptied while that widget still exists, which Unlink does.
    CWndClient* pClient = m_pClient;
    m_pTimers = std::make_unique<CTimerTable>(
        [pClient](UINT nElapse) { return pClient->startTimer((int)nElapse); },
        [pClient](int nHandle) { pClient->killTimer(nHandle); });

    // Size messages are still off here: a WM_CREATE handler already finds the right client
    // rectangle but gets no WM_SIZE before it has run.
    LayoutClient();

    if (!bChild)
    {
        // The limits start at zero, so a window that does not answer keeps Qt's own. A minimum may
        // be given for one side only: 300 by 0 sets a minimum width of 300 and no minimum height.
        // A maximum counts only when both sides are above zero, because a Qt maximum of 0 would
        // squeeze that side to nothing.
        MINMAXINFO kLimits;
        Dispatch(WM_GETMINMAXINFO, 0, (LPARAM)&kLimits);
        if (m_pWidget == nullptr)
            return FALSE;
        if (kLimits.ptMinTrackSize.x > 0 || kLimits.ptMinTrackSize.y > 0)
            m_pWidget->setMinimumSize(std::max<LONG>(0, kLimits.ptMinTrackSize.x),
                                      std::max<LONG>(0, kLimits.ptMinTrackSize.y));
        if (kLimits.ptMaxTrackSize.x > 0 && kLimits.ptMaxTrackSize.y > 0)
            m_pWidget->setMaximumSize(kLimits.ptMaxTrackSize.x, kLimits.ptMaxTrackSize.y);
    }

    CREATESTRUCT cs;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = std::max<LONG>(0, rect.right - rect.left);
    cs.cy = std::max<LONG>(0, rect.bottom - rect.top);
    cs.style = dwStyle;
    // Both strings belong to the window and are only lent to the handler; the pointers hold as
    // long as the window's text and class name stay unchanged.
    cs.lpszName = m_strText.c_str();
    cs.lpszClass = m_strClassName.c_str();
    cs.pParent = pParentWnd;
    LRESULT lResult = Dispatch(WM_CREATE, 0, (LPARAM)&cs);
    if (m_pWidget == nullptr)
        return FALSE;
    // The window already exists fully at this point, so a refusal takes the normal way out and
    // WM_DESTROY is still sent.
    if (lResult == -1)
    {
        DestroyWindow();
        return FALSE;
    }

    // From here on LayoutClient reports sizes, which puts the first WM_SIZE after WM_CREATE and
    // before the window is shown.
    m_bSizeMessages = true;
    LayoutClient();
    if (m_pWidget == nullptr)
        return FALSE;
    // The style bit was stored above with the rest of the style; only the widget has to follow,
    // and no WM_ENABLE is sent.
    if (dwStyle & WS_DISABLED)
        m_pWidget->setEnabled(false);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    else if (bChild)
    {
        // Qt would show a child it was never told to hide along with its
        // parent; a window made without WS_VISIBLE stays hidden until shown.
        m_pWidget->hide();
    }
    // Showing the window runs handlers too, and one of them may have destroyed it.
    return m_pWidget != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    if (m_pWidget == nullptr)
        return FALSE;
    SendDestroyMessages();
    // A WM_DESTROY handler may have destroyed the window already.
    if (m_pWidget != nullptr)
        DeleteWidget();
    return TRUE;
}

// Tells this window first and then its children, depth first. If the WM_DESTROY handler already
// destroyed the window, GetChildren returns an empty list and the walk ends. A child that lost its
// widget in the meantime returns at once.
void CWnd::SendDestroyMessages()
{
    if (m_pWidget == nullptr)
        return;
    Dispatch(WM_DESTROY, 0, 0);
    for (CWnd* pChild : GetChildren())
        pChild->SendDestroyMessages();
}

// Cuts this window and everything below it off from the widgets without sending messages. The C++
// objects stay, with null widget pointers, which is what IsWindow and most methods test.
void CWnd::Unlink()
{
    // Children go first, because GetChildren needs this window's client widget, which is cleared
    // further down.
    for (CWnd* pChild : GetChildren())
        pChild->Unlink();
    if (s_pCapture == this)
    {
        s_pCapture = nullptr;
        if (m_pClient != nullptr)
            m_pClient->releaseMouse();
    }
    if (s_pFocus == this)
        s_pFocus = nullptr;
    if (m_pTimers)
    {
        // KillAll calls back into the client widget to stop its Qt timers, so it has to run before
        // the widget is deleted.
        m_pTimers->KillAll();
        m_pTimers.reset();
    }
    m_pOwnDC.reset();
    // The widgets may live on for a while after deleteLater. Without an owner they no longer lead
    // back to this window, and the parent's GetChildren skips them.
    if (m_pClient != nullptr)
        m_pClient->m_pOwner = nullptr;
    if (m_pWidget != nullptr)
        m_pWidget->m_pOwner = nullptr;
    m_pWidget = nullptr;
    m_pClient = nullptr;
    m_dwStyle &= ~WS_VISIBLE;
}

void CWnd::DeleteWidget()
{
    // Unlink clears m_pWidget, so the pointer is kept here. Deleting the outer widget also deletes
    // the widgets inside it, as Qt parents own their children.
    CWndWidget* pWidget = m_pWidget;
    Unlink();
    if (pWidget == nullptr)
        return;
    // A widget may be in the middle of delivering one of its events.
    if (s_nDispatchDepth > 0)
    {
        pWidget->hide();
        pWidget->deleteLater();
    }
    else
        delete pWidget;
}

// Calls WindowProc with the depth raised, so that widgets destroyed by the handler survive until
// control is back in Qt's event loop. The methods here send their messages through it rather than
// calling WindowProc directly.
LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    ++s_nDispatchDepth;
    LRESULT lResult = WindowProc(message, wParam, lParam);
    --s_nDispatchDepth;
    return lResult;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Dispatch(message, wParam, lParam);
}

// A registered handler takes the place of the default entirely; one that also wants the default
// action has to call DefWindowProc itself.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = m_mapHandlers.find(message);
    if (it != m_mapHandlers.end())
    {
        // The handler may replace itself while it runs.
        MessageHandler fnHandler = it->second;
        return fnHandler(wParam, lParam);
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETCURSOR:
        // The low half of lParam tells which part of the window the mouse is over. The class
        // cursor applies to the client area only, and FALSE says that no cursor was set.
        if (LOWORD((uintptr_t)lParam) == HTCLIENT && m_hClassCursor != nullptr)
        {
            ::SetCursor(m_hClassCursor);
            return TRUE;
        }
        return FALSE;
    case WM_ERASEBKGND:
        // An answer of 0 says that nothing was erased, which is the case for a class without a
        // background.
        if (!m_bHasBackground)
            return 0;
        FillPaintBuffer(m_kBackground);
        return 1;
    case WM_CLOSE:
        // The widget pointers are null after this call, so nothing may use them before the return.
        DestroyWindow();
        return 0;
    case WM_SETTEXT:
        m_strText = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (m_pWidget != nullptr && m_pWidget->isWindow())
            m_pWidget->setWindowTitle(ToQString(m_strText));
        Invalidate();
        return TRUE;
    case WM_SETFONT:
        // Only the pointer is kept, so the font has to outlive its use by this window.
        m_pFont = reinterpret_cast<CFont*>(wParam);
        if (m_pClient != nullptr)
            m_pClient->setFont(ToQFont(m_pFont));
        if (LOWORD((uintptr_t)lParam) != 0)
            Invalidate();
        return 0;
    default:
        return 0;
    }
}

void CWnd::SetMessageHandler(UINT message, MessageHandler fnHandler)
{
    if (fnHandler)
        m_mapHandlers[message] = std::move(fnHandler);
    else
        m_mapHandlers.erase(message);
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(CWnd* pTarget, MSG* pMsg)
{
    if (pMsg == nullptr)
        return FALSE;
    // A window may be destroyed while it looks at the message: its widget
    // must live until the input event that carries it is done.
    ++s_nDispatchDepth;
    bool bTaken = false;
    // The walk also ends when a window loses its widget, as its parents should not see input for a
    // window that is gone.
    for (CWnd* pWnd = pTarget; pWnd != nullptr && pWnd->m_pWidget != nullptr;
         pWnd = pWnd->m_pParent)
    {
        // Read before the call, because the window may change its own style while it looks at the
        // message.
        const bool bTopLevel = (pWnd->m_dwStyle & WS_CHILD) == 0;
        if (pWnd->PreTranslateMessage(pMsg))
        {
            bTaken = true;
            break;
        }
        // An owned window's owner is not its parent.
        if (bTopLevel)
            break;
    }
    --s_nDispatchDepth;
    return bTaken;
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (m_pClient != nullptr)
        AcceptDroppedFiles(this, m_pClient, bAccept != FALSE);
}

// Builds a new list from the client widget's direct Qt children, so callers can loop over it while
// handlers create or destroy windows. Other Qt widgets and windows already unlinked are left out.
std::vector<CWnd*> CWnd::GetChildren() const
{
    std::vector<CWnd*> vecChildren;
    if (m_pClient == nullptr)
        return vecChildren;
    for (QObject* pObject : m_pClient->children())
    {
        auto* pWidget = dynamic_cast<CWndWidget*>(pObject);
        if (pWidget != nullptr && pWidget->m_pOwner != nullptr)
            vecChildren.push_back(pWidget->m_pOwner);
    }
    return vecChildren;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    for (CWnd* pChild : GetChildren())
    {
        // With duplicate ids the first match in the client widget's child order wins.
        if (pChild->GetDlgCtrlID() == nID)
            return pChild;
    }
    return nullptr;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // Bits named in both arguments end up set, as adding comes after removing. The widget is not
    // touched: changing WS_VISIBLE or WS_DISABLED here neither shows nor enables anything.
    DWORD dwNew = (m_dwStyle & ~dwRemove) | dwAdd;
    if (dwNew == m_dwStyle)
        return FALSE;
    m_dwStyle = dwNew;
    return TRUE;
}

void CWnd::GetClientRect(RECT* pRect) const
{
    if (pRect == nullptr)
        return;
    *pRect = {0, 0, 0, 0};
    if (m_pClient != nullptr)
    {
        pRect->right = m_pClient->width();
        pRect->bottom = m_pClient->height();
    }
}

void CWnd::GetWindowRect(RECT* pRect) const
{
    if (pRect == nullptr)
        return;
    *pRect = {0, 0, 0, 0};
    if (m_pWidget == nullptr)
        return;
    // Right and bottom lie one past the last pixel: a 300 by 200 window at (100, 50) gives 100,
    // 50, 400, 250.
    QPoint ptOrigin = m_pWidget->mapToGlobal(QPoint(0, 0));
    *pRect = {ptOrigin.x(), ptOrigin.y(), ptOrigin.x() + m_pWidget->width(),
              ptOrigin.y() + m_pWidget->height()};
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (m_pWidget == nullptr)
        return;
    m_pWidget->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    // Laying out at once means that the WM_SIZE handler has run before MoveWindow returns. It may
    // have destroyed the window, which Invalidate checks for itself.
    LayoutClient();
    if (bRepaint)
        Invalidate();
}

void CWnd::MoveWindow(const RECT* pRect, BOOL bRepaint)
{
    if (pRect != nullptr)
        MoveWindow(pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top,
                   bRepaint);
}

void CWnd::ClientToScreen(POINT* pPoint) const
{
    if (pPoint == nullptr || m_pClient == nullptr)
        return;
    QPoint point = m_pClient->mapToGlobal(QPoint(pPoint->x, pPoint->y));
    *pPoint = {point.x(), point.y()};
}

void CWnd::ScreenToClient(POINT* pPoint) const
{
    if (pPoint == nullptr || m_pClient == nullptr)
        return;
    QPoint point = m_pClient->mapFromGlobal(QPoint(pPoint->x, pPoint->y));
    *pPoint = {point.x(), point.y()};
}

void CWnd::ClientToScreen(RECT* pRect) const
{
    if (pRect == nullptr)
        return;
    // The two corners are converted separately by the POINT version. Without a window that version
    // changes nothing, so the rectangle keeps its values.
    POINT kCorners[2] = {{pRect->left, pRect->top}, {pRect->right, pRect->bottom}};
    ClientToScreen(&kCorners[0]);
    ClientToScreen(&kCorners[1]);
    *pRect = {kCorners[0].x, kCorners[0].y, kCorners[1].x, kCorners[1].y};
}

void CWnd::ScreenToClient(RECT* pRect) const
{
    if (pRect == nullptr)
        return;
    POINT kCorners[2] = {{pRect->left, pRect->top}, {pRect->right, pRect->bottom}};
    ScreenToClient(&kCorners[0]);
    ScreenToClient(&kCorners[1]);
    *pRect = {kCorners[0].x, kCorners[0].y, kCorners[1].x, kCorners[1].y};
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (m_pWidget == nullptr)
        return FALSE;
    // The answer comes from the style bit and not from Qt, which calls a child invisible while its
    // parent is hidden.
    const BOOL bWasVisible = (m_dwStyle & WS_VISIBLE) != 0;
    const bool bShow = nCmdShow != SW_HIDE;
    // WM_SHOWWINDOW goes out only on a real change and before the widget changes. Minimizing
    // counts as showing, since everything but SW_HIDE does.
    if (bShow != (bWasVisible != 0))
    {
        Dispatch(WM_SHOWWINDOW, bShow ? TRUE : FALSE, 0);
        if (m_pWidget == nullptr)
            return bWasVisible;
    }
    if (bShow)
        m_dwStyle |= WS_VISIBLE;
    else
        m_dwStyle &= ~WS_VISIBLE;
    switch (nCmdShow)
    {
    case SW_HIDE:
        m_pWidget->hide();
        break;
    case SW_SHOWMAXIMIZED:
        m_pWidget->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        m_pWidget->showMinimized();
        break;
    case SW_RESTORE:
        m_pWidget->showNormal();
        break;
    default:
        m_pWidget->show();
        break;
    }
    // Completes a SetCapture made while the window was hidden, when Qt could not yet grab the
    // mouse.
    if (bShow && s_pCapture == this && m_pClient != nullptr)
        m_pClient->grabMouse();
    return bWasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    // Unlike the style bit, this is false as well while a parent is hidden.
    return m_pWidget != nullptr && m_pWidget->isVisible();
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    const BOOL bWasDisabled = (m_dwStyle & WS_DISABLED) != 0;
    if (m_pWidget == nullptr)
        return bWasDisabled;
    if (bEnable)
        m_dwStyle &= ~WS_DISABLED;
    else
        m_dwStyle |= WS_DISABLED;
    m_pWidget->setEnabled(bEnable != FALSE);
    // Equal values mean a change: enabling a window that was disabled, or disabling one that was
    // not. Enabling an enabled window compares TRUE with FALSE and sends nothing.
    if ((bEnable != FALSE) == (bWasDisabled != FALSE))
        Dispatch(WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return bWasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_pWidget != nullptr && (m_dwStyle & WS_DISABLED) == 0;
}

void CWnd::SetWindowText(const std::string& strText)
{
    // Before creation the text is just stored. Afterwards it travels as WM_SETTEXT, so that a
    // handler or an overriding class sees the change; the pointer only has to last for the
    // synchronous call.
    if (m_pWidget == nullptr)
    {
        m_strText = strText;
        return;
    }
    Dispatch(WM_SETTEXT, 0, (LPARAM)strText.c_str());
}

CWnd* CWnd::SetFocus()
{
    CWnd* pPrevious = s_pFocus;
    if (m_pClient == nullptr)
        return pPrevious;
    // Set before Qt is asked, so code that runs from Qt's focus events already gets this window
    // from GetFocus.
    s_pFocus = this;
    m_pClient->setFocus(Qt::OtherFocusReason);
    return pPrevious;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL)
{
    const HICON hBefore = m_hIcon;
    m_hIcon = hIcon;
    if (m_pWidget != nullptr && m_pWidget->isWindow())
        m_pWidget->setWindowIcon(ToQIcon(hIcon));
    return hBefore;
}

CWnd* CWnd::GetFocus()
{
    return s_pFocus;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    Dispatch(WM_SETFONT, (WPARAM)pFont, MAKELPARAM(bRedraw ? 1 : 0, 0));
}

void CWnd::Invalidate(BOOL bErase)
{
    if (m_pClient == nullptr)
        return;
    // The flag is only ever raised here: a later call without erasing does not cancel an erase
    // that is still due.
    if (bErase)
        m_bErasePending = true;
    m_bUpdatePending = true;
    m_pClient->update();
}

void CWnd::InvalidateRect(const RECT* pRect, BOOL bErase)
{
    if (m_pClient == nullptr)
        return;
    if (pRect == nullptr)
    {
        Invalidate(bErase);
        return;
    }
    // The erase flag holds for the whole window; the rectangle only limits the area handed to Qt
    // for repainting.
    if (bErase)
        m_bErasePending = true;
    m_bUpdatePending = true;
    m_pClient->update(ToQRect(*pRect));
}

void CWnd::UpdateWindow()
{
    // update merely schedules a paint, while repaint delivers it before returning. The pending
    // flag avoids a paint when nothing was invalidated.
    if (m_pClient != nullptr && m_bUpdatePending && m_pClient->isVisible())
        m_pClient->repaint();
}

CTextDC* CWnd::GetDC()
{
    if (m_pClient == nullptr)
        return nullptr;
    if (!m_pOwnDC)
        m_pOwnDC = std::make_unique<CTextDC>();
    // Attached again on each call, because a resize replaces the buffer. Code that keeps the
    // pointer across a resize has to call GetDC again before drawing.
    AttachPaintBuffer(*m_pOwnDC);
    return m_pOwnDC.get();
}

int CWnd::ReleaseDC(CDC* pDC)
{
    // Nothing is freed: the context stays with the window until Unlink. The answer only tells
    // whether pDC was this window's own.
    return pDC != nullptr && pDC == m_pOwnDC.get() ? 1 : 0;
}

CWnd* CWnd::SetCapture()
{
    CWnd* pPrevious = s_pCapture;
    if (m_pClient == nullptr || pPrevious == this)
        return pPrevious;
    // The new owner is recorded before the old one hears of it, so GetCapture is right inside the
    // WM_CAPTURECHANGED handler. That handler may also move the capture or destroy this window,
    // which is why both are tested again before the grab.
    s_pCapture = this;
    if (pPrevious != nullptr)
    {
        if (pPrevious->m_pClient != nullptr)
            pPrevious->m_pClient->releaseMouse();
        pPrevious->Dispatch(WM_CAPTURECHANGED, 0, (LPARAM)this);
    }
    // Qt grabs only for visible widgets; ShowWindow grabs later otherwise.
    if (s_pCapture == this && m_pClient != nullptr && m_pClient->isVisible())
        m_pClient->grabMouse();
    return pPrevious;
}

BOOL CWnd::ReleaseCapture()
{
    CWnd* pPrevious = s_pCapture;
    if (pPrevious == nullptr)
        return TRUE;
    // Cleared before the message, so the handler finds no capture and may take a new one. The zero
    // lParam says that no window follows as owner.
    s_pCapture = nullptr;
    if (pPrevious->m_pClient != nullptr)
        pPrevious->m_pClient->releaseMouse();
    pPrevious->Dispatch(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

CWnd* CWnd::GetCapture()
{
    return s_pCapture;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse)
{
    // The table exists only from Create to Unlink; outside that time setting a timer answers 0 and
    // killing one answers FALSE.
    return m_pTimers ? m_pTimers->Set(nIDEvent, nElapse) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return m_pTimers ? m_pTimers->Kill(nIDEvent) : FALSE;
}

int CWnd::SetScrollInfo(int nBar, const SCROLLINFO* pInfo, BOOL bRedraw)
{
    if ((nBar != SB_HORZ && nBar != SB_VERT) || pInfo == nullptr)
        return 0;
    SScrollBarSlot& rkSlot = m_bars[nBar];
    if (!rkSlot.bPresent)
    {
        // A bar the window did not have starts empty.
        rkSlot.bPresent = true;
        rkSlot.state = CScrollBarState(0, 0);
    }
    int nPos = rkSlot.state.SetInfo(*pInfo);
    // Only a change of range, page or SIF_DISABLENOSCROLL decides anew whether the bar shows.
    // Setting just the position leaves the choice made by ShowScrollBar alone.
    if (pInfo->fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL))
        rkSlot.bShown = rkSlot.state.IsNeeded() || rkSlot.state.GetDisableNoScroll();
    // The bar widget is brought up to date first, because LayoutClient places only bar widgets
    // that exist.
    SyncScrollBar(nBar);
    LayoutClient();
    return nPos;
}

BOOL CWnd::GetScrollInfo(int nBar, SCROLLINFO* pInfo, UINT nMask) const
{
    if ((nBar != SB_HORZ && nBar != SB_VERT) || pInfo == nullptr || !m_bars[nBar].bPresent)
        return FALSE;
    pInfo->fMask = nMask;
    return m_bars[nBar].state.GetInfo(*pInfo);
}

int CWnd::GetScrollPos(int nBar) const
{
    if ((nBar != SB_HORZ && nBar != SB_VERT) || !m_bars[nBar].bPresent)
        return 0;
    return m_bars[nBar].state.GetPos();
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    // Read before SetScrollInfo overwrites it, as that call's own answer is not the earlier
    // position.
    int nPrevious = GetScrollPos(nBar);
    SCROLLINFO kInfo;
    kInfo.fMask = SIF_POS;
    kInfo.nPos = nPos;
    SetScrollInfo(nBar, &kInfo, bRedraw);
    return nPrevious;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    SCROLLINFO kInfo;
    kInfo.fMask = SIF_RANGE;
    kInfo.nMin = nMinPos;
    kInfo.nMax = nMaxPos;
    // With SIF_RANGE in the mask this can show or hide the bar, which changes the client size and
    // may send WM_SIZE.
    SetScrollInfo(nBar, &kInfo, bRedraw);
}

int CWnd::GetScrollLimit(int nBar) const
{
    if ((nBar != SB_HORZ && nBar != SB_VERT) || !m_bars[nBar].bPresent)
        return 0;
    return m_bars[nBar].state.GetMaxPos();
}

void CWnd::ShowScrollBar(int nBar, BOOL bShow)
{
    for (int nOne : {SB_HORZ, SB_VERT})
    {
        if (nBar != nOne && nBar != SB_BOTH)
            continue;
        SScrollBarSlot& rkSlot = m_bars[nOne];
        if (!rkSlot.bPresent)
        {
            rkSlot.bPresent = true;
            rkSlot.state = CScrollBarState(0, 0);
        }
        rkSlot.bShown = bShow != FALSE;
        SyncScrollBar(nOne);
    }
    // Done once after the loop, so switching both bars leads to one layout with the final size and
    // not to two.
    LayoutClient();
}

bool CWnd::IsScrollBarShown(int nBar) const
{
    return (nBar == SB_HORZ || nBar == SB_VERT) && m_bars[nBar].bShown;
}

QWidget* CWnd::GetWidget() const
{
    return m_pWidget;
}

QWidget* CWnd::GetClientWidget() const
{
    return m_pClient;
}

// Copies the slot's state into the Qt bar. The slot is what counts; the Qt bar only displays it
// and passes on the user's actions.
void CWnd::SyncScrollBar(int nBar)
{
    if (m_pWidget == nullptr)
        return;
    const SScrollBarSlot& rkSlot = m_bars[nBar];
    // A hidden bar without a widget needs none. Once the widget exists it is kept up to date even
    // while hidden.
    if (!rkSlot.bShown && m_pWidget->m_pBars[nBar].isNull())
        return;
    QScrollBar* pBar = m_pWidget->Bar(nBar);
    // Setting the range or value would otherwise emit Qt's change signals as if the user had moved
    // the bar.
    QSignalBlocker kBlocker(pBar);
    const CScrollBarState& rkState = rkSlot.state;
    // Qt's maximum is the last position the thumb can reach, not the end of the range. By
    // SCROLLINFO's rules a range of 0 to 100 with a page of 11 ends at position 90, because 90 to
    // 100 fill the last page.
    pBar->setRange(rkState.GetMin(), rkState.GetMaxPos());
    // The page is unsigned while Qt takes an int; a page of 0x80000000 would turn negative without
    // the bound.
    pBar->setPageStep((int)std::min<UINT>(rkState.GetPage(), 0x7FFFFFFF));
    pBar->setSingleStep(1);
    // During a drag the thumb belongs to the mouse. OnScrollReleased calls this method again
    // afterwards to put it where the state says.
    if (!pBar->isSliderDown())
    {
        pBar->setValue(rkState.GetPos());
        pBar->setSliderPosition(rkState.GetPos());
    }
    pBar->setEnabled(rkState.IsNeeded());
}

// Turns a click or key on a bar into an SB_ code. Qt moves the slider position before it reports
// an action and takes it over as the value afterwards, so setting the position back cancels Qt's
// own step and leaves the decision to the handler.
void CWnd::OnScrollAction(int nBar, int nAction)
{
    if (m_pWidget == nullptr)
        return;
    QScrollBar* pBar = m_pWidget->m_pBars[nBar];
    if (pBar == nullptr)
        return;
    CScrollBarState& rkState = m_bars[nBar].state;
    UINT nCode;
    switch (nAction)
    {
    case QAbstractSlider::SliderSingleStepAdd:
        nCode = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        nCode = SB_LINEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        nCode = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        nCode = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderToMinimum:
        nCode = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        nCode = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        // Thumb drags arrive through OnScrollTrack; a move Qt makes on its own
        // (when the thumb is let go) is taken back.
        if (!pBar->isSliderDown())
            pBar->setSliderPosition(rkState.GetPos());
        return;
    default:
        return;
    }
    // The thumb stays until the program moves it.
    pBar->setSliderPosition(rkState.GetPos());
    // Only the low 16 bits of the position fit in the message: 70000 arrives as 4464. A handler
    // with longer ranges reads the full value with GetScrollInfo.
    Dispatch(nBar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL,
             MAKEWPARAM((WORD)nCode, (WORD)rkState.GetPos()), 0);
}

void CWnd::OnScrollTrack(int nBar, int nPosition)
{
    CScrollBarState& rkState = m_bars[nBar].state;
    // The thumb follows the mouse; the position waits for the program.
    rkState.Track(nPosition);
    Dispatch(nBar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL,
             MAKEWPARAM((WORD)SB_THUMBTRACK, (WORD)rkState.GetTrackPos()), 0);
}

void CWnd::OnScrollReleased(int nBar)
{
    CScrollBarState& rkState = m_bars[nBar].state;
    // A release without a drag before it has no thumb position to report.
    if (!rkState.IsTracking())
        return;
    const UINT message = nBar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    const int nPos = rkState.GetTrackPos();
    Dispatch(message, MAKEWPARAM((WORD)SB_THUMBPOSITION, (WORD)nPos), 0);
    // Tracking ends only after SB_THUMBPOSITION, so that handler still finds the bar in its
    // tracking state, while the SB_ENDSCROLL handler does not.
    m_bars[nBar].state.EndTrack();
    Dispatch(message, MAKEWPARAM((WORD)SB_ENDSCROLL, 0), 0);
    // Puts the thumb at the position the program chose. If no handler called SetScrollInfo, it
    // jumps back to where the drag began.
    SyncScrollBar(nBar);
}

// Places the top bar, the client and the scroll bars in the outer widget. With 300 by 200 outside,
// a top bar of 20 and two bars 17 thick, the client lies at (0, 20) with 283 by 163, the vertical
// bar starts at x 283 and the horizontal one at y 183.
void CWnd::LayoutClient()
{
    if (m_pWidget == nullptr)
        return;
    const bool bVert = m_bars[SB_VERT].bShown;
    const bool bHorz = m_bars[SB_HORZ].bShown;
    const int nBarWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int nBarHeight = GetSystemMetrics(SM_CYHSCROLL);
    int nTop = 0;
    if (QWidget* pTopBar = m_pWidget->m_pTopBar)
    {
        // isHidden is false for a bar whose window is merely not shown yet, so its space is
        // already reserved before the first show.
        if (!pTopBar->isHidden())
        {
            nTop = std::min(m_pWidget->height(), pTopBar->sizeHint().height());
            pTopBar->setGeometry(0, 0, m_pWidget->width(), nTop);
        }
    }
    const int nWidth = std::max(0, m_pWidget->width() - (bVert ? nBarWidth : 0));
    const int nHeight = std::max(0, m_pWidget->height() - nTop - (bHorz ? nBarHeight : 0));
    m_pClient->setGeometry(0, nTop, nWidth, nHeight);
    if (QScrollBar* pBar = m_pWidget->m_pBars[SB_VERT])
    {
        pBar->setGeometry(nWidth, nTop, nBarWidth, nHeight);
        pBar->setVisible(bVert);
    }
    if (QScrollBar* pBar = m_pWidget->m_pBars[SB_HORZ])
    {
        pBar->setGeometry(0, nTop + nHeight, nWidth, nBarHeight);
        pBar->setVisible(bHorz);
    }
    // Skips the report before WM_CREATE is done, when the size is unchanged, and when too many
    // WM_SIZE handlers are nested. In the last case m_sizeReported keeps the old size, so a later
    // layout can still report the new one.
    if (!m_bSizeMessages || (m_sizeReported.cx == nWidth && m_sizeReported.cy == nHeight) ||
        m_nLayoutDepth >= MAX_LAYOUT_DEPTH)
        return;
    // Recorded before the message goes out: a handler that causes another layout of the same size
    // then gets no second WM_SIZE.
    m_sizeReported = {nWidth, nHeight};
    ++m_nLayoutDepth;
    Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM((WORD)nWidth, (WORD)nHeight));
    --m_nLayoutDepth;
}

// The buffer comes from AllocatePictureMemory and has to go back through its counterpart, not
// through delete[].
void CWnd::SPaintBufferFree::operator()(BYTE* pBuffer) const
{
    Platform::FreePictureMemory(pBuffer);
}

// Brings the buffer to the client size. It is called before each use, so a resize costs nothing
// until something is painted.
void CWnd::EnsurePaintBuffer()
{
    if (m_pClient == nullptr)
        return;
    const int nWidth = m_pClient->width();
    const int nHeight = m_pClient->height();
    // An empty client keeps the last buffer.
    if (nWidth < 1 || nHeight < 1 ||
        (m_pPaint && nWidth == m_nPaintWidth && nHeight == m_nPaintHeight))
        return;
    // Rounds three bytes per pixel up to a multiple of 4: a width of 5 needs 15 bytes and gets 16,
    // a width of 4 needs 12 and gets 12.
    const int nStride = (nWidth * 3 + 3) & ~3;
    // A window far larger than memory allows (a damaged placement, a huge
    // screen) must not end the program: without a buffer nothing is painted
    // until a size that fits, and the old buffer goes, as it no longer
    // matches the window.
    std::unique_ptr<BYTE[], SPaintBufferFree> pNew(
        (BYTE*)Platform::AllocatePictureMemory((size_t)nStride * (size_t)nHeight, true));
    if (!pNew)
    {
        // The sizes go to zero together with the buffer, as FillPaintBuffer relies on them to stay
        // out of its loops. The pending erase makes the next buffer start with the background.
        m_pPaint.reset();
        m_nPaintWidth = m_nPaintHeight = m_nPaintStride = 0;
        m_bErasePending = true;
        return;
    }
    // What was on the screen stays where it was; the rest needs erasing.
    if (m_pPaint)
    {
        // Only the part common to both sizes is copied, row by row, because the two buffers
        // usually differ in stride.
        const int nCopyRows = std::min(nHeight, m_nPaintHeight);
        const size_t nCopyBytes = (size_t)std::min(nWidth, m_nPaintWidth) * 3;
        for (int y = 0; y < nCopyRows; ++y)
            std::memcpy(&pNew[(size_t)y * nStride], &m_pPaint[(size_t)y * m_nPaintStride],
                        nCopyBytes);
    }
    m_pPaint = std::move(pNew);
    m_nPaintWidth = nWidth;
    m_nPaintHeight = nHeight;
    m_nPaintStride = nStride;
    m_bErasePending = true;
}

bool CWnd::AttachPaintBuffer(CTextDC& dc)
{
    // Contexts are attached only after this call, since it may replace the memory they would point
    // to.
    EnsurePaintBuffer();
    if (!m_pPaint)
        return false;
    return dc.Attach(m_pPaint.get(), m_nPaintWidth, m_nPaintHeight, m_nPaintStride, 24) != FALSE;
}

void CWnd::FillPaintBuffer(COLORREF kColor)
{
    EnsurePaintBuffer();
    // Without a buffer the height is 0 and nothing is touched. The padding at the end of each row
    // is not written.
    for (int y = 0; y < m_nPaintHeight; ++y)
    {
        BYTE* pRow = &m_pPaint[(size_t)y * m_nPaintStride];
        for (int x = 0; x < m_nPaintWidth; ++x)
        {
            // Pixels are stored as blue, green, red, so pure red becomes the bytes 0, 0, 255.
            pRow[x * 3] = GetBValue(kColor);
            pRow[x * 3 + 1] = GetGValue(kColor);
            pRow[x * 3 + 2] = GetRValue(kColor);
        }
    }
}
