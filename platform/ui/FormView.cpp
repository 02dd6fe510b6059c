/*
 * Shows a dialog template as a child window that scrolls when its client area is smaller than the
 * form. Create builds the controls and derives the scroll sizes from the template; UpdateBars then
 * fits the bars to the client, again at each WM_SIZE. The scroll position lives only in the bars,
 * and scrolling moves the child windows themselves. Each change of position therefore has to be
 * followed by ScrollWindow with the old position minus the new one, or controls and bars drift
 * apart.
 */
#include "platform/ui/FormView.h"

#include "platform/ui/ResourceModule.h"
#include "platform/ui/UiLog.h"

#include <algorithm>
#include <cstdlib>

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

CFormView::~CFormView()
{
    // Has to happen here, while the CFormView part still exists. The subclass part is already
    // gone, so virtual calls made during the destruction end in this class.
    if (IsWindow())
        DestroyWindow();
}

BOOL CFormView::Create(CWnd* pParentWnd, const RECT& rect, UINT nID, DWORD dwStyle)
{
    m_strCreateError.clear();
    // An existing window is left as it is, and m_strCreateError stays empty for this refusal, as
    // it does when PreCreateWindow refuses.
    if (IsWindow())
        return FALSE;
    HINSTANCE hModule = AfxFindResourceHandle(m_nIDTemplate, RT_DIALOG);
    const SDialogTemplate* pTemplate =
        hModule != nullptr ? FindDialogTemplate(hModule, m_nIDTemplate) : nullptr;
    if (pTemplate == nullptr)
    {
        m_strCreateError = "form template " + std::to_string(m_nIDTemplate) + " not found";
        UiLogError(m_strCreateError);
        return FALSE;
    }
    CREATESTRUCT cs;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    // A form is a child window whatever the caller asks for. The same mask is applied again after
    // PreCreateWindow, which may have changed the style.
    cs.style = (dwStyle | WS_CHILD) & ~WS_POPUP;
    cs.pParent = pParentWnd;
    if (!PreCreateWindow(cs))
        return FALSE;
    const DWORD dwFinal = (cs.style | WS_CHILD) & ~WS_POPUP;
    // Back from position and size to edges, with any changes PreCreateWindow made: 10, 20, 100, 50
    // becomes the rectangle 10, 20, 110, 70.
    const RECT rcPlace{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    if (!CreateFromTemplate(*pTemplate, pParentWnd, true, nID, &dwFinal, &rcPlace))
    {
        m_strCreateError = "form " + std::to_string(m_nIDTemplate) + " could not be created";
        return FALSE;
    }
    // The template's size is in dialog units, so it is converted to pixels with the font's base
    // units before it becomes the scrollable area.
    const RECT rcTotal = MapDialogUnits(0, 0, pTemplate->cx, pTemplate->cy, GetBaseUnits());
    SetScrollSizes(SIZE{rcTotal.right, rcTotal.bottom});
    if (dwFinal & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
}

void CFormView::SetScrollSizes(SIZE sizeTotal, SIZE sizePage, SIZE sizeLine)
{
    m_sizeTotal = SIZE{std::max<LONG>(0, sizeTotal.cx), std::max<LONG>(0, sizeTotal.cy)};
    // One missing dimension is enough for both to be defaulted. A total of 400 by 300 gives a page
    // of 40 by 30 and a line of 4 by 3; the minimum of 1 keeps small forms scrollable.
    m_bPageDefault = sizePage.cx <= 0 || sizePage.cy <= 0;
    m_bLineDefault = sizeLine.cx <= 0 || sizeLine.cy <= 0;
    // MFC's scroll views: a page is a tenth of the whole, a line a tenth of
    // a page.
    m_sizePage = m_bPageDefault ? SIZE{std::max<LONG>(1, m_sizeTotal.cx / 10),
                                       std::max<LONG>(1, m_sizeTotal.cy / 10)}
                                : sizePage;
    m_sizeLine = m_bLineDefault ? SIZE{std::max<LONG>(1, m_sizePage.cx / 10),
                                       std::max<LONG>(1, m_sizePage.cy / 10)}
                                : sizeLine;
    UpdateBars();
}

POINT CFormView::GetScrollPosition() const
{
    return POINT{GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)};
}

void CFormView::ScrollToPosition(POINT pt)
{
    // The position is read back after setting, since a direction without a bar keeps its place.
    // Going from 20 to 50 gives 20 - 50 = -30, which moves the controls up by 30.
    const POINT ptBefore = GetScrollPosition();
    if (GetStyle() & WS_HSCROLL)
        SetScrollPos(SB_HORZ, std::clamp<LONG>(pt.x, 0, GetScrollLimit(SB_HORZ)));
    if (GetStyle() & WS_VSCROLL)
        SetScrollPos(SB_VERT, std::clamp<LONG>(pt.y, 0, GetScrollLimit(SB_VERT)));
    const POINT ptAfter = GetScrollPosition();
    ScrollWindow(ptBefore.x - ptAfter.x, ptBefore.y - ptAfter.y);
}

void CFormView::ScrollWindow(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    for (CWnd* pChild : GetChildren())
    {
        // GetWindowRect answers screen coordinates, while MoveWindow takes the parent's, hence the
        // conversion. The children move without repainting, and one Invalidate at the end redraws
        // the form.
        RECT rect;
        pChild->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pChild->MoveWindow(rect.left + dx, rect.top + dy, rect.right - rect.left,
                           rect.bottom - rect.top, FALSE);
    }
    Invalidate();
}

void CFormView::UpdateBars()
{
    // Setting a bar resizes the client, which comes back here through WM_SIZE.
    if (!IsWindow() || m_bUpdatingBars)
        return;
    // The flag makes a nested WM_SIZE return at once; the second round reads the client size that
    // it left.
    m_bUpdatingBars = true;
    const POINT ptBefore = GetScrollPosition();
    // Twice: a bar that appears narrows the client, which may call the other.
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        RECT rcClient;
        GetClientRect(&rcClient);
        for (int nBar : {SB_HORZ, SB_VERT})
        {
            if (!(GetStyle() & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)))
                continue;
            SCROLLINFO kInfo;
            kInfo.fMask = SIF_RANGE | SIF_PAGE;
            kInfo.nMin = 0;
            // The range includes its last value, hence the -1. For a total of 300 and a client of
            // 100 it runs from 0 to 299 with a page of 100, so the last position is 200.
            kInfo.nMax = (nBar == SB_HORZ ? m_sizeTotal.cx : m_sizeTotal.cy) - 1;
            kInfo.nPage = (UINT)std::max<LONG>(0, nBar == SB_HORZ ? rcClient.right - rcClient.left
                                                                  : rcClient.bottom - rcClient.top);
            SetScrollInfo(nBar, &kInfo, TRUE);
        }
    }
    m_bUpdatingBars = false;
    // The position is held in the new range; the controls follow it.
    const POINT ptAfter = GetScrollPosition();
    // When the client grows from 100 to 150 at position 200, the limit falls to 150 and the
    // difference of +50 brings the controls down again.
    ScrollWindow(ptBefore.x - ptAfter.x, ptBefore.y - ptAfter.y);
}

void CFormView::ScrollBar(int nBar, UINT nSBCode)
{
    if (!(GetStyle() & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)))
        return;
    const int nLine = nBar == SB_HORZ ? m_sizeLine.cx : m_sizeLine.cy;
    const int nPage = nBar == SB_HORZ ? m_sizePage.cx : m_sizePage.cy;
    const int nBefore = GetScrollPos(nBar);
    const int nLimit = GetScrollLimit(nBar);
    int nPos = nBefore;
    switch (nSBCode)
    {
    case SB_LINEUP:
        nPos -= nLine;
        break;
    case SB_LINEDOWN:
        nPos += nLine;
        break;
    case SB_PAGEUP:
        nPos -= nPage;
        break;
    case SB_PAGEDOWN:
        nPos += nPage;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
    {
        // The whole track position, not the 16 bits of the message.
        SCROLLINFO kInfo;
        GetScrollInfo(nBar, &kInfo, SIF_TRACKPOS);
        nPos = kInfo.nTrackPos;
        break;
    }
    case SB_TOP:
        nPos = 0;
        break;
    case SB_BOTTOM:
        nPos = nLimit;
        break;
    // Other codes, such as SB_ENDSCROLL, carry no new position.
    default:
        return;
    }
    // max keeps the upper bound from falling below the lower one, which std::clamp requires.
    nPos = std::clamp(nPos, 0, std::max(0, nLimit));
    if (nPos == nBefore)
        return;
    SetScrollPos(nBar, nPos);
    // Uses the position the bar really took, not nPos, so the controls match the bar. One line of
    // 4 down from 40 gives 40 - 44 = -4.
    const int nDelta = nBefore - GetScrollPos(nBar);
    ScrollWindow(nBar == SB_HORZ ? nDelta : 0, nBar == SB_VERT ? nDelta : 0);
}

void CFormView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // A non-null pScrollBar is a scroll bar control on the form, whose messages must not scroll
    // the form itself. nPos is not used, since ScrollBar fetches the full track position.
    if (pScrollBar == nullptr)
        ScrollBar(SB_HORZ, nSBCode);
}

void CFormView::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (pScrollBar == nullptr)
        ScrollBar(SB_VERT, nSBCode);
}

void CFormView::OnSize(UINT nType, int cx, int cy)
{
    UpdateBars();
}

LRESULT CFormView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITIALUPDATE:
        OnInitialUpdate();
        return 0;
    case WM_SETFOCUS:
        // As MFC's form views: the form itself takes no keys, so the focus
        // goes on to its first control that takes it.
        GotoDlgCtrl(GetNextDlgTabItem(nullptr, FALSE));
        return 0;
    case WM_MOUSEWHEEL:
    {
        // With no vertical bar or nothing to scroll, the wheel message ends here and does not
        // reach the base class.
        if (!(GetStyle() & WS_VSCROLL) || GetScrollLimit(SB_VERT) <= 0)
            return 0;
        const int nDelta = GET_WHEEL_DELTA_WPARAM(wParam);
        // One line per notch, each as a message of the bar.
        const int nLines = std::max(1, std::abs(nDelta) / WHEEL_DELTA);
        // Sent as messages so that a subclass's handling of WM_VSCROLL sees wheel scrolling too.
        // IsWindow is asked before each one because a handler may destroy the form.
        for (int i = 0; i < nLines && IsWindow(); ++i)
            SendMessage(WM_VSCROLL, MAKEWPARAM((WORD)(nDelta > 0 ? SB_LINEUP : SB_LINEDOWN), 0), 0);
        return 0;
    }
    default:
        return CDialogWnd::DefWindowProc(message, wParam, lParam);
    }
}
